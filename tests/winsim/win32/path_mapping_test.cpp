// Windows paths on the Linux file system: C: is the root, both separators, names found ignoring
// case, Japanese names in code page 932; and the file calls that go through the mapping.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "desktop_fixture.h"

namespace win32_test {
namespace {

// Needs no windows, only the path mapping and the file calls, so the fixture is plain
// ::testing::Test.
class PathMapping : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test runs that share the temp directory from using the same
    // folder.
    root = ::testing::TempDir() + "win32_paths_" + std::to_string(getpid());
    mkdir(root.c_str(), 0755);
    mkdir((root + "/Effects").c_str(), 0755);
    // Names on disk use mixed case, so the lookups below, written in other cases, show that case
    // is ignored.
    std::ofstream(root + "/Effects/Toon.FX") << "technique t {}";
    // 影 (shadow) as a UTF-8 file name.
    std::ofstream(root + "/Effects/\xE5\xBD\xB1.fx") << "x";
  }
  // Removes the folder with everything in it, the FIFO included.
  void TearDown() override { std::filesystem::remove_all(root); }
  std::string Windows(const std::string& hostPath) { return winsim::ToWindowsPath(hostPath); }

  std::string root;
};

TEST_F(PathMapping, DriveCIsTheRootAndBothSeparatorsWork) {
  EXPECT_EQ(winsim::ToHostPath("C:\\"), "/");
  // Either drive letter case, and either separator, works.
  EXPECT_EQ(winsim::ToHostPath("c:/no/such\\file.fx"), "/no/such/file.fx");
  EXPECT_EQ(winsim::ToHostPath("\\no\\such"), "/no/such");
  // A path without a drive or a leading separator stays relative.
  EXPECT_EQ(winsim::ToHostPath("relative\\x.fx"), "relative/x.fx");
  // Only drive C is mapped; any other drive gives an empty path.
  EXPECT_EQ(winsim::ToHostPath("D:\\data"), "");
  EXPECT_EQ(winsim::ToWindowsPath("/home/a/x.fx"), "C:\\home\\a\\x.fx");
  EXPECT_EQ(winsim::ToWindowsPath("a/b"), "a\\b");
}

TEST_F(PathMapping, NamesAreFoundIgnoringCase) {
  const std::string windowsRoot = Windows(root);
  // Each name is matched against the folder's entries ignoring case and replaced by the name as
  // stored, so toon.fx becomes Toon.FX.
  EXPECT_EQ(winsim::ToHostPath(windowsRoot + "\\effects\\toon.fx"), root + "/Effects/Toon.FX");
  // The trailing separator is kept.
  EXPECT_EQ(winsim::ToHostPath(windowsRoot + "\\EFFECTS\\"), root + "/Effects/");
  // A missing name stays as written, and so does everything below it.
  EXPECT_EQ(winsim::ToHostPath(windowsRoot + "\\effects\\New\\A.fx"), root + "/Effects/New/A.fx");
}

TEST_F(PathMapping, JapaneseNamesAreCodePage932OnTheWindowsSide) {
  const std::string windowsPath = Windows(root) + "\\Effects\\\x89\x65.fx";  // 影 in code page 932
  EXPECT_EQ(winsim::ToHostPath(windowsPath), root + "/Effects/\xE5\xBD\xB1.fx");
  EXPECT_EQ(Windows(root + "/Effects/\xE5\xBD\xB1.fx"), windowsPath);
  // An ordinary file reports FILE_ATTRIBUTE_NORMAL, without other bits.
  EXPECT_EQ(GetFileAttributesA(windowsPath.c_str()), DWORD(FILE_ATTRIBUTE_NORMAL));
}

TEST_F(PathMapping, CreateFileGetFileTimeAndAttributes) {
  const std::string file = Windows(root) + "\\EFFECTS\\toon.fx";
  // The upper-case folder name is resolved before the open.
  HANDLE handle = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  FILETIME written{};
  ASSERT_TRUE(GetFileTime(handle, nullptr, nullptr, &written));
  struct stat st;
  stat((root + "/Effects/Toon.FX").c_str(), &st);
  // FILETIME counts 100-nanosecond ticks: seconds, after the fixed offset is added, are multiplied
  // by 10000000, and nanoseconds are divided by 100 (250 ns gives 2 ticks).
  const uint64_t expected = (uint64_t(st.st_mtim.tv_sec) + 11644473600ull) * 10000000ull + st.st_mtim.tv_nsec / 100;
  EXPECT_EQ((uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime, expected);
  char text[32] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(handle, text, sizeof text, &read, nullptr));
  EXPECT_EQ(std::string(text, read), "technique t {}");
  // 14 is the length of the text written in SetUp.
  EXPECT_EQ(GetFileSize(handle, nullptr), 14u);
  EXPECT_TRUE(CloseHandle(handle));
  // A handle that is already closed cannot be closed again.
  EXPECT_FALSE(CloseHandle(handle));

  EXPECT_EQ(GetFileAttributesA((Windows(root) + "\\effects").c_str()), DWORD(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesA((Windows(root) + "\\missing.fx").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PathMapping, FoldersOpenOnlyWithBackupSemantics) {
  const std::string folder = Windows(root) + "\\Effects";
  HANDLE plain = CreateFileA(folder.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open, and ERROR_ACCESS_DENIED is the
  // error given.
  EXPECT_EQ(plain, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  HANDLE backup = CreateFileA(folder.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(backup, INVALID_HANDLE_VALUE);
  FILETIME written{};
  EXPECT_TRUE(GetFileTime(backup, nullptr, nullptr, &written));
  // The folder handle gives a real modification time, which is far from zero.
  EXPECT_NE(written.dwHighDateTime, 0u);
  CloseHandle(backup);

  HANDLE missing = CreateFileA((folder + "\\none.fx").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(missing, INVALID_HANDLE_VALUE);
  // A missing file gives ERROR_FILE_NOT_FOUND, not the access error a folder gives.
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

// A pipe or a device behind a Windows path is no file a Windows program opens there: refused at
// once (a pipe without a writer would otherwise make the open wait for ever).
TEST_F(PathMapping, PipesAndDevicesDoNotOpen) {
  ASSERT_EQ(mkfifo((root + "/Effects/pipe.fx").c_str(), 0600), 0);
  // C:\dev\null maps to /dev/null, which is a device.
  for (const std::string& path : {Windows(root) + "\\Effects\\pipe.fx", std::string("C:\\dev\\null")}) {
    SCOPED_TRACE(path);
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  }
}

TEST_F(PathMapping, CompareFileTimeOrdersTimes) {
  // FILETIME lists the low word first, so the high words (1 and 2) decide the order even though
  // early's low word is the larger.
  FILETIME early{5, 1}, late{4, 2};
  EXPECT_EQ(CompareFileTime(&early, &late), -1);
  EXPECT_EQ(CompareFileTime(&late, &early), 1);
  EXPECT_EQ(CompareFileTime(&early, &early), 0);
}

}  // namespace
}  // namespace win32_test
