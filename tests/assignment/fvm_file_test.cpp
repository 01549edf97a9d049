// The FVM file: its content rules, every message of a rejected file, and the sections built for
// saving.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assignment/FvmFile.h"
#include "assignment/file_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// The example of a written file: one model and one accessory at drawing order 1, an offscreen
// target ShadowMap declared by the accessory.
const std::string kExample =
    "[Info]\r\nVersion = 1\r\n\r\n"
    "[Object]\r\nPmd1 = Model\\figure.pmd\r\nAcs1 = Accessory\\stage.x\r\n\r\n"
    "[Effect]\r\nDefault = none\r\nPmd1 = C:\\Effects\\toon.fx\r\nPmd1[2] = hide\r\nAcs1 = none\r\n\r\n"
    "[Effect@ShadowMap]\r\nOwner = Acs1\r\nPmd1 = C:\\Effects\\shadowcaster.fx\r\nAcs1 = hide\r\n\r\n";

// A valid head: Info, Object with Pmd1 and Acs2, and a main section.
const std::string kHead = "[Info]\nVersion=1\n[Object]\nPmd1=a.pmd\nAcs2=b.x\n[Effect]\nDefault=none\n";

// Every test ends in English, because the version test switches the host to Japanese and later
// tests expect English texts; the folder is removed only after that.
class FvmFileTest : public FileTest {
 protected:
  void TearDown() override {
    UseLanguage(false);
    FileTest::TearDown();
  }
};

// The loaded example is traced part by part. Pmd1 has index 1 and kind 1, and Acs1 has kind 0. The
// main section keeps Pmd1's subset 2 apart from its value. The offscreen section takes its target
// from the text after '@' and its owner from the Owner key.
TEST_F(FvmFileTest, TheExampleLoadsWithAllItsParts) {
  FvmFile fvm;
  ASSERT_TRUE(fvm.Load(Write("example.fvm", kExample)));
  // A successful load writes nothing to the log.
  EXPECT_THAT(NewLog(), IsEmpty());
  EXPECT_EQ(fvm.version, "1");
  ASSERT_EQ(fvm.objects.size(), 2u);
  EXPECT_EQ(fvm.objects["Pmd1"].index, 1);
  EXPECT_EQ(fvm.objects["Pmd1"].kind, 1);
  EXPECT_EQ(fvm.objects["Pmd1"].fileName, "Model\\figure.pmd");
  EXPECT_EQ(fvm.objects["Acs1"].kind, 0);
  EXPECT_EQ(fvm.objects["Acs1"].fileName, "Accessory\\stage.x");

  // Effect sections are kept in file order, so the main section is first here.
  ASSERT_EQ(fvm.effectSections.size(), 2u);
  const FvmEffectSection& main = fvm.effectSections[0];
  EXPECT_EQ(main.sectionName, "Effect");
  // The main section has an empty target; only offscreen sections name one.
  EXPECT_EQ(main.target, "");
  EXPECT_EQ(main.defaultValue, "none");
  ASSERT_EQ(main.objects.size(), 2u);
  EXPECT_EQ(main.objects.at("Pmd1").value, "C:\\Effects\\toon.fx");
  // Subsets are kept as (index, value) pairs apart from the object's own value.
  EXPECT_THAT(main.objects.at("Pmd1").subsets, ElementsAre(Pair(2, "hide")));
  EXPECT_EQ(main.objects.at("Acs1").value, "none");
  const FvmEffectSection& shadow = fvm.effectSections[1];
  EXPECT_EQ(shadow.sectionName, "Effect@ShadowMap");
  EXPECT_EQ(shadow.target, "ShadowMap");
  EXPECT_EQ(shadow.owner, "Acs1");
  EXPECT_EQ(shadow.objects.at("Pmd1").value, "C:\\Effects\\shadowcaster.fx");
  EXPECT_EQ(shadow.objects.at("Acs1").value, "hide");
  // rawKeys still holds Owner as written, keyed by section name and then by key, besides the owner
  // field parsed from it.
  EXPECT_EQ(fvm.rawKeys["Effect@ShadowMap"]["Owner"], "Acs1");
}

