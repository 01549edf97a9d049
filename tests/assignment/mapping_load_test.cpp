// LoadMappingFile: the scene's assignments cleared, the file's objects matched to the registered
// ones, their effects queued, and the boxes about unmatched objects and missing effect files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "assignment/FvmFile.h"
#include "assignment/PathParts.h"
#include "assignment/PendingAssignments.h"
#include "assignment/mapping_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each call writes "load.fvm" in the test folder again, so a later File call replaces the earlier
// file. Every object line passed in must end in "\n". The effect lines go after "Default = none",
// so unmatched objects and objects with only subset entries show up in the queue as "none".
// Offscreen sections can be added by putting "[Effect@...]" lines at the end of `effects`.
class MappingLoadTest : public MappingFileTest {
 protected:
  // An FVM file of these objects (lines "Pmd1 = a.pmd") and effect sections, default "none".
  std::string File(const std::string& objects, const std::string& effects) {
    return Write("load.fvm", "[Info]\nVersion = 1\n[Object]\n" + objects + "[Effect]\nDefault = none\n" + effects);
  }
};

// Hero has subsets 0 to 2 and sits under the host's folder. Other.pmd is outside it and matches
// nothing in the file, so it gets the default.
TEST_F(MappingLoadTest, QueuesTheFilesEffectsForTheMatchedObjects) {
  Add(1, Base() + "Model\\Hero.pmd", ObjectKindModel, 1, 3);
  Add(3, Base() + "Stage\\stage.x", ObjectKindAccessory, 1);
  Add(5, "C:\\Elsewhere\\Other.pmd", ObjectKindModel, 2);
  // caster.fx now exists, so it is left out of the missing-files box. The other files named in the
  // mapping are never written.
  Write("caster.fx", kPlainEffect);
  const std::string path = Write("scene.fvm",
                                 "[Info]\nVersion = 1\n\n"
                                 "[Object]\nPmd1 = Model\\Hero.pmd\nAcs1 = Stage\\stage.x\n\n"
                                 "[Effect]\nDefault = default.fx\nPmd1 = toon.fx\nPmd1[2] = hide\nPmd1[0] = none\n"
                                 "Pmd1[1] = TOON.fx\nAcs1 = C:\\Abs\\stage.fx\n\n"
                                 "[Effect@Shadow]\nOwner = Acs1\nPmd1 = caster.fx\nPmd1[1] = hide\n\n"
                                 "[Effect@Mirror]\nOwner = Pmd1\nAcs1 = none\n");
  // Boxes shown by the loader are owned by the window passed here, which is why each box below is
  // checked against Owner().
  ASSERT_TRUE(Load(path, Owner()));

  // A relative default is joined to the host's folder, giving Base() + "default.fx".
  EXPECT_EQ(Model().DefaultValue(), Base() + "default.fx");
  EXPECT_TRUE(Model().Changed());
  // Subset entries are queued by subset index, not in file order. The file gives [2], [0], [1],
  // and the queue gives -1, 0, 1, 2. Relative values are joined to Base(). "none", "hide" and the
  // absolute C:\Abs path are kept as written.
  EXPECT_THAT(MainQueue(), ElementsAre("1:-1=" + Base() + "toon.fx", "1:0=none", "1:1=" + Base() + "TOON.fx",
                                       "1:2=hide", "3:-1=C:\\Abs\\stage.fx",
                                       "5:-1=" + Base() + "default.fx"));  // unmatched: its default
  // Each offscreen entry is queued under its section's owner object and the name after "@". Shadow
  // is owned by Acs1 (object 3), so Pmd1's caster.fx becomes "3/Shadow 1:-1=...".
  EXPECT_THAT(OffScreenQueue(), ElementsAre("3/Shadow 1:-1=" + Base() + "caster.fx", "3/Shadow 1:1=hide",
                                            "1/Mirror 3:-1=none"));

  // Two boxes: the unmatched objects first, then the missing effect files.
  ASSERT_EQ(winsim::MessageBoxes().size(), 2u);
  const winsim::MessageBoxRecord& unmatched = winsim::MessageBoxes()[0];
  EXPECT_EQ(unmatched.owner, Owner());
  EXPECT_EQ(unmatched.caption, "Fennivar");
  // 0x40 is the Windows information-icon style for the unmatched-objects box. 0x30 below is the
  // warning-icon style for the missing-files box.
  EXPECT_EQ(unmatched.style, 0x40u);
  // The unmatched box starts with the mapping file's path, then lists each unmatched object by
  // file name only, indented two spaces.
  EXPECT_EQ(unmatched.text, path + "\nFailed to load effect mapping for the following objects:\n\n  Other.pmd");
  const winsim::MessageBoxRecord& missing = winsim::MessageBoxes()[1];
  EXPECT_EQ(missing.owner, Owner());
  EXPECT_EQ(missing.caption, "Fennivar");
  EXPECT_EQ(missing.style, 0x30u);
  // Each missing file once (case ignored); "none", "hide" and existing files are left out.
  EXPECT_EQ(missing.text, "The following effect files do not exist:\n\n" + Base() + "default.fx\n" + Base() +
                              "toon.fx\nC:\\Abs\\stage.fx");
}

