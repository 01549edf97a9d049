// Paths relative to the host's folder: the folder itself, and the conversions to and from it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assignment/BaseDirectory.h"
#include "assignment/PathParts.h"
#include "assignment/file_fixture.h"
#include "platform/api.h"

namespace {

// The base directory is reset to "" after each test. As the first test checks, an empty value
// makes BaseDirectory the host program's folder.
class BaseDirectoryTest : public FileTest {
 protected:
  void TearDown() override {
    SetBaseDirectory("");
    FileTest::TearDown();
  }
};

TEST_F(BaseDirectoryTest, IsTheFolderOfTheHostProgram) {
  SetBaseDirectory("");
  char module[MAX_PATH] = {};
  // Checks that the base ends in a backslash and that the base plus the module's file name rebuild
  // the module path.
  ASSERT_GT(GetModuleFileNameA(nullptr, module, sizeof module), 0u);
  const std::string program = module;
  const std::string& base = BaseDirectory();
  ASSERT_FALSE(base.empty());
  EXPECT_EQ(base.back(), '\\');
  EXPECT_EQ(base + FileNamePart(program), program);
}

TEST_F(BaseDirectoryTest, MakeRelativePathRemovesTheFolderFromTheFront) {
  SetBaseDirectory("C:\\Host\\");
  struct Case {
    std::string path, relative;
  };
  // The folder must match in full, including its trailing backslash, ignoring case. "C:\Hostile\"
  // therefore stays whole, and the folder itself gives "".
  for (const Case& c : std::vector<Case>{
           {"C:\\Host\\Model\\a.pmd", "Model\\a.pmd"},
           {"c:\\HOST\\effect.fx", "effect.fx"},  // ignoring case
           {"C:\\Host\\", ""},
           {"C:\\Hostile\\a.fx", "C:\\Hostile\\a.fx"},
           {"C:\\Host", "C:\\Host"},  // shorter than the folder
           {"D:\\Host\\a.fx", "D:\\Host\\a.fx"},
           {"Model\\a.pmd", "Model\\a.pmd"},
           {"none", "none"},
       }) {
    EXPECT_EQ(MakeRelativePath(c.path), c.relative) << c.path;
  }
}

TEST_F(BaseDirectoryTest, MakeFullPathResolvesAgainstTheFolder) {
  const std::string base = Folder();
  SetBaseDirectory(base);
  // The drive is the first two characters of the fixture's folder, as in "C:".
  const std::string drive = base.substr(0, 2);
  char before[MAX_PATH] = {};
  ASSERT_NE(_getcwd(before, sizeof before), nullptr);
  struct Case {
    std::string path, full;
  };
  // "none" and "hide" come back unchanged. Forward slashes become backslashes, and "." and ".."
  // collapse. A path rooted without a drive takes the folder's drive. Climbing past the root stops
  // at the drive root.
  for (const Case& c : std::vector<Case>{
           {"none", "none"},
           {"hide", "hide"},
           {"a.fx", base + "a.fx"},
           {"fx\\.\\b.fx", base + "fx\\b.fx"},
           {"fx/c.fx", base + "fx\\c.fx"},
           {"..\\up.fx", base.substr(0, base.rfind('\\', base.size() - 2) + 1) + "up.fx"},
           {"C:\\x\\..\\y\\z.fx", "C:\\y\\z.fx"},
           {"\\root.fx", drive + "\\root.fx"},
           {drive + "here.fx", base + "here.fx"},
           {"..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\far.fx", drive + "\\far.fx"},
       }) {
    EXPECT_EQ(MakeFullPath(c.path), c.full) << c.path;
  }
  // MakeFullPath must not leave the process's current directory changed.
  char after[MAX_PATH] = {};
  ASSERT_NE(_getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(after, before);  // the current directory is left alone
}

TEST_F(BaseDirectoryTest, MakeFullPathLeavesPathsAloneWithoutTheFolder) {
  // With a base folder that does not exist, relative paths come back as given.
  SetBaseDirectory(Folder() + "gone\\");
  EXPECT_EQ(MakeFullPath("a.fx"), "a.fx");
  EXPECT_EQ(MakeFullPath("..\\b.fx"), "..\\b.fx");
}

TEST_F(BaseDirectoryTest, FullPathMakerAnswersAsMakeFullPath) {
  const std::string paths[] = {"none", "hide", "a.fx", "fx/c.fx", "..\\up.fx", "C:\\x\\..\\y\\z.fx", "\\root.fx"};
  for (const std::string& base : {Folder(), Folder() + "gone\\"}) {
    SetBaseDirectory(base);
    // The FullPathMaker is made after SetBaseDirectory, and both an existing and a missing folder
    // are checked.
    const FullPathMaker makeFull;
    for (const std::string& path : paths) EXPECT_EQ(makeFull(path), MakeFullPath(path)) << base << " " << path;
  }
}

TEST(FileNameStart, IsAfterTheDriveAndTheLastSeparator) {
  struct Case {
    std::string path;
    size_t start;
  };
  // The expected start is the index just after the drive and the last separator. "C:a:b" gives 2,
  // because a colon after the drive is not a separator. In the code-page case the backslash at
  // index 1 belongs to the double-byte character, and the one at index 2 counts.
  for (const Case& c : std::vector<Case>{
           {"C:\\a\\b.fx", 5},
           {"C:b.fx", 2},
           {"a/b\\c.fx", 4},
           {"b.fx", 0},
           {"", 0},
           {"C:\\a\\", 5},
           {"\x95\\\\b.fx", 3},  // a code page 932 character whose second byte is '\'
           {"C:a:b", 2},
       }) {
    EXPECT_EQ(FileNameStart(c.path), c.start) << c.path;
    // The same place SplitPath gives the file name.
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.drive.size() + parts.directory.size(), c.start) << c.path;
  }
}

TEST(FileNamePart, IsTheNameWithItsExtension) {
  // Forward slashes also separate, and the extension keeps its case. A path with no file name,
  // including "", gives "(null)".
  EXPECT_EQ(FileNamePart("C:\\a\\b\\figure.pmd"), "figure.pmd");
  EXPECT_EQ(FileNamePart("Model/figure.PMD"), "figure.PMD");
  EXPECT_EQ(FileNamePart("stage.x"), "stage.x");
  EXPECT_EQ(FileNamePart("C:\\a\\"), "(null)");
  EXPECT_EQ(FileNamePart(""), "(null)");
}

}  // namespace
