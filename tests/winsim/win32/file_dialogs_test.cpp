// The common file dialogs as comdlg32 documents them, with the user's answers scripted: what the
// caller asked for is recorded, the default extension is appended, OFN_FILEMUSTEXIST,
// OFN_PATHMUSTEXIST and OFN_OVERWRITEPROMPT send the user back, Cancel returns FALSE with no
// extended error, and the current directory follows the chosen file unless OFN_NOCHANGEDIR.
#include <unistd.h>

#include <gmock/gmock.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>

#include "desktop_fixture.h"
#include "winsim/commdlg.h"

namespace win32_test {
namespace {

// Each test gets a folder holding present.fx and sub/other.fvm, and a handler that plays the user.
// The handler records every request in `asked` and replies with the next answer queued by Answer.
// When the queue is empty it replies with a default answer, which the tests treat as the user
// cancelling.
class FileDialogs : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    startFolder = std::filesystem::current_path();
    // The process id in the folder name keeps tests that run as separate processes from sharing
    // one folder.
    folder = std::filesystem::path(::testing::TempDir()) / ("win32_file_dialogs_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "sub");
    std::ofstream(folder / "present.fx") << "x";
    std::ofstream(folder / "sub" / "other.fvm") << "x";
    winsim::SetFileDialogHandler([this](const winsim::FileDialogRecord& record) {
      asked.push_back(record);
      if (answers.empty()) return winsim::FileDialogAnswer{};
      winsim::FileDialogAnswer answer = answers.front();
      answers.pop_front();
      return answer;
    });
  }
  // Choosing a file without OFN_NOCHANGEDIR moves the current directory into `folder`, so it is
  // restored before the folder is removed. The error_code keeps a failed removal from throwing
  // during tear-down.
  void TearDown() override {
    std::filesystem::current_path(startFolder);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    DesktopTest::TearDown();
  }

  std::string Windows(const std::filesystem::path& path) { return winsim::ToWindowsPath(path.string()); }
  // `replace` is the user's reply to the overwrite prompt; false refuses to replace an existing
  // file and sends the user back.
  void Answer(const std::string& path, bool replace = true) { answers.push_back({path, replace}); }

  // An OPENFILENAMEA as the mapping dialog fills it.
  OPENFILENAMEA Ask(DWORD flags, const char* defaultExtension = nullptr) {
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    // The filter holds description and pattern pairs, each NUL-terminated, with an extra NUL at
    // the end. The record shows it as the two pairs checked below.
    ofn.lpstrFilter = "fx files(*.fx)\0*.fx\0All files(*.*)\0*.*\0\0";
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = sizeof buffer;
    // `initial` is a member because lpstrInitialDir keeps pointing into its characters after Ask
    // returns; a local string would be destroyed by then.
    initial = Windows(folder);
    ofn.lpstrInitialDir = initial.c_str();
    ofn.Flags = flags;
    ofn.lpstrDefExt = defaultExtension;
    return ofn;
  }