TEST_F(MappingLoadTest, TheBoxesSpeakJapaneseWhenTheHostDoes) {
  UseLanguage(true);
  Add(1, "C:\\Elsewhere\\Other.pmd", ObjectKindModel, 1);
  // Keys and values without spaces around "=" are read the same way. An empty [Object] leaves
  // Other.pmd unmatched, and gone.fx does not exist, so both boxes appear.
  const std::string path = Write("ja.fvm", "[Info]\nVersion=1\n[Object]\n[Effect]\nDefault=gone.fx\n");
  ASSERT_TRUE(Load(path));
  ASSERT_EQ(winsim::MessageBoxes().size(), 2u);
  EXPECT_EQ(winsim::MessageBoxes()[0].text,
            path + "\n以下のオブジェクトのエフェクト割当を取得できませんでした:\n\n  Other.pmd");
  EXPECT_EQ(winsim::MessageBoxes()[1].text, "以下のエフェクトファイルが存在しません:\n\n" + Base() + "gone.fx");
}

// The object matches and a.fx exists, so neither box is shown. A default of "hide" is kept as
// written rather than joined to the host's folder.
TEST_F(MappingLoadTest, NoBoxWhenEverythingMatchesAndExists) {
  Add(1, Base() + "a.pmd", ObjectKindModel, 1);
  Write("a.fx", kPlainEffect);
  ASSERT_TRUE(Load(Write("ok.fvm", "[Info]\nVersion=1\n[Object]\nPmd1=a.pmd\n[Effect]\nDefault=hide\nPmd1=a.fx\n")));
  EXPECT_THAT(MainQueue(), ElementsAre("1:-1=" + Base() + "a.fx"));
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(Model().DefaultValue(), "hide");
}

// In the cases below, kind 1 goes with "Pmd" keys and kind 0 with "Acs" keys. A kind-1 object
// under an "Acs" key stays unmatched.
struct MatchCase {
  const char* name;
  // "BASE\\" at the start of a path is replaced by the host's folder.
  std::vector<std::pair<int, std::string>> registered;  // kind, path
  std::string fileObjects;                              // lines of [Object]
  // Listed in registration order, which is also the order of their whole-object queue entries.
  std::vector<std::string> matched;                     // per registered object: file object or "default"
};

