// The C runtime's path functions with Windows paths: _fullpath, _splitpath_s, _getcwd, _chdir
// and _access, including code page 932 names whose trail byte is a backslash.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "desktop_fixture.h"

namespace win32_test {
namespace {

// The tests change the process's folder through _chdir. SetUp saves the host folder and TearDown
// restores it with the POSIX calls.
class CrtPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    char buffer[4096];
    ASSERT_TRUE(getcwd(buffer, sizeof buffer));
    saved = buffer;
  }
  void TearDown() override { ASSERT_EQ(chdir(saved.c_str()), 0); }
  std::string saved;
};

TEST_F(CrtPaths, FullPathResolvesAgainstTheCurrentFolder) {
  ASSERT_EQ(_chdir("C:\\tmp"), 0);
  char buffer[_MAX_PATH];
  struct Case {
    const char* in;
    const char* out;
  };
  // Paths resolve against C:\tmp in these ways: ".." climbs and "." vanishes; a leading backslash
  // means the drive's root; forward slashes become backslashes and doubled ones collapse, while a
  // trailing one stays; another drive is resolved on its own; ".." stops at the root.
  const Case cases[] = {
      {"a\\b.fx", "C:\\tmp\\a\\b.fx"},
      {"..\\etc/x.ini", "C:\\etc\\x.ini"},
      {".\\a\\.\\b\\..\\c", "C:\\tmp\\a\\c"},
      {"\\root.fx", "C:\\root.fx"},
      {"c:/x//y/", "C:\\x\\y\\"},
      {"D:\\data\\..\\f", "D:\\f"},
      {"C:..\\..\\..", "C:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    ASSERT_EQ(_fullpath(buffer, c.in, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, c.out);
  }
  // "C:\tmp\a" needs 9 bytes with its terminator, so 4 fails.
  EXPECT_EQ(_fullpath(buffer, "a", 4), nullptr);  // too small
  // A null buffer makes _fullpath allocate one, which the caller frees.
  char* allocated = _fullpath(nullptr, "a", 0);
  ASSERT_TRUE(allocated);
  EXPECT_STREQ(allocated, "C:\\tmp\\a");
  free(allocated);
}

TEST_F(CrtPaths, SplitPathKeepsDoubleByteNamesWhole) {
  char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
  // 表 is 0x95 0x5C: its trail byte must not split the name.
  const char* path = "C:\\Effects\\\x95\x5C.sub\\toon.fx";
  ASSERT_EQ(_splitpath_s(path, drive, sizeof drive, dir, sizeof dir, name, sizeof name, ext, sizeof ext), 0);
  EXPECT_STREQ(drive, "C:");
  EXPECT_STREQ(dir, "\\Effects\\\x95\x5C.sub\\");
  EXPECT_STREQ(name, "toon");
  EXPECT_STREQ(ext, ".fx");
  // Parts passed as null with size 0 are simply not returned.
  ASSERT_EQ(_splitpath_s("\x95\x5C", nullptr, 0, dir, sizeof dir, name, sizeof name, nullptr, 0), 0);
  EXPECT_STREQ(dir, "");
  EXPECT_STREQ(name, "\x95\x5C");
  // A 3-byte dir cannot hold "\long\", so the call fails with ERANGE and even the drive output is
  // left empty.
  EXPECT_EQ(_splitpath_s("C:\\long\\name.fx", drive, sizeof drive, dir, 3, name, sizeof name, ext, sizeof ext), ERANGE);
  EXPECT_STREQ(drive, "");
  EXPECT_EQ(_splitpath_s(nullptr, drive, sizeof drive, nullptr, 0, nullptr, 0, nullptr, 0), EINVAL);
  // A non-null buffer with size 0 is rejected.
  EXPECT_EQ(_splitpath_s("x", drive, 0, nullptr, 0, nullptr, 0, nullptr, 0), EINVAL);
}

TEST_F(CrtPaths, GetcwdChdirAndAccessSpeakWindowsPaths) {
  ASSERT_EQ(_chdir("C:\\TMP"), 0);  // found ignoring case
  char buffer[_MAX_PATH];
  ASSERT_EQ(_getcwd(buffer, sizeof buffer), buffer);
  // The folder is reported with its stored case, not as it was typed.
  EXPECT_STREQ(buffer, "C:\\tmp");
  // Three bytes cannot hold "C:\tmp" plus its terminator.
  EXPECT_EQ(_getcwd(buffer, 3), nullptr);
  EXPECT_EQ(_chdir("C:\\no\\such\\folder"), -1);
  EXPECT_EQ(_access("C:\\TMP", 0), 0);
  EXPECT_EQ(_access("C:\\tmp\\no-such-file", 0), -1);
  EXPECT_EQ(_access("C:\\tmp", 1), -1);  // only 0, 2, 4 and 6 are modes
  EXPECT_EQ(errno, EINVAL);
}

}  // namespace
}  // namespace win32_test
