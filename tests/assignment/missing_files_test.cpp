// Missing files asked about through their folders: the answers are those of asking each file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assignment/MissingFiles.h"
#include "assignment/file_fixture.h"
#include "effect/FileWriteTime.h"

namespace {

class MissingFilesTest : public FileTest {};

TEST_F(MissingFilesTest, AnswersAsAskingEveryFile) {
  Write("a.fx", "x");
  std::filesystem::create_directories(std::filesystem::path(winsim::ToHostPath(Folder())) / "sub");
  Write("sub/b.fx", "x");
  const std::string base = Folder();
  struct Case {
    std::string path;
    bool missing;
  };
  // Folders come back in another case and after other folders: each answer stands alone.
  const std::vector<Case> cases{
      {base + "a.fx", false},
      {base + "gone.fx", true},
      {base + "nofolder\\x.fx", true},
      {base + "nofolder\\a.fx", true},
      {base + "sub\\b.fx", false},
      {base + "SUB\\b.fx", false},  // folders are found ignoring case
      {base + "sub\\gone.fx", true},
      {base + "a.fx\\x.fx", true},  // the folder is a file
      {base + "nofolder\\..\\a.fx", true},
      {base + "sub\\.\\b.fx", false},
      {base + "sub\\\\b.fx", false},
      {base + "nofolder/deeper/x.fx", true},
      {base + "SUB/b.fx", false},
      {"D:\\effects\\x.fx", true},  // the simulated machine has no drive D:
      {"C:\\", true},
  };
  MissingFileCheck check;
  for (const Case& c : cases) {
    EXPECT_EQ(check.IsMissing(c.path), c.missing) << c.path;
    EXPECT_EQ(c.missing, GetFileWriteTime(c.path) == 0) << c.path;
  }
}

TEST_F(MissingFilesTest, AFolderThatExistsDoesNotMakeItsFilesExist) {
  MissingFileCheck check;
  Write("here.fx", "x");
  EXPECT_FALSE(check.IsMissing(Path("here.fx")));
  EXPECT_TRUE(check.IsMissing(Path("there.fx")));  // the folder is known, the file is still asked
}

}  // namespace