// In the path-over-name case, the first object (C:\One) only shares its file name with the file's
// objects. The second object's path under the host's folder ends in sub\Hero.pmd, so it takes
// Pmd1, and the first falls back to Pmd2, the only name match left.
TEST_F(MappingLoadTest, MatchesObjectsByPathThenByFileName) {
  const std::vector<MatchCase> cases = {
      {"the same full path", {{1, "BASE\\m\\Hero.pmd"}}, "Pmd1 = BASE\\m\\Hero.pmd\n", {"Pmd1"}},
      {"a path below the host's folder", {{1, "BASE\\m\\Hero.pmd"}}, "Pmd1 = M\\HERO.pmd\n", {"Pmd1"}},
      {"the end of the path decides before the name",
       {{1, "C:\\Elsewhere\\B\\Hero.pmd"}},
       "Pmd1 = A\\Hero.pmd\nPmd2 = B\\Hero.pmd\n",
       {"Pmd2"}},
      {"written on another computer", {{1, "C:\\Here\\Hero.pmd"}}, "Pmd1 = X:\\There\\hero.PMD\n", {"Pmd1"}},
      {"kinds must agree", {{1, "BASE\\Hero.pmd"}}, "Acs1 = Hero.pmd\n", {"default"}},
      {"a file object matches once",
       {{1, "C:\\One\\Hero.pmd"}, {1, "C:\\Two\\Hero.pmd"}},
       "Pmd1 = X:\\Hero.pmd\n",
       {"Pmd1", "default"}},
      {"file objects are taken by index",
       {{1, "C:\\Z\\Hero.pmd"}},
       "Pmd5 = X\\Hero.pmd\nPmd2 = Y\\Hero.pmd\n",
       {"Pmd2"}},
      {"a path match wins over an earlier name match",
       {{1, "C:\\One\\Hero.pmd"}, {1, "BASE\\sub\\Hero.pmd"}},
       "Pmd1 = sub\\Hero.pmd\nPmd2 = X:\\Other\\Hero.pmd\n",
       {"Pmd2", "Pmd1"}},
      {"a bare file name ends every path of that name", {{1, "C:\\One\\Hero.pmd"}}, "Pmd1 = hero.pmd\n", {"Pmd1"}},
      {"accessories by file name", {{0, "C:\\Stage\\Stage.X"}}, "Acs3 = D:\\stage.x\n", {"Acs3"}},
      {"nothing in common", {{1, "BASE\\a.pmd"}}, "Pmd1 = b.pmd\n", {"default"}},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The registry and the queue are emptied so that each case sees only its own objects and
    // requests.
    Registry().Clear();
    Model().ClearPendingAssignments();
    auto expand = [&](std::string text) {
      // "BASE\\" is five characters, and each occurrence is replaced by Base(), which ends in a
      // backslash.
      for (size_t at = text.find("BASE\\"); at != std::string::npos; at = text.find("BASE\\"))
        text.replace(at, 5, Base());
      return text;
    };
    std::string effects;
    for (const std::string& line : {std::string("Pmd1"), std::string("Pmd2"), std::string("Pmd5"), std::string("Acs1"),
                                    std::string("Acs3")}) {
      // Each key that appears in the case's [Object] lines (followed by a space) gets an effect
      // named after itself, for example "Pmd2 = Pmd2.fx". The queued file name then shows which
      // key an object matched.
      if (c.fileObjects.find(line + " ") != std::string::npos) effects += line + " = " + line + ".fx\n";
    }
    int id = 0;
    for (const auto& [kind, path] : c.registered) {
      ++id;
      // Ids count from 1, and each object's drawing order equals its id.
      Add(id, expand(path), kind, id);
    }
    ASSERT_TRUE(Load(File(expand(c.fileObjects), effects)));

    std::vector<std::string> matched;
    for (const MainAssignment& a : Model().MainAssignments()) {
      // Only whole-object entries (subset -1) show the match. The cases write no subset entries
      // anyway.
      if (a.subset >= 0) continue;
      const std::string name = FileNamePart(a.value);
      // "none" is the file's default, so it means no match. Otherwise the three characters ".fx"
      // are cut off, turning "Pmd2.fx" into "Pmd2".
      matched.push_back(a.value == "none" ? "default" : name.substr(0, name.size() - 3));
    }
    EXPECT_EQ(matched, c.matched);
  }
}

