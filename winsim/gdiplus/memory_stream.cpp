// The memory stream of CreateStreamOnHGlobal: a growable byte array with a seek position, counted
// like every winsim COM object so that a leaked stream shows in the live-object report.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "com/com_object.h"
#include "com/fault.h"
#include "winsim/objidl.h"

extern "C" const IID IID_ISequentialStream = {0x0c733a30, 0x2a1c, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
extern "C" const IID IID_IStream = {0x0000000c, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

WINSIM_INTERFACE(ISequentialStream, IUnknown, IID_ISequentialStream);
WINSIM_INTERFACE(IStream, ISequentialStream, IID_IStream);

namespace winsim {
namespace {

// Streams never grow past this, as a 32-bit process's memory would not hold more.
constexpr uint64_t kMaxStreamSize = uint64_t(1) << 31;

class MemoryStream final : public com::ComObject<IStream> {
 public:
  MemoryStream() : ComObject(com::Lifetime::Own, nullptr, nullptr) {}

  HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (pcbRead) *pcbRead = 0;
    if (!pv && cb > 0) return STG_E_INVALIDPOINTER;
    // After Seek or SetSize the position may lie past the end. Then available is 0 and the call
    // returns S_OK with nothing read.
    const uint64_t available = position_ < data_.size() ? data_.size() - position_ : 0;
    const ULONG count = ULONG(std::min<uint64_t>(cb, available));
    if (count > 0) std::memcpy(pv, data_.data() + position_, count);
    position_ += count;
    if (pcbRead) *pcbRead = count;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (pcbWritten) *pcbWritten = 0;
    if (!pv && cb > 0) return STG_E_INVALIDPOINTER;
    if (cb == 0) return S_OK;
    // Computed in 64 bits: position_ is at most 2^31 and cb below 2^32, so the sum cannot wrap. At
    // position 2^31 - 10, writing 20 bytes gives STG_E_MEDIUMFULL.
    const uint64_t end = position_ + cb;
    if (end > kMaxStreamSize) return STG_E_MEDIUMFULL;
    try {
      // Writing past the end first grows the array, and the bytes between the old end and
      // position_ become zero.
      if (end > data_.size()) data_.resize(size_t(end));
    } catch (const std::bad_alloc&) {
      // A failed resize leaves the data and the position as they were.
      return STG_E_MEDIUMFULL;
    }
    std::memcpy(data_.data() + position_, pv, cb);
    position_ = end;
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override {
    int64_t base = 0;
    switch (dwOrigin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = int64_t(position_); break;
      case STREAM_SEEK_END: base = int64_t(data_.size()); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    const int64_t move = dlibMove.QuadPart;
    // Targets below 0 or above 2^31 are refused and the position is unchanged; targets past the
    // current end are allowed. At position 10, STREAM_SEEK_CUR with -20 fails.
    if ((move < 0 && base + move < 0) || (move > 0 && uint64_t(base) + uint64_t(move) > kMaxStreamSize))
      return STG_E_INVALIDFUNCTION;
    position_ = uint64_t(base + move);
    if (plibNewPosition) plibNewPosition->QuadPart = position_;
    return S_OK;
  }

  // The position stays where it was, also past a new, shorter end.
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER libNewSize) override {
    if (libNewSize.QuadPart > kMaxStreamSize) return STG_E_MEDIUMFULL;
    try {
      // Growing fills the new bytes with zeros; shrinking drops the tail.
      data_.resize(size_t(libNewSize.QuadPart));
    } catch (const std::bad_alloc&) {
      return STG_E_MEDIUMFULL;
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                                   ULARGE_INTEGER* pcbWritten) override {
    if (pcbRead) pcbRead->QuadPart = 0;
    if (pcbWritten) pcbWritten->QuadPart = 0;
    if (!pstm) return STG_E_INVALIDPOINTER;
    const uint64_t available = position_ < data_.size() ? data_.size() - position_ : 0;
    const uint64_t count = std::min<uint64_t>(cb.QuadPart, available);
    uint64_t written = 0;
    while (written < count) {
      // Hands the target at most 1 MiB per Write.
      const ULONG piece = ULONG(std::min<uint64_t>(count - written, 1u << 20));
      ULONG done = 0;
      const HRESULT hr = pstm->Write(data_.data() + position_ + written, piece, &done);
      written += done;
      // On failure, the position and both counts advance only by what the target accepted before
      // the error.
      if (FAILED(hr)) {
        position_ += written;
        if (pcbRead) pcbRead->QuadPart = written;
        if (pcbWritten) pcbWritten->QuadPart = written;
        return hr;
      }
      // When the target accepts fewer bytes than offered, the loop ends.
      if (done < piece) break;
    }
    position_ += count;
    if (pcbRead) pcbRead->QuadPart = count;
    if (pcbWritten) pcbWritten->QuadPart = written;
    return S_OK;
  }

  // Memory streams are not transacted: there is nothing to commit or revert.
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }

  // A memory stream has no name, so pwcsName is always null.
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* pstatstg, DWORD /*grfStatFlag*/) override {
    if (!pstatstg) return STG_E_INVALIDPOINTER;
    *pstatstg = STATSTG{};
    pstatstg->type = STGTY_STREAM;
    // Only type and size are filled; every other field stays zero.
    pstatstg->cbSize.QuadPart = data_.size();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Clone(IStream** ppstm) override {
    if (ppstm) *ppstm = nullptr;
    return E_NOTIMPL;
  }

 protected:
  const char* InterfaceName() const override { return "IStream"; }
  std::string Details() const override { return "memory size=" + std::to_string(data_.size()); }

 private:
  std::vector<uint8_t> data_;
  uint64_t position_ = 0;
};

}  // namespace
}  // namespace winsim

// fDeleteOnRelease is ignored because the stream owns its own array.
STDAPI CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL /*fDeleteOnRelease*/, LPSTREAM* ppstm) {
  if (!ppstm) return E_INVALIDARG;
  *ppstm = nullptr;
  // An injected fault is returned before anything is created, with *ppstm already null.
  if (HRESULT hr = winsim::Fault("CreateStreamOnHGlobal")) return hr;
  // Only new, empty streams are made; passing an existing HGLOBAL returns E_NOTIMPL.
  if (hGlobal) return E_NOTIMPL;
  auto* stream = new (std::nothrow) winsim::MemoryStream;
  if (!stream) return E_OUTOFMEMORY;
  *ppstm = stream;
  return S_OK;
}
