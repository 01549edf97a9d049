// The memory stream of CreateStreamOnHGlobal: reading, writing, seeking, sizing, its statistics
// and its reference count.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <winsim/control.h>
#include <winsim/objidl.h>

#include <string>

#include "support/live_objects.h"

namespace {

// Wraps a signed 64-bit offset in the LARGE_INTEGER that Seek takes, so negative values move
// backwards, as with STREAM_SEEK_END and -5 below.
LARGE_INTEGER Move(int64_t value) {
  LARGE_INTEGER move{};
  move.QuadPart = value;
  return move;
}

// Each test starts from its own empty stream, made with no HGLOBAL of its own and TRUE for the
// delete-on-release flag. TearDown expects the fixture's reference to be the last one.
class MemoryStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream_), S_OK); }
  void TearDown() override {
    if (stream_) {
      // A result of 0 here means every AddRef or QueryInterface a test made was matched by a
      // Release.
      EXPECT_EQ(stream_->Release(), 0u);
    }
    // Faults are cleared before the live-object check, so a fault a test injected cannot reach the
    // next test.
    winsim::ClearFaults();
    EXPECT_TRUE(NoLiveDirect3DObjects());
  }
  // Reads at most 64 bytes from the current position and keeps only the `read` bytes that came
  // back. Embedded zero bytes therefore survive, and at the end of the stream the result is empty.
  std::string ReadAll() {
    char buffer[64] = {};
    ULONG read = 0;
    EXPECT_EQ(stream_->Read(buffer, sizeof buffer, &read), S_OK);
    return std::string(buffer, read);
  }
  // Seeking by 0 from the current position reports where the stream is without moving it.
  uint64_t Position() {
    ULARGE_INTEGER position{};
    EXPECT_EQ(stream_->Seek(Move(0), STREAM_SEEK_CUR, &position), S_OK);
    return position.QuadPart;
  }
  IStream* stream_ = nullptr;
};