TEST_F(MappingLoadTest, ClearsTheScenesAssignmentsBeforeQueueing) {
  ModelData* hero = Add(1, Base() + "Hero.pmd", ObjectKindModel, 1, 2);
  ModelData* girl = Add(2, Base() + "Girl.pmd", ObjectKindModel, 2, 2);
  // glow becomes a carrier below: its main effect runs as scene post-processing.
  ModelData* glow = Add(3, Base() + "glow.x", ObjectKindAccessory, 1, 2);
  hero->mainEffect = NewEffect(Base() + "hero.fx");
  // A subset override that holds no effect.
  hero->subsetEffects[1] = nullptr;
  MakeCarrier(*glow, Base() + "glow.fx");
  EffectData* glowEffect = glow->mainEffect.get();
  glow->subsetEffects[0] = NewEffect("");
  // Mirror belongs to hero's effect, and Bloom belongs to the carrier glow.
  OffScreenTarget* mirror = Declare(*hero, "Mirror");
  OffScreenTarget* bloom = Declare(*glow, "Bloom");
  // Every object gets a whole-object entry on both targets, plus a subset-1 entry on Bloom.
  for (ModelData* object : {hero, girl, glow}) {
    SetOffScreenEffect(*object, mirror, NewEffect(""), -1);
    SetOffScreenEffect(*object, bloom, NewEffect(""), -1);
    SetOffScreenEffect(*object, bloom, NewEffect(""), 1);
  }

  // Both matched objects get new values, except glow, which the load leaves alone as a carrier.
  ASSERT_TRUE(Load(File("Pmd1 = Hero.pmd\nAcs1 = glow.x\n", "Pmd1 = a.fx\nAcs1 = b.fx\n")));

  for (ModelData* object : {hero, girl}) {
    EXPECT_EQ(object->mainEffect, nullptr);
    EXPECT_THAT(object->subsetEffects, IsEmpty());
  }
  // Hero's main effect was cleared, and Mirror, the target it declared, went with it.
  EXPECT_THAT(hero->ownedOffScreenTargets, IsEmpty()) << "the targets of a cleared effect go";
  // The carrier keeps its effect, its overrides and its target, which no object draws into now.
  EXPECT_EQ(glow->mainEffect.get(), glowEffect);
  EXPECT_EQ(glow->subsetEffects.size(), 1u);
  ASSERT_EQ(glow->ownedOffScreenTargets.size(), 1u);
  for (ModelData* object : {hero, girl, glow}) {
    EXPECT_THAT(object->offScreenEffects, IsEmpty());
    // Only the carrier may keep subset overrides after the load.
    EXPECT_FALSE(HasSubsetEffects(*object) && object != glow);
    EXPECT_EQ(GetOffScreenEffect(*object, bloom, 1), nullptr);
  }
  // Nothing is queued for the carrier.
  EXPECT_THAT(MainQueue(), ElementsAre("1:-1=" + Base() + "a.fx", "2:-1=none"));
}

// Section A is dropped because its owner, Acs2 (gone.x), matches no object. Section C has no
// entries. In B, the carrier Acs1's own entry c.fx is skipped, so only Pmd1[0] and Pmd2 are
// queued.
TEST_F(MappingLoadTest, AnOffscreenSectionNeedsItsOwnerMatched) {
  Add(1, Base() + "Hero.pmd", ObjectKindModel, 1);
  Add(2, Base() + "Girl.pmd", ObjectKindModel, 2);
  Add(3, Base() + "glow.x", ObjectKindAccessory, 1);
  MakeCarrier(*Registry().Find(3), Base() + "glow.fx");
  ASSERT_TRUE(Load(File("Pmd1 = Hero.pmd\nPmd2 = Girl.pmd\nAcs1 = glow.x\nAcs2 = gone.x\n",
                        "[Effect@A]\nOwner = Acs2\nPmd1 = a.fx\n"                    // owner unmatched
                        "[Effect@B]\nOwner = Acs1\nPmd1[0] = b.fx\nPmd2 = none\nAcs1 = c.fx\n"  // carrier passed over
                        "[Effect@C]\nOwner = Pmd2\n")));
  EXPECT_THAT(OffScreenQueue(), ElementsAre("3/B 1:0=" + Base() + "b.fx", "3/B 2:-1=none"));
}