  std::filesystem::path startFolder, folder;
  std::deque<winsim::FileDialogAnswer> answers;
  std::vector<winsim::FileDialogRecord> asked;
  std::string initial;
  char buffer[260] = "";
  // No window is created for `owner`; the tests only check that the value reaches the record
  // unchanged.
  HWND owner = reinterpret_cast<HWND>(uintptr_t(0x1234));
};

TEST_F(FileDialogs, TheCallersRequestIsRecordedAndTheChosenPathReturned) {
  std::strcpy(buffer, "present.fx");
  Answer("present.fx");
  OPENFILENAMEA ofn = Ask(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  const std::string expected = Windows(folder / "present.fx");
  EXPECT_EQ(buffer, expected);
  // nFileOffset indexes "present.fx" inside the full path, and nFileExtension indexes the "fx"
  // after its dot.
  EXPECT_EQ(std::string(buffer + ofn.nFileOffset), "present.fx");
  EXPECT_EQ(std::string(buffer + ofn.nFileExtension), "fx");
  ASSERT_EQ(winsim::FileDialogs().size(), 1u);
  const winsim::FileDialogRecord& record = winsim::FileDialogs()[0];
  EXPECT_FALSE(record.save);
  EXPECT_EQ(record.owner, owner);
  EXPECT_THAT(record.filter, ::testing::ElementsAre(std::pair<std::string, std::string>("fx files(*.fx)", "*.fx"),
                                                    std::pair<std::string, std::string>("All files(*.*)", "*.*")));
  EXPECT_EQ(record.initialFolder, Windows(folder));
  EXPECT_EQ(record.presetFile, "present.fx");
  EXPECT_EQ(record.flags, DWORD(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY));
  EXPECT_EQ(record.result, expected);
}

TEST_F(FileDialogs, AFileThatMustExistSendsTheUserBack) {
  // "missing.fx" is refused under OFN_FILEMUSTEXIST, so the handler is asked a second time. The
  // refusal appears on that second request's record.
  Answer("missing.fx");
  Answer(Windows(folder / "sub" / "other.fvm"));
  OPENFILENAMEA ofn = Ask(OFN_FILEMUSTEXIST);
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(buffer, Windows(folder / "sub" / "other.fvm"));
  ASSERT_EQ(asked.size(), 2u);
  ASSERT_EQ(asked[1].refused.size(), 1u);
  EXPECT_THAT(asked[1].refused[0], ::testing::HasSubstr("missing.fx"));
  // Without the flag the same name is taken.
  Answer("missing.fx");
  ofn = Ask(0);
  EXPECT_TRUE(GetOpenFileNameA(&ofn));
}

TEST_F(FileDialogs, SavingAppendsTheDefaultExtensionAndAsksBeforeReplacing) {
  // "mapping" has no extension, so "fvm" from lpstrDefExt is appended.
  Answer("mapping");
  OPENFILENAMEA ofn = Ask(OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST, "fvm");
  ASSERT_TRUE(GetSaveFileNameA(&ofn));
  EXPECT_EQ(buffer, Windows(folder / "mapping.fvm"));
  EXPECT_EQ(winsim::FileDialogs().back().defaultExtension, "fvm");
  EXPECT_TRUE(winsim::FileDialogs().back().save);

  // A name with an extension keeps it; an existing file needs the user's yes.
  Answer("present.fx", false);
  Answer("sub\\other.fvm", true);
  ofn = Ask(OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST, "fvm");
  ASSERT_TRUE(GetSaveFileNameA(&ofn));
  EXPECT_EQ(buffer, Windows(folder / "sub" / "other.fvm"));
  EXPECT_EQ(winsim::FileDialogs().back().refused.size(), 1u);

  // A folder that does not exist is refused with OFN_PATHMUSTEXIST; the user then cancels.
  Answer("nowhere\\mapping.fvm");
  ofn = Ask(OFN_PATHMUSTEXIST, "fvm");
  EXPECT_FALSE(GetSaveFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(winsim::FileDialogs().back().refused.size(), 1u);
  EXPECT_EQ(winsim::FileDialogs().back().result, "");
}

TEST_F(FileDialogs, TheCurrentDirectoryFollowsTheChoiceUnlessTheCallerSaysNot) {
  const std::filesystem::path before = std::filesystem::current_path();
  Answer(Windows(folder / "sub" / "other.fvm"));
  OPENFILENAMEA ofn = Ask(OFN_NOCHANGEDIR);
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(std::filesystem::current_path(), before);
  Answer(Windows(folder / "sub" / "other.fvm"));
  ofn = Ask(OFN_FILEMUSTEXIST);
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  // Both sides are canonical so that different spellings of the same folder compare equal.
  EXPECT_EQ(std::filesystem::canonical(std::filesystem::current_path()), std::filesystem::canonical(folder / "sub"));
}

TEST_F(FileDialogs, CancelAndTooSmallABufferReturnFalse) {
  OPENFILENAMEA ofn = Ask(0);
  EXPECT_FALSE(GetOpenFileNameA(&ofn));  // no answer queued: the user cancels
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  Answer(Windows(folder / "present.fx"));
  ofn = Ask(0);
  // Eight characters cannot hold the full path. On FNERR_BUFFERTOOSMALL the first WORD of the
  // buffer receives the size needed: the path length plus its terminator.
  ofn.nMaxFile = 8;
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
  WORD needed = 0;
  std::memcpy(&needed, buffer, sizeof needed);
  EXPECT_EQ(needed, Windows(folder / "present.fx").size() + 1);
  // A structure size the dialog does not know is rejected before anything is asked.
  ofn.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
}

}  // namespace
}  // namespace win32_test