TEST_F(MemoryStreamTest, WritesGrowTheStreamAndReadsReturnWhatIsLeft) {
  ULONG written = 0;
  ASSERT_EQ(stream_->Write("hello world", 11, &written), S_OK);
  EXPECT_EQ(written, 11u);
  EXPECT_EQ(Position(), 11u);
  EXPECT_EQ(ReadAll(), "");  // at the end
  // Trace: the write leaves the position at 11, so seeking by -5 from the end lands on 6. Writing
  // "there" there moves back to 11, and seeking by -11 from the current position returns to 0.
  ASSERT_EQ(stream_->Seek(Move(6), STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(ReadAll(), "world");
  ASSERT_EQ(stream_->Seek(Move(-5), STREAM_SEEK_END, nullptr), S_OK);
  ASSERT_EQ(stream_->Write("there", 5, nullptr), S_OK);
  ASSERT_EQ(stream_->Seek(Move(-11), STREAM_SEEK_CUR, nullptr), S_OK);
  EXPECT_EQ(ReadAll(), "hello there");
}

// In an empty stream, a write at offset 3 grows the stream to 4 bytes, and bytes 0 to 2 read back
// as zero.
TEST_F(MemoryStreamTest, WritingPastTheEndFillsTheGapWithZeros) {
  ASSERT_EQ(stream_->Seek(Move(3), STREAM_SEEK_SET, nullptr), S_OK);
  ASSERT_EQ(stream_->Write("x", 1, nullptr), S_OK);
  ASSERT_EQ(stream_->Seek(Move(0), STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(ReadAll(), std::string("\0\0\0x", 4));
}

// SetSize to 2 leaves the position at 6, past the new end. A read from there succeeds with no
// bytes.
TEST_F(MemoryStreamTest, SetSizeTruncatesAndKeepsThePosition) {
  ASSERT_EQ(stream_->Write("abcdef", 6, nullptr), S_OK);
  ULARGE_INTEGER size{};
  size.QuadPart = 2;
  ASSERT_EQ(stream_->SetSize(size), S_OK);
  EXPECT_EQ(Position(), 6u);
  STATSTG stat{};
  // STATFLAG_NONAME asks for no name, so pwcsName must stay null.
  ASSERT_EQ(stream_->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 2u);
  EXPECT_EQ(stat.type, DWORD(STGTY_STREAM));
  EXPECT_EQ(stat.pwcsName, nullptr);
  EXPECT_EQ(ReadAll(), "");  // the position is past the new end
  ASSERT_EQ(stream_->Seek(Move(0), STREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(ReadAll(), "ab");
}

TEST_F(MemoryStreamTest, BadArgumentsAreRefused) {
  // The refused seek to -1 and the unknown origin 7 must leave the position at 0, which Position()
  // confirms below.
  EXPECT_EQ(stream_->Seek(Move(-1), STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(stream_->Seek(Move(0), 7, nullptr), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(stream_->Read(nullptr, 4, nullptr), STG_E_INVALIDPOINTER);
  EXPECT_EQ(stream_->Write(nullptr, 4, nullptr), STG_E_INVALIDPOINTER);
  EXPECT_EQ(stream_->Stat(nullptr, 0), STG_E_INVALIDPOINTER);
  EXPECT_EQ(Position(), 0u);
  // `out` starts as the non-null value 1, so the test can tell whether the failing call wrote
  // nullptr into it.
  IStream* out = reinterpret_cast<IStream*>(1);
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, nullptr), E_INVALIDARG);
  EXPECT_EQ(CreateStreamOnHGlobal(reinterpret_cast<HGLOBAL>(8), TRUE, &out), E_NOTIMPL);
  EXPECT_EQ(out, nullptr);
}

// The fixture's stream is the only live object here. An ISequentialStream query returns the same
// object and raises the count to 2, so its Release gives 1. The unknown GUID is refused without
// touching the count, as the later AddRef returning 2 shows.
TEST_F(MemoryStreamTest, IsAComObjectCountedLikeEveryOther) {
  EXPECT_THAT(winsim::LiveObjects(), ::testing::ElementsAre(::testing::StartsWith("IStream")));
  ISequentialStream* sequential = nullptr;
  ASSERT_EQ(stream_->QueryInterface(IID_ISequentialStream, reinterpret_cast<void**>(&sequential)), S_OK);
  EXPECT_EQ(static_cast<IUnknown*>(sequential), static_cast<IUnknown*>(stream_));
  EXPECT_EQ(sequential->Release(), 1u);
  void* other = nullptr;
  GUID unknown{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  EXPECT_EQ(stream_->QueryInterface(unknown, &other), E_NOINTERFACE);
  EXPECT_EQ(stream_->AddRef(), 2u);
  EXPECT_EQ(stream_->Release(), 1u);
}

// CopyTo starts at the source's position 4, so 3 bytes give "456" and the source ends at 7. The
// copy's own position is 3 after its write, which is why it is sought back to 0 before reading.
TEST_F(MemoryStreamTest, CopyToCopiesFromThePosition) {
  ASSERT_EQ(stream_->Write("0123456789", 10, nullptr), S_OK);
  ASSERT_EQ(stream_->Seek(Move(4), STREAM_SEEK_SET, nullptr), S_OK);
  IStream* copy = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &copy), S_OK);
  ULARGE_INTEGER count{}, read{}, written{};
  count.QuadPart = 3;
  ASSERT_EQ(stream_->CopyTo(copy, count, &read, &written), S_OK);
  EXPECT_EQ(read.QuadPart, 3u);
  EXPECT_EQ(written.QuadPart, 3u);
  EXPECT_EQ(Position(), 7u);
  ASSERT_EQ(copy->Seek(Move(0), STREAM_SEEK_SET, nullptr), S_OK);
  char buffer[8] = {};
  ULONG got = 0;
  ASSERT_EQ(copy->Read(buffer, sizeof buffer, &got), S_OK);
  EXPECT_EQ(std::string(buffer, got), "456");
  // `copy` is not the fixture's stream, so the test must release it itself, and its count must
  // reach 0.
  EXPECT_EQ(copy->Release(), 0u);
}

// A plain test with no fixture: no stream exists beforehand, and the faults must be cleared here
// because no TearDown does it.
TEST(MemoryStream, CreationCanBeMadeToFail) {
  winsim::InjectFault("CreateStreamOnHGlobal", 1, E_OUTOFMEMORY);
  IStream* stream = reinterpret_cast<IStream*>(1);
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), E_OUTOFMEMORY);
  EXPECT_EQ(stream, nullptr);
  winsim::ClearFaults();
}

}  // namespace