// The file names a subset but gives no whole-object value. The object is therefore queued with the
// file's default, "none", ahead of its subset.
TEST_F(MappingLoadTest, AnEntryWithOnlySubsetsLeavesTheObjectToItsDefault) {
  Add(1, Base() + "Hero.pmd", ObjectKindModel, 1, 2);
  ASSERT_TRUE(Load(File("Pmd1 = Hero.pmd\n", "Pmd1[1] = hide\n")));
  EXPECT_THAT(MainQueue(), ElementsAre("1:-1=none", "1:1=hide"));
}

// Every way a load fails is checked here: a file whose [Effect] has no Default line, a version-2
// file, five raw bytes that are not text, and a path that does not exist. None of them may touch
// the scene, the queue, the default or the changed flag.
TEST_F(MappingLoadTest, ARejectedFileChangesNothing) {
  ModelData* hero = Add(1, Base() + "Hero.pmd", ObjectKindModel, 1, 2);
  hero->mainEffect = NewEffect(Base() + "hero.fx");
  hero->subsetEffects[0] = nullptr;
  OffScreenTarget* mirror = Declare(*hero, "Mirror");
  SetOffScreenEffect(*hero, mirror, NewEffect(""), -1);
  // The changed flag is cleared first, so a rejected load can be seen to leave it false.
  Model().SetChanged(false);

  // Counts calls, which must stay at zero because nothing is replaced.
  struct Recorder : MappingUndo {
    int records = 0;
    void RecordUndo(OffScreenTarget*, ModelData*, int) override { ++records; }
  } recorder;
  for (const std::string& text : {std::string("[Info]\nVersion=1\n[Object]\nPmd1=Hero.pmd\n[Effect]\nPmd1=a.fx\n"),
                                  std::string("[Info]\nVersion=2\n"), std::string("\0\0\0\xff\xfe", 5)}) {
    winsim::ClearMessageBoxes();
    EXPECT_FALSE(Load(Write("bad.fvm", text), Owner(), &recorder));
    // Each rejected file shows exactly one box, and it has no owner even though Owner() was passed
    // in.
    EXPECT_EQ(winsim::MessageBoxes().size(), 1u);
    EXPECT_EQ(winsim::MessageBoxes()[0].owner, nullptr) << "load errors are owned by the host's window";
  }
  // No box count is checked for a path that does not exist.
  EXPECT_FALSE(Load(Path("missing.fvm"), Owner(), &recorder));
  EXPECT_EQ(recorder.records, 0);
  EXPECT_EQ(hero->mainEffect->path, Base() + "hero.fx");
  EXPECT_EQ(hero->subsetEffects.size(), 1u);
  EXPECT_EQ(hero->ownedOffScreenTargets.size(), 1u);
  EXPECT_EQ(hero->offScreenEffects.size(), 1u);
  EXPECT_THAT(MainQueue(), IsEmpty());
  EXPECT_EQ(Model().DefaultValue(), "none");
  EXPECT_FALSE(Model().Changed());
}

