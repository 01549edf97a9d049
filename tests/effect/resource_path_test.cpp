// Resource file names in annotations resolve against the effect file's folder, without using or
// changing the process's current directory; file write times come from the file system.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utime.h>

#include <winsim/control.h>

#include "effect/EffectData.h"
#include "effect/FileWriteTime.h"
#include "effect/ResourcePath.h"

namespace {

namespace fs = std::filesystem;

// The fixture builds a tree per process: fx/tex.png, fx/sub/deep.png and up.png one level above
// fx. It keeps the current directory so that TearDown can check it was never changed.
class ResourcePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes that run at the same time apart.
    root_ = fs::temp_directory_path() / ("fennivar-resource-path-" + std::to_string(getpid()));
    fs::create_directories(root_ / "fx" / "sub");
    std::ofstream(root_ / "fx" / "tex.png") << "png";
    std::ofstream(root_ / "fx" / "sub" / "deep.png") << "png";
    std::ofstream(root_ / "up.png") << "png";
    cwd_ = fs::current_path();
  }
  void TearDown() override {
    EXPECT_EQ(fs::current_path(), cwd_);  // never changed
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Win gives the Windows form that the path functions take. Folder ends in a backslash, so an
  // expected path is Folder() plus the name.
  std::string Win(const fs::path& p) const { return winsim::ToWindowsPath(p.string()); }
  std::string EffectPath() const { return Win(root_ / "fx" / "a.fx"); }
  std::string Folder() const { return Win(root_ / "fx") + "\\"; }

  fs::path root_;
  fs::path cwd_;
};

TEST_F(ResourcePathTest, ResolvesNamesAsIfTheEffectsFolderWereCurrent) {
  // drive is the first two characters of the effect path, for example "C:", used for the
  // drive-relative case.
  const std::string drive = EffectPath().substr(0, 2);
  struct {
    std::string name;
    std::string full;
  } const cases[] = {
      {"tex.png", Folder() + "tex.png"},
      {"sub\\deep.png", Folder() + "sub\\deep.png"},
      {"sub/deep.png", Folder() + "sub\\deep.png"},
      {".\\tex.png", Folder() + "tex.png"},
      {"..\\up.png", Win(root_ / "up.png")},
      {"sub\\..\\tex.png", Folder() + "tex.png"},
      {Win(root_ / "up.png"), Win(root_ / "up.png")},                // absolute: as given
      {Win(root_ / "up.png").substr(2), Win(root_ / "up.png")},      // root of the effect's drive
      {drive + "tex.png", Folder() + "tex.png"},                     // drive-relative, same drive
  };
  // Forward slashes become backslashes and "." and ".." segments collapse. A name that starts with
  // a backslash resolves to the root of the effect's drive.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string full;
    ASSERT_TRUE(FullPathBesideEffect(EffectPath(), c.name, full));
    EXPECT_EQ(full, c.full);
  }
}

// Resolution fails when the effect path has no folder, when the folder does not exist or is a
// file, or when a 300-character folder name makes the path too long. In every case full stays
// empty.
TEST_F(ResourcePathTest, FailsWithoutAFolderToResolveAgainst) {
  std::string full;
  EXPECT_FALSE(FullPathBesideEffect("a.fx", "tex.png", full));
  EXPECT_FALSE(FullPathBesideEffect(Win(root_ / "gone" / "a.fx"), "tex.png", full));
  EXPECT_FALSE(FullPathBesideEffect(Win(root_ / "fx" / "tex.png" / "a.fx"), "tex.png", full));  // not a folder
  EXPECT_FALSE(FullPathBesideEffect(Win(root_) + "\\" + std::string(300, 'd') + "\\a.fx", "tex.png", full));
  EXPECT_TRUE(full.empty());
}

// On success, path gets the full path with the name's case kept. A missing file empties path and
// appends an Error whose parameter part is empty, since no handle is given.
TEST_F(ResourcePathTest, GivesTheFullPathOfAnExistingFileOrAnError) {
  EffectData e(nullptr, EffectPath(), false);
  std::string path = "stale";
  ResolveResourcePath("TEX.PNG", nullptr, e, path);  // names are looked up ignoring case
  EXPECT_EQ(path, Folder() + "TEX.PNG");
  EXPECT_EQ(e.messages, "");

  ResolveResourcePath("missing.png", nullptr, e, path);
  EXPECT_EQ(path, "");
  EXPECT_EQ(e.messages, "Error: failed to open file: missing.png (parameter: )\n");
}

// A write time of 0 s maps to 11644473600 × 10,000,000 = 116444736000000000, and 1,700,000,000 s
// adds 1.7 × 10^16. A missing file or an empty name gives 0.
TEST_F(ResourcePathTest, ReadsTheLastWriteTimeAsFileTime) {
  const fs::path file = root_ / "fx" / "tex.png";
  utimbuf times{};
  times.modtime = 0;  // 1970-01-01: 11644473600 s after the FILETIME epoch, in 100 ns units
  ASSERT_EQ(utime(file.c_str(), &times), 0);
  EXPECT_EQ(GetFileWriteTime(Win(file)), 116444736000000000ull);

  times.modtime = 1'700'000'000;
  ASSERT_EQ(utime(file.c_str(), &times), 0);
  EXPECT_EQ(GetFileWriteTime(Win(file)), 116444736000000000ull + 1'700'000'000ull * 10'000'000ull);

  EXPECT_EQ(GetFileWriteTime(Win(root_ / "fx" / "missing.png")), 0u);
  EXPECT_EQ(GetFileWriteTime(""), 0u);
}

}  // namespace