// Objects are ordered by their numeric index: Pmd10 comes after Pmd2, unlike text order, where
// "Pmd10" sorts before "Pmd2". At equal index 1, Acs1 comes before Pmd1 here.
TEST_F(FvmFileTest, ObjectsComeSortedByIndex) {
  FvmFile fvm;
  ASSERT_TRUE(fvm.Load(Write("sorted.fvm",
                             "[Info]\nVersion=1\n[Object]\nPmd10=c.pmd\nPmd2=b.pmd\nAcs1=s.x\nPmd1=a.pmd\n"
                             "[Effect]\nDefault=none\n")));
  std::vector<std::string> names;
  for (const auto& [name, object] : fvm.SortedObjects()) names.push_back(name + ":" + std::to_string(object.index));
  EXPECT_THAT(names, ElementsAre("Acs1:1", "Pmd1:1", "Pmd2:2", "Pmd10:10"));
}

// A second section for target A is named Effect@A(1). Its target is read without the "(1)", so
// both sections report target A, each with its own owner.
TEST_F(FvmFileTest, SectionsNamedForOneTargetAreTellApartByANumber) {
  FvmFile fvm;
  ASSERT_TRUE(fvm.Load(Write("twice.fvm", kHead + "[Effect@A]\nOwner=Pmd1\nAcs2=x.fx\n[Effect@A(1)]\nOwner=Acs2\n"
                                                  "Pmd1[0]=y.fx\nPmd1[3]=z.fx\n")));
  ASSERT_EQ(fvm.effectSections.size(), 3u);
  EXPECT_EQ(fvm.effectSections[1].target, "A");
  EXPECT_EQ(fvm.effectSections[1].owner, "Pmd1");
  EXPECT_EQ(fvm.effectSections[2].sectionName, "Effect@A(1)");
  EXPECT_EQ(fvm.effectSections[2].target, "A");
  EXPECT_EQ(fvm.effectSections[2].owner, "Acs2");
  const FvmObjectEffect& pmd = fvm.effectSections[2].objects.at("Pmd1");
  EXPECT_EQ(pmd.value, "");  // only subsets given
  // Subset 0 is accepted like any other index.
  EXPECT_THAT(pmd.subsets, ElementsAre(Pair(0, "y.fx"), Pair(3, "z.fx")));
}

struct CheckCase {
  const char* name;
  // The whole file content, written to check.fvm.
  std::string text;
  std::string section;  // shown in parentheses; empty for none
  // The second log line, indented by two blanks.
  std::string reason;
};