// Loading an empty file clears every object's assignments, and each one is reported to the undo
// recorder first.
TEST_F(MappingLoadTest, RecordsWhatItReplacesForTheDialogsCancel) {
  ModelData* hero = Add(1, Base() + "Hero.pmd", ObjectKindModel, 1, 2);
  ModelData* glow = Add(2, Base() + "glow.x", ObjectKindAccessory, 1);
  ModelData* girl = Add(3, Base() + "Girl.pmd", ObjectKindModel, 2, 1);
  MakeCarrier(*glow, Base() + "glow.fx");
  OffScreenTarget* mirror = Declare(*hero, "Mirror");
  // The target stays owned by girl but loses its declaration. It is still recorded, as "Old",
  // after Mirror.
  Declare(*girl, "Old")->declaration = nullptr;  // undeclared targets are recorded too

  struct Recorder : MappingUndo {
    std::vector<std::string> records;
    std::vector<std::string> mainEffects;  // what the object had when recorded
    void RecordUndo(OffScreenTarget* target, ModelData* object, int subset) override {
      records.push_back((target ? target->name : std::string("main")) + " " + std::to_string(object->id) + ":" +
                        std::to_string(subset));
      mainEffects.push_back(object->mainEffect ? "effect" : "none");
    }
  } recorder;
  // Recording order: the main target for each non-carrier object (whole object -1, then each
  // subset), then each target in the same object order. Hero (id 1, two subsets) and girl (id 3,
  // one subset) appear. The carrier glow (id 2) never does.
  ASSERT_TRUE(Load(File("", ""), nullptr, &recorder));
  EXPECT_THAT(recorder.records, ElementsAre("main 1:-1", "main 1:0", "main 1:1", "main 3:-1", "main 3:0",
                                            "Mirror 1:-1", "Mirror 1:0", "Mirror 1:1", "Mirror 3:-1", "Mirror 3:0",
                                            "Old 1:-1", "Old 1:0", "Old 1:1", "Old 3:-1", "Old 3:0"));
  // Every record is made while the object still has its main effect, so recording comes before
  // clearing.
  EXPECT_THAT(recorder.mainEffects, ::testing::Each("effect"));
  (void)mirror;
}

// A null effect is saved as "hide" and an effect with an empty path as "none". Loading those words
// back queues them again.
TEST_F(MappingLoadTest, ASavedSceneComesBackThroughTheQueue) {
  ModelData* hero = Add(1, Base() + "Model\\Hero.pmd", ObjectKindModel, 2, 3);
  ModelData* stage = Add(2, "D:\\Stage\\stage.x", ObjectKindAccessory, 1);
  hero->mainEffect = NewEffect(Base() + "toon.fx");
  hero->subsetEffects[1] = nullptr;
  hero->subsetEffects[2] = NewEffect("C:\\Effects\\edge.fx");
  stage->mainEffect = NewEffect("");
  OffScreenTarget* shadow = Declare(*stage, "ShadowMap");
  SetOffScreenEffect(*hero, shadow, NewEffect(Base() + "caster.fx"), -1);
  // A null offscreen effect comes back as "hide" too, as 2/ShadowMap 1:0 below shows.
  SetOffScreenEffect(*hero, shadow, nullptr, 0);
  SetOffScreenEffect(*stage, shadow, nullptr, -1);
  Model().SetDefaultValue("hide");

  const std::string path = Path("round.fvm");
  // SaveMappingFile takes the scene passed in, while Load uses the fixture's scene. Both are built
  // from the same registry and model.
  ASSERT_TRUE(SaveMappingFile(path, Scene()));
  ASSERT_TRUE(Load(path));
  EXPECT_EQ(Model().DefaultValue(), "hide");
  // Hero's subset 0 has no override of its own, so no 1:0 entry is queued.
  EXPECT_THAT(MainQueue(), ElementsAre("1:-1=" + Base() + "toon.fx", "1:1=hide", "1:2=C:\\Effects\\edge.fx",
                                       "2:-1=none"));
  EXPECT_THAT(OffScreenQueue(), ElementsAre("2/ShadowMap 1:-1=" + Base() + "caster.fx", "2/ShadowMap 1:0=hide",
                                            "2/ShadowMap 2:-1=hide"));

  // The frame update gives the objects their effects back.
  ApplyPendingMainAssignments(Model(), Registry());
  // The requests are dropped after being applied, so only the objects' new effects are checked.
  Model().ClearPendingAssignments();
  EXPECT_EQ(Text(hero->mainEffect.get()), Base() + "toon.fx");
  // Subset 0 was given nothing of its own, so it shows the object's main effect.
  EXPECT_EQ(Text(GetSubsetEffect(*hero, 0)), Base() + "toon.fx");
  EXPECT_EQ(Text(GetSubsetEffect(*hero, 1)), "hide");
  EXPECT_EQ(Text(GetSubsetEffect(*hero, 2)), "C:\\Effects\\edge.fx");
  EXPECT_EQ(Text(stage->mainEffect.get()), "none");
}

