// The C runtime's file functions with Windows paths: fopen_s opens regular files only, as a
// Windows program finds them, and 64-bit positions move through the stream.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop_fixture.h"

namespace win32_test {
namespace {

class CrtFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("fennivar-crt-files-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string WindowsPath(const std::string& name) const { return winsim::ToWindowsPath((folder / name).string()); }
  std::filesystem::path folder;
};

TEST_F(CrtFiles, RegularFilesOpenAndPositionsMove) {
  std::ofstream(folder / "data.bin", std::ios::binary) << "0123456789";
  FILE* file = nullptr;
  ASSERT_EQ(fopen_s(&file, WindowsPath("DATA.BIN").c_str(), "rb"), 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(_fseeki64(file, 7, SEEK_SET), 0);
  EXPECT_EQ(_ftelli64(file), 7);
  EXPECT_EQ(std::fgetc(file), '7');
  std::fclose(file);
  EXPECT_EQ(fopen_s(&file, WindowsPath("missing.bin").c_str(), "rb"), ENOENT);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(fopen_s(&file, "D:\\other\\drive.bin", "rb"), ENOENT);
  EXPECT_EQ(fopen_s(nullptr, WindowsPath("data.bin").c_str(), "rb"), EINVAL);
}

// A folder, a device or a pipe is no file a Windows program opens by that name; a pipe without a
// writer would also make the open wait for ever.
TEST_F(CrtFiles, FoldersDevicesAndPipesDoNotOpen) {
  std::filesystem::create_directory(folder / "dir.png");
  ASSERT_EQ(mkfifo((folder / "pipe.png").c_str(), 0600), 0);
  for (const std::string& path : {WindowsPath("dir.png"), WindowsPath("pipe.png"), std::string("C:\\dev\\zero"),
                                 std::string("C:\\dev\\null")}) {
    SCOPED_TRACE(path);
    FILE* file = reinterpret_cast<FILE*>(1);
    EXPECT_EQ(fopen_s(&file, path.c_str(), "rb"), EACCES);
    EXPECT_EQ(file, nullptr);
  }
}

}  // namespace
}  // namespace win32_test
