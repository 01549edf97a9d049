// SaveMappingFile: every registered object by drawing order, its effects on the main target and
// on every declared offscreen target, paths below the host's folder made relative.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "assignment/FvmFile.h"
#include "assignment/mapping_fixture.h"

namespace {

using ::testing::ElementsAre;

// The file is saved with this fixture's scene and read back with FvmFile, and its text is
// returned. A file that fails to save or to reload fails the test from inside Saved.
class MappingSaveTest : public MappingFileTest {
 protected:
  std::string Saved() {
    const std::string path = Path("saved.fvm");
    EXPECT_TRUE(SaveMappingFile(path, Scene()));
    FvmFile file;
    EXPECT_TRUE(file.Load(path));  // what was saved loads again
    return file.Text();
  }
};

// Keys are numbered per kind by drawing order, and [Object] lists the objects in that order. Girl
// (order 1) is Pmd1 and hero (order 2) is Pmd2. Stage (order 1) is Acs1 and the carrier glow
// (order 2) is Acs2. The carrier appears in [Object] but has no line in [Effect].
TEST_F(MappingSaveTest, WritesObjectsByDrawingOrderWithTheirEffects) {
  ModelData* hero = Add(1, Base() + "Model\\Hero.pmd", ObjectKindModel, 2, 3);
  ModelData* girl = Add(2, Base() + "Model\\Girl.pmd", ObjectKindModel, 1);
  // Outside the host's folder, so its path is written in full.
  ModelData* stage = Add(3, "D:\\Stage\\stage.x", ObjectKindAccessory, 1, 2);
  ModelData* glow = Add(4, Base() + "glow.x", ObjectKindAccessory, 2);
  MakeCarrier(*glow, Base() + "glow.fx");

  hero->mainEffect = NewEffect(Base() + "toon.fx");
  hero->subsetEffects[0] = NewEffect(Base() + "TOON.fx");  // differs from the object's only in case
  // An effect with an empty path is written "none". A null one, as at subset 2 and girl's main
  // effect, is written "hide".
  hero->subsetEffects[1] = NewEffect("");
  hero->subsetEffects[2] = nullptr;
  girl->mainEffect = nullptr;
  stage->mainEffect = NewEffect("C:\\Effects\\stage.fx");
  // Saved relative to the host's folder as "default.fx".
  Model().SetDefaultValue(Base() + "default.fx");

  // Targets in registry order: the hero's, a target no longer declared, the stage's.
  OffScreenTarget* heroShadow = Declare(*hero, "ShadowMap");
  // A target that is no longer declared is left out of the file.
  Declare(*girl, "Gone")->declaration = nullptr;
  // A second target named ShadowMap is written as "ShadowMap(1)".
  OffScreenTarget* stageShadow = Declare(*stage, "ShadowMap");
  SetOffScreenEffect(*hero, stageShadow, NewEffect(Base() + "caster.fx"), -1);
  SetOffScreenEffect(*hero, stageShadow, NewEffect(Base() + "sub.fx"), 1);
  SetOffScreenEffect(*stage, stageShadow, NewEffect(""), -1);
  SetOffScreenEffect(*girl, heroShadow, NewEffect("C:\\x.fx"), 0);  // a subset without a whole-object entry

  // Lines end in CRLF, and each section is followed by a blank line. Each offscreen section lists
  // every non-carrier object, with "hide" where it has no whole-object entry.
  EXPECT_EQ(Saved(),
            "[Info]\r\nVersion = 1\r\n\r\n"
            "[Object]\r\nPmd1 = Model\\Girl.pmd\r\nAcs1 = D:\\Stage\\stage.x\r\nPmd2 = Model\\Hero.pmd\r\n"
            "Acs2 = glow.x\r\n\r\n"
            "[Effect]\r\nDefault = default.fx\r\nPmd1 = hide\r\nAcs1 = C:\\Effects\\stage.fx\r\n"
            "Pmd2 = toon.fx\r\nPmd2[0] = TOON.fx\r\nPmd2[1] = none\r\nPmd2[2] = hide\r\n\r\n"
            "[Effect@ShadowMap]\r\nOwner = Pmd2\r\nPmd1 = hide\r\nPmd1[0] = C:\\x.fx\r\nAcs1 = hide\r\nPmd2 = hide\r\n\r\n"
            "[Effect@ShadowMap(1)]\r\nOwner = Acs1\r\nPmd1 = hide\r\nAcs1 = none\r\n"
            "Pmd2 = " + Base() + "caster.fx\r\nPmd2[1] = sub.fx\r\n\r\n");
}

TEST_F(MappingSaveTest, AnEmptySceneWritesTheRequiredSections) {
  // Info, Object and Effect are written even with no objects, and Default is "none".
  EXPECT_EQ(Saved(), "[Info]\r\nVersion = 1\r\n\r\n[Object]\r\n\r\n[Effect]\r\nDefault = none\r\n\r\n");
}

// Hero has order 0 and becomes Pmd0. Girl also has order 0 and becomes Pmd1. Sky has order 1 and
// still becomes Acs1, after Stage's Acs0.
TEST_F(MappingSaveTest, ObjectsOfOneKindWithTheSameDrawingOrderGetKeysOfTheirOwn) {
  // Before the first frame every object's drawing order is 0.
  ModelData* hero = Add(1, Base() + "Hero.pmd", ObjectKindModel, 0);
  ModelData* girl = Add(2, Base() + "Girl.pmd", ObjectKindModel, 0);
  ModelData* stage = Add(3, Base() + "Stage.x", ObjectKindAccessory, 0);
  ModelData* sky = Add(4, Base() + "Sky.x", ObjectKindAccessory, 1);
  hero->mainEffect = NewEffect(Base() + "hero.fx");
  girl->mainEffect = NewEffect(Base() + "girl.fx");
  stage->mainEffect = NewEffect("");
  sky->mainEffect = nullptr;
  EXPECT_EQ(Saved(),
            "[Info]\r\nVersion = 1\r\n\r\n"
            "[Object]\r\nPmd0 = Hero.pmd\r\nAcs0 = Stage.x\r\nPmd1 = Girl.pmd\r\nAcs1 = Sky.x\r\n\r\n"
            "[Effect]\r\nDefault = none\r\nPmd0 = hero.fx\r\nAcs0 = none\r\nPmd1 = girl.fx\r\nAcs1 = hide\r\n\r\n");
  // Loaded back, each model gets its own effect again.
  Model().ClearPendingAssignments();
  // The keys written above match each object back to its own effect.
  ASSERT_TRUE(Load(Path("saved.fvm")));
  EXPECT_THAT(MainQueue(), ElementsAre("1:-1=" + Base() + "hero.fx", "2:-1=" + Base() + "girl.fx", "3:-1=none",
                                       "4:-1=hide"));
}

TEST_F(MappingSaveTest, APathWithACommentCharacterIsNotSaved) {
  // "#" in an object's path stops the save. ";" in an effect path stops it as well, further down.
  ModelData* hero = Add(1, Base() + "Hero#2.pmd", ObjectKindModel, 1);
  hero->mainEffect = NewEffect(Base() + "toon.fx");
  const std::string path = Path("out.fvm");
  EXPECT_FALSE(SaveMappingFile(path, Scene()));
  EXPECT_THAT(NewLog(), ElementsAre("Error: failed to save file " + path +
                                    ": 'Hero#2.pmd' contains ';' or '#', which the file cannot hold"));
  // A path refused this way leaves no file behind.
  EXPECT_FALSE(std::filesystem::exists(winsim::ToHostPath(path)));
  // The object's path is made valid, so the only fault left is the ";" in the effect path.
  hero->path = Base() + "Hero.pmd";
  hero->mainEffect = NewEffect(Base() + "fx;1\\toon.fx");
  EXPECT_FALSE(SaveMappingFile(path, Scene()));
  EXPECT_THAT(NewLog(), ElementsAre("Error: failed to save file " + path +
                                    ": 'fx;1\\toon.fx' contains ';' or '#', which the file cannot hold"));
}

TEST_F(MappingSaveTest, AFileThatCannotBeCreatedIsReported) {
  Add(1, Base() + "a.pmd", ObjectKindModel, 1);
  // The folder does not exist, so the file cannot be opened and the save is reported as a failure
  // to open.
  const std::string path = Path("missing-folder\\out.fvm");
  EXPECT_FALSE(SaveMappingFile(path, Scene()));
  EXPECT_THAT(NewLog(), ElementsAre("Error: failed to open file " + path));
}

TEST_F(MappingSaveTest, ThePluginsSceneIsSavedWhenThereIsOne) {
  // With no plug-in scene, saving fails.
  EXPECT_FALSE(SaveMappingFile(Path("none.fvm")));
  Plugin().sceneRenderer = std::make_unique<SceneRenderer>(Device());
  Plugin().assignmentModel = std::make_unique<EffectAssignmentModel>(Device());
  Plugin().sceneRenderer->RegisterObject(7, (Base() + "a.pmd").c_str(), ObjectKindModel, 1, nullptr, nullptr,
                                         *Plugin().assignmentModel);
  EXPECT_TRUE(SaveMappingFile(Path("plugin.fvm")));
  Plugin().assignmentModel.reset();
  Plugin().sceneRenderer.reset();
  FvmFile file;
  ASSERT_TRUE(file.Load(Path("plugin.fvm")));
  // An object that has not been drawn yet has drawing order 0, which makes its key "Pmd0".
  EXPECT_EQ(file.objects.at("Pmd0").fileName, "a.pmd");  // not drawn yet: drawing order 0
}

}  // namespace