// The content rules are applied only after every line has been read, and the first one broken is
// the only one reported. The order is Info, Version, Object, the main Effect section, Default,
// then the offscreen sections in file order (Owner present, owner known, objects known). For
// example, in "unknown objects" Pmd3 comes first in the file, but Acs9 is reported because "Acs9"
// sorts before "Pmd3". In "no Effect", an offscreen section without Owner still yields "section
// 'Effect' was not found".
TEST_F(FvmFileTest, TheContentIsCheckedAtTheEndInOrder) {
  const std::vector<CheckCase> cases = {
      {"only comments and blank lines", "; nothing\n\n# here\n", "", "section 'Info' was not found"},
      {"no Info", "[Object]\n[Effect]\nDefault=none\n", "", "section 'Info' was not found"},
      {"Info without Version", "[Info]\n[Object]\n[Effect]\nDefault=none\n", "Info", "key 'Version' was not found"},
      {"no Object", "[Info]\nVersion=1\n[Effect]\nDefault=none\n", "", "section 'Object' was not found"},
      {"no Effect", "[Info]\nVersion=1\n[Object]\n[Effect@A]\nOwner=Pmd1\n", "", "section 'Effect' was not found"},
      {"no Default", "[Info]\nVersion=1\n[Object]\nPmd1=a.pmd\n[Effect]\nPmd1=x.fx\n", "Effect",
       "key 'Default' was not found"},
      {"no Owner", kHead + "[Effect@A]\nPmd1=x.fx\n", "Effect@A", "key 'Owner' was not found"},
      {"an unknown owner", kHead + "[Effect@A]\nOwner=Pmd2\n", "Effect@A", "unknown object 'Pmd2'"},
      {"unknown objects, the first by name", kHead + "Pmd3=x.fx\nAcs9[1]=y.fx\nAcs2=z.fx\n", "Effect",
       "unknown object 'Acs9'"},
      {"an unknown object in an offscreen section", kHead + "[Effect@A]\nOwner=Acs2\nPmd01=x.fx\n", "Effect@A",
       "unknown object 'Pmd01'"},
      {"sections in file order", kHead + "[Effect@B]\nPmd5=x.fx\n[Effect@A]\n", "Effect@B", "key 'Owner' was not found"},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Boxes pile up across the loop unless cleared here.
    winsim::ClearMessageBoxes();
    FvmFile fvm;
    const std::string path = Write("check.fvm", c.text);
    EXPECT_FALSE(fvm.Load(path));
    // After a content error, reportErrors is false and the log holds only the two lines checked
    // below.
    EXPECT_FALSE(fvm.reportErrors);
    // For "no Default" the head is "Error: failed to load file: <path> ([Effect]):". With no
    // section it is "<path> :", a blank before the colon.
    const std::string head =
        "Error: failed to load file: " + path + " " + (c.section.empty() ? "" : "([" + c.section + "])") + ":";
    EXPECT_THAT(NewLog(), ElementsAre(head, "  " + c.reason));
    // The box joins the log lines, each ended by CR LF.
    EXPECT_THAT(Boxes(), ElementsAre(head + "\r\n  " + c.reason + "\r\n"));
  }
}

struct LineCase {
  const char* name;
  std::string text;
  int line;
  std::string quoted;
};