TEST_F(MappingLoadTest, TheDemosMappingFileLoadsIntoTheDemoScene) {
  // The demo folder in the source tree, written as a Windows path with a trailing backslash,
  // becomes the host's folder so that the demo file's relative paths resolve there.
  const std::string demo = winsim::ToWindowsPath(FENNIVAR_SOURCE_DIR "/examples/demo") + "\\";
  SetBaseDirectory(demo);
  Add(1, demo + "models\\Aster.pmd", ObjectKindModel, 1, 2);
  Add(2, demo + "models\\Bryn.pmd", ObjectKindModel, 2, 1);
  Add(3, demo + "stage\\Stage.x", ObjectKindAccessory, 3, 1);
  Add(4, demo + "stage\\Banner.x", ObjectKindAccessory, 4, 1);
  Add(5, demo + "effects\\Grade.x", ObjectKindAccessory, 5, 1);
  // Emptied so the queue holds only what this load puts into it.
  Model().ClearPendingAssignments();
  ASSERT_TRUE(Load(demo + "demo.fvm", Owner()));
  EXPECT_THAT(Boxes(), IsEmpty()) << "every object matches and every effect file exists";
  EXPECT_THAT(MainQueue(), ElementsAre("1:-1=" + demo + "models\\Aster.fx", "1:1=none", "2:-1=" + demo + "models\\Bryn.fx",
                                       "3:-1=" + demo + "stage\\Stage.fx", "4:-1=" + demo + "stage\\Banner.fx",
                                       "5:-1=" + demo + "effects\\Grade.fx"));
}

// Without a scene argument, LoadMappingFile works on the plug-in's renderer and assignment model.
// TearDown resets both again in case the test stops early.
TEST_F(MappingLoadTest, ThePluginsSceneForgetsTheTargetsALoadDestroys) {
  Plugin().sceneRenderer = std::make_unique<SceneRenderer>(Device());
  Plugin().assignmentModel = std::make_unique<EffectAssignmentModel>(Device());
  SceneRenderer& renderer = *Plugin().sceneRenderer;
  ModelData* object = renderer.RegisterObject(1, (Base() + "thing.pmd").c_str(), ObjectKindModel, 1, nullptr, nullptr,
                                              *Plugin().assignmentModel);
  ASSERT_NE(object, nullptr);
  // A target declared after the first update becomes active only on the next BeginFrame. That is
  // why it is declared between the two calls.
  renderer.BeginFrame(*Plugin().assignmentModel);  // the object's first update, which declares nothing
  Declare(*object, "Mirror");
  renderer.BeginFrame(*Plugin().assignmentModel);
  ASSERT_EQ(renderer.ActiveOffScreenTargets().size(), 1u);

  // The renderer must forget the target that clearing destroyed, both in its active list and in
  // its owned list.
  EXPECT_TRUE(LoadMappingFile(File("Pmd0 = thing.pmd\n", "Pmd0 = hide\n"), nullptr));
  EXPECT_THAT(renderer.ActiveOffScreenTargets(), IsEmpty());
  EXPECT_THAT(renderer.OwnedOffScreenTargets(), IsEmpty());
  ASSERT_EQ(Plugin().assignmentModel->MainAssignments().size(), 1u);
  EXPECT_EQ(Plugin().assignmentModel->MainAssignments()[0].value, "hide");

  Plugin().assignmentModel.reset();
  Plugin().sceneRenderer.reset();
  // With both plug-in objects reset there is nothing to load into, so the call returns false.
  EXPECT_FALSE(LoadMappingFile(Path("load.fvm"), nullptr)) << "no scene to load into";
}

}  // namespace