TEST_F(FvmFileTest, ALineAgainstTheRulesIsALineError) {
  // kHead has 7 lines.
  const std::vector<LineCase> cases = {
      {"an Object line without a value", "[Info]\nVersion=1\n[Object]\nPmd1 =  ; none\n", 4, "Pmd1 =  ; none"},
      {"a key before any section", "Version=1\n[Info]\n", 1, "Version=1"},
      {"a second main section", kHead + "[Effect@A]\nOwner=Pmd1\n[Effect]\n", 10, "[Effect]"},
      {"a second Info section", kHead + "[Info]\n", 8, "[Info]"},
      {"a duplicate key", kHead + "Pmd1=x.fx\nPmd1=x.fx\n", 9, "Pmd1=x.fx"},
      {"Default in an offscreen section", kHead + "[Effect@A]\nOwner=Pmd1\nDefault=none\n", 10, "Default=none"},
      {"blanks inside the brackets of Info", "[ Info ]\nVersion=1\n", 1, "[ Info ]"},
      {"an unknown section", kHead + "[Other]\n", 8, "[Other]"},
      {"section names keep their case", "[info]\n", 1, "[info]"},
      {"Info holds only Version", "[Info]\nversion=1\n", 2, "version=1"},
      {"an object name without a number", "[Object]\nPmd=a.pmd\n", 2, "Pmd=a.pmd"},
      {"object kinds keep their case", "[Object]\npmd1=a.pmd\n", 2, "pmd1=a.pmd"},
      {"a subset index in the Object section", "[Object]\nPmd1[2]=a.pmd\n", 2, "Pmd1[2]=a.pmd"},
      {"an object index beyond int", "[Object]\nPmd2147483648=a.pmd\n", 2, "Pmd2147483648=a.pmd"},
      {"an Owner with a subset", kHead + "[Effect@A]\nOwner=Pmd1[2]\n", 9, "Owner=Pmd1[2]"},
      {"an Owner that is no object name", kHead + "[Effect@A]\nOwner=self\n", 9, "Owner=self"},
      {"a subset that is no number", kHead + "Pmd1[x]=a.fx\n", 8, "Pmd1[x]=a.fx"},
      {"an empty subset", kHead + "Pmd1[]=a.fx\n", 8, "Pmd1[]=a.fx"},
      {"two subsets", kHead + "Pmd1[1][2]=a.fx\n", 8, "Pmd1[1][2]=a.fx"},
      {"a subset beyond int", kHead + "Pmd1[99999999999]=a.fx\n", 8, "Pmd1[99999999999]=a.fx"},
      {"an unknown key in the main section", kHead + "Effect=a.fx\n", 8, "Effect=a.fx"},
      {"an empty value in an effect section", kHead + "Pmd1=\n", 8, "Pmd1="},
      {"a target without a name", "[Effect@]\n", 1, "[Effect@]"},
      {"a target name of other characters", "[Effect@A-B]\n", 1, "[Effect@A-B]"},
      {"a number that is no number", "[Effect@A(x)]\n", 1, "[Effect@A(x)]"},
      {"an empty number", "[Effect@A()]\n", 1, "[Effect@A()]"},
      {"text after the number", "[Effect@A(1)x]\n", 1, "[Effect@A(1)x]"},
      {"a blank before the target", "[Effect@ A]\n", 1, "[Effect@ A]"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    winsim::ClearMessageBoxes();
    FvmFile fvm;
    const std::string path = Write("line.fvm", c.text);
    EXPECT_FALSE(fvm.Load(path));
    // The head has the line number in parentheses and a colon, and the line follows quoted in
    // single quotes.
    const std::string head = "Error: failed to load file: " + path + " (line " + std::to_string(c.line) + "):";
    EXPECT_THAT(NewLog(), ElementsAre(head, "  '" + c.quoted + "'"));
    EXPECT_THAT(Boxes(), ElementsAre(head + "\r\n  '" + c.quoted + "'\r\n"));
  }
}

// A version other than 1 is not a content error. The log gets only the head without a colon, and
// one box of its own in the host's language, with the Fennivar caption and the error icon.
TEST_F(FvmFileTest, AnotherVersionIsRefusedWithABoxOfItsOwn) {
  for (const bool japanese : {false, true}) {
    SCOPED_TRACE(japanese ? "Japanese" : "English");
    // The language is chosen before the load, since the box text is picked at load time.
    UseLanguage(japanese);
    winsim::ClearMessageBoxes();
    FvmFile fvm;
    // Blanks around '=' are trimmed, so the version read is "2".
    const std::string path = Write("v2.fvm", "[Info]\nVersion = 2\n[Object]\n[Effect]\nDefault=none\n");
    EXPECT_FALSE(fvm.Load(path));
    EXPECT_FALSE(fvm.reportErrors);
    EXPECT_THAT(NewLog(), ElementsAre("Error: failed to load file: " + path));
    const std::string text = japanese ? "Fennivar ver.0.22 はこの形式のFVMファイルをサポートしていません。:\n"
                                      : "Fennivar ver.0.22 cannot support this FVM file format:\n";
    ASSERT_EQ(winsim::MessageBoxes().size(), 1u);
    // The box text is the localized sentence, ending in a colon and a newline, followed by the
    // path.
    EXPECT_EQ(winsim::MessageBoxes()[0].text, text + path);
    EXPECT_EQ(winsim::MessageBoxes()[0].caption, "Fennivar");
    // Masking with 0xF0 keeps only the icon bits of the Win32 message box style.
    EXPECT_EQ(winsim::MessageBoxes()[0].style & 0xF0u, static_cast<UINT>(MB_ICONERROR));
  }
}

// A '#' or ';' starts a comment even inside a path, so "C:\\fx#2\\toon.fx" loads as "C:\\fx". Save
// therefore refuses any value holding one, and creates no file.
TEST_F(FvmFileTest, ACommentCharacterInAPathCutsTheValue) {
  FvmFile fvm;
  ASSERT_TRUE(fvm.Load(Write("cut.fvm", kHead + "Pmd1 = C:\\fx#2\\toon.fx\n")));
  EXPECT_EQ(fvm.effectSections[0].objects.at("Pmd1").value, "C:\\fx");

  // Such a path would not come back the same: it is not written.
  NewLog();
  FvmFile out;
  // FvmObject takes index, kind and file name. FvmEffectSection takes section name, target,
  // default value, owner and object effects.
  out.Build({FvmObject{1, 1, "a.pmd"}}, {FvmEffectSection{"Effect", "", "none", "", {{"Pmd1", {"C:\\a;b.fx", {}}}}}});
  EXPECT_FALSE(out.Save(Path("out.fvm")));
  EXPECT_THAT(NewLog(), ElementsAre("Error: failed to save file " + Path("out.fvm") +
                                    ": 'C:\\a;b.fx' contains ';' or '#', which the file cannot hold"));
  // ToHostPath turns the Windows path back into the host path, so the filesystem can check that
  // nothing was created.
  EXPECT_FALSE(std::filesystem::exists(winsim::ToHostPath(Path("out.fvm"))));
}

// Build names the sections itself from the target: "" gives [Effect] and "ShadowMap" gives
// [Effect@ShadowMap]. Text uses CR LF endings, " = " between key and value, and an empty line
// after each section. Pmd1 stays ahead of Acs1 in both the Object and the Effect lines, the order
// the objects were given in.
TEST_F(FvmFileTest, BuildWritesTheExample) {
  FvmFile fvm;
  FvmEffectSection main{"", "", "none", "", {}};
  main.objects["Pmd1"] = FvmObjectEffect{"C:\\Effects\\toon.fx", {{2, "hide"}}};
  main.objects["Acs1"] = FvmObjectEffect{"none", {}};
  FvmEffectSection shadow{"", "ShadowMap", "", "Acs1", {}};
  shadow.objects["Pmd1"] = FvmObjectEffect{"C:\\Effects\\shadowcaster.fx", {}};
  shadow.objects["Acs1"] = FvmObjectEffect{"hide", {}};
  fvm.Build({FvmObject{1, 1, "Model\\figure.pmd"}, FvmObject{1, 0, "Accessory\\stage.x"}}, {main, shadow});
  // Build sets the version to "1" on its own.
  EXPECT_EQ(fvm.version, "1");
  EXPECT_EQ(fvm.Text(), kExample);
}

// Three sections for target RT become RT, RT(1) and RT(2), in the order given. Objects come out by
// index. Pmd2's subsets are written 3 before 10. Pmd7 is no object of the file and is left out. An
// empty value writes only its subset lines, and a section with no entries still gets its Owner
// line.
TEST_F(FvmFileTest, BuildSortsObjectsAndNumbersRepeatedTargets) {
  FvmFile fvm;
  FvmEffectSection main{"", "", "C:\\d.fx", "", {}};
  main.objects["Pmd2"] = FvmObjectEffect{"b.fx", {{10, "hide"}, {3, "none"}}};
  main.objects["Pmd1"] = FvmObjectEffect{"a.fx", {}};
  main.objects["Pmd7"] = FvmObjectEffect{"not an object of the file", {}};
  FvmEffectSection first{"", "RT", "", "Pmd2", {}};
  first.objects["Pmd1"] = FvmObjectEffect{"none", {}};
  FvmEffectSection second{"", "RT", "", "Pmd1", {}};
  second.objects["Pmd2"] = FvmObjectEffect{"", {{0, "s.fx"}}};  // only a subset, as a file may give it
  FvmEffectSection third{"", "RT", "", "Pmd1", {}};
  fvm.Build({FvmObject{2, 1, "b.pmd"}, FvmObject{1, 1, "a.pmd"}}, {main, first, second, third});
  EXPECT_EQ(fvm.Text(),
            "[Info]\r\nVersion = 1\r\n\r\n"
            "[Object]\r\nPmd1 = a.pmd\r\nPmd2 = b.pmd\r\n\r\n"
            "[Effect]\r\nDefault = C:\\d.fx\r\nPmd1 = a.fx\r\nPmd2 = b.fx\r\nPmd2[3] = none\r\nPmd2[10] = hide\r\n\r\n"
            "[Effect@RT]\r\nOwner = Pmd2\r\nPmd1 = none\r\n\r\n"
            "[Effect@RT(1)]\r\nOwner = Pmd1\r\nPmd2[0] = s.fx\r\n\r\n"
            "[Effect@RT(2)]\r\nOwner = Pmd1\r\n\r\n");

  // What Build wrote loads back to the same content.
  ASSERT_TRUE(fvm.Save(Path("built.fvm")));
  // Reading the saved text back gives the same sections, including the numbered name, and the same
  // Text.
  FvmFile back;
  ASSERT_TRUE(back.Load(Path("built.fvm")));
  ASSERT_EQ(back.effectSections.size(), 4u);
  EXPECT_EQ(back.effectSections[3].sectionName, "Effect@RT(2)");
  EXPECT_EQ(back.effectSections[3].target, "RT");
  EXPECT_THAT(back.effectSections[0].objects.at("Pmd2").subsets, ElementsAre(Pair(3, "none"), Pair(10, "hide")));
  EXPECT_EQ(back.Text(), fvm.Text());
}

// Every fixture whose name starts with "valid_" must load with no box. Every other fixture must
// fail and show at least one box.
TEST_F(FvmFileTest, TheFixturesLoadOrFailAsNamed) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FENNIVAR_SOURCE_DIR "/tests/fixtures/fvm")) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ++files;
    winsim::ClearMessageBoxes();
    FvmFile fvm;
    // rfind with position 0 only matches at the start, a prefix test.
    const bool valid = name.rfind("valid_", 0) == 0;
    EXPECT_EQ(fvm.Load(winsim::ToWindowsPath(entry.path().string())), valid);
    EXPECT_EQ(winsim::MessageBoxes().empty(), valid);
    if (valid) {
      EXPECT_EQ(fvm.version, "1");
    }
  }
  // An empty fixture folder would otherwise pass with no checks.
  EXPECT_GT(files, 0);
}

TEST_F(FvmFileTest, CodePage932NamesArePlainBytes) {
  FvmFile fvm;
  ASSERT_TRUE(fvm.Load(winsim::ToWindowsPath(FENNIVAR_SOURCE_DIR "/tests/fixtures/fvm/valid_japanese.fvm")));
  // The second byte of "表" is the byte of '\\'; the reader keeps such bytes as they are.
  EXPECT_EQ(fvm.objects.at("Acs1").fileName, "表示\\ステージ.x");
  EXPECT_EQ(fvm.effectSections[0].objects.at("Pmd1").value, "エフェクト\\表示.fx");
}

// Kind 1 gives "Pmd" and every other kind "Acs". The index is written as given, 0 included.
TEST(MakeObjectName, NamesTheKindAndTheIndex) {
  EXPECT_EQ(MakeObjectName(1, 1), "Pmd1");
  EXPECT_EQ(MakeObjectName(12, 0), "Acs12");
  EXPECT_EQ(MakeObjectName(3, 2), "Acs3");  // any kind but 1 is an accessory
  EXPECT_EQ(MakeObjectName(0, 1), "Pmd0");
}

}  // namespace
