// The simulated host's side of the contract, seen through a stub plug-in that writes down what
// it is told: repetitions, drawing order, the hook queries during each draw, the arguments of
// OnCreateModel, time and edit mode, and the answers of the host's exported functions.
#include <dlfcn.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <winsim/control.h>

#include "scene/scene_fixture.h"
#include "simhost/host_exports.h"

namespace {

using ::testing::ElementsAre;

// Fixture that starts a scene with the stub plug-in and then reaches into the loaded module
// through its exported symbols, so tests can set the stub's repeat count and read what it wrote
// down.
class HostContractTest : public SceneTest {
 protected:
  // Looks up both stub exports only after Start has loaded the plug-in; the tests run the timeline
  // only after this returns, so every frame sees the repeat count set here. The default of 0 asks
  // for no repetitions.
  simhost::Simulation& StartStub(const std::string& json, int repeatCount = 0) {
    Start(json, FENNIVAR_STUB_PLUGIN);
    void* module = sim->PluginModule().Module();
    using SetRepeat = void (*)(int);
    using Records = const std::vector<std::string>* (*)();
    reinterpret_cast<SetRepeat>(dlsym(module, "StubSetRepeatCount"))(repeatCount);
    // Keeps the stub's own vector by pointer rather than a copy, so each later call to Records
    // sees what the stub has written since.
    records_ = reinterpret_cast<Records>(dlsym(module, "StubRecords"))();
    return *sim;
  }

  // What the stub wrote down from `first` on (the records of OnBeginScene start with "begin").
  std::vector<std::string> Records(const std::string& first = "") const {
    // With an empty `first`, every record is kept; otherwise nothing is kept until a record starts
    // with `first`, and from then on everything is. Example: records "create 1 …", "begin …",
    // "screen …" with first "begin" give the last two.
    std::vector<std::string> found;
    bool inside = first.empty();
    for (const std::string& record : *records_) {
      // rfind(first, 0) == 0 is a prefix test; once `inside` is true it stays true, so later
      // records of any kind are kept too.
      inside = inside || record.rfind(first, 0) == 0;
      if (inside) found.push_back(record);
    }
    return found;
  }

 private:
  // Stays null until StartStub runs, and Records dereferences it, so Records may only be called
  // after StartStub.
  const std::vector<std::string>* records_ = nullptr;
};

// With a repeat count of 3 the stub sees each pass begin with a type 4 screen record and draw the
// object, with rem counting down 2, 1, 0; the type 2 overlay is drawn once, after the last pass,
// with rem=0.
TEST_F(HostContractTest, RepetitionsDrawTheSceneNTimesThenTheOverlay) {
  StartStub(R"({"models": [{"id": 1, "file": "a.pmd"}], "timeline": [{"frames": 1}]})", 3);
  sim->RunTimeline();
  EXPECT_THAT(Records("begin"),
              ElementsAre("begin time=0.000 edit=1",
                          "screen type=4 count=2 draw=0 rem=2",
                          "object id=1 subset=0 draw=1 effect=1 toon=0 sphere=0 rem=2 range=0+4/0+2",
                          "screen type=4 count=2 draw=0 rem=1",
                          "object id=1 subset=0 draw=1 effect=1 toon=0 sphere=0 rem=1 range=0+4/0+2",
                          "screen type=4 count=2 draw=0 rem=0",
                          "object id=1 subset=0 draw=1 effect=1 toon=0 sphere=0 rem=0 range=0+4/0+2",
                          "screen type=2 count=2 draw=0 rem=0", "end rem=0"));
  // The frame printout reports the three repetitions the stub asked for.
  EXPECT_THAT(Printed("frame"), ElementsAre("1 time=0.000 reps=3 draws=0"));
  FinishWithoutLeaks();
}

// The default repeat count of 0: every hook query answers rem=0, yet the frame printout still
// counts one repetition.
TEST_F(HostContractTest, WithoutRepetitionsTheCountIsZero) {
  StartStub(R"({"models": [{"id": 1, "file": "a.pmd"}], "timeline": [{"frames": 1}]})");
  sim->RunTimeline();
  for (const std::string& record : Records("begin")) {
    // The "begin" record carries time and edit mode but no rem, so it is skipped; every other
    // record must report rem=0.
    if (record.rfind("begin", 0) != 0) {
      EXPECT_NE(record.find("rem=0"), std::string::npos) << record;
    }
  }
  EXPECT_THAT(Printed("frame"), ElementsAre("1 time=0.000 reps=1 draws=0"));
  FinishWithoutLeaks();
}

// The expected records show the zplot draws (draw=5) of both subsets of model 1 first, then each
// subset's remaining draws in the order listed (object_ss=2, edge=4), then the accessory's shadow
// (3) and object (1). Model 2 is hidden and never appears. Subset 1 reports effect=0 from its
// hostEffect false, subset 0 toon=1, and subset 1 sphere=2.
TEST_F(HostContractTest, DrawingOrderSelfShadowFirstThenObjectsByOrder) {
  StartStub(R"({
    "models": [
      {"id": 1, "file": "a.pmd", "order": 2,
       "subsets": [{"draws": ["zplot", "object_ss", "edge"], "toon": true},
                   {"draws": ["object_ss", "zplot"], "sphereMode": 2, "hostEffect": false}]},
      {"id": 2, "file": "b.pmd", "order": 1, "shown": false, "subsets": [{"draws": ["zplot", "object"]}]}
    ],
    "accessories": [{"id": 3, "file": "c.x", "order": -2, "subsets": [{"draws": ["shadow", "object"]}]}],
    "timeline": [{"frames": 1}]
  })");
  sim->RunTimeline();
  EXPECT_THAT(Records("begin"),
              ElementsAre("begin time=0.000 edit=1",
                          "screen type=4 count=2 draw=0 rem=0",
                          "object id=1 subset=0 draw=5 effect=1 toon=1 sphere=0 rem=0 range=0+4/0+2",
                          "object id=1 subset=1 draw=5 effect=0 toon=0 sphere=2 rem=0 range=4+4/6+2",
                          "object id=1 subset=0 draw=2 effect=1 toon=1 sphere=0 rem=0 range=0+4/0+2",
                          "object id=1 subset=0 draw=4 effect=1 toon=1 sphere=0 rem=0 range=0+4/0+2",
                          "object id=1 subset=1 draw=2 effect=0 toon=0 sphere=2 rem=0 range=4+4/6+2",
                          "object id=3 subset=0 draw=3 effect=1 toon=0 sphere=0 rem=0 range=0+4/0+2",
                          "object id=3 subset=0 draw=1 effect=1 toon=0 sphere=0 rem=0 range=0+4/0+2",
                          "screen type=2 count=2 draw=0 rem=0", "end rem=0"));
  FinishWithoutLeaks();
}

// With hostEffect false for the whole scene, the host has no current effect even before a frame,
// and every object draw reports effect=0.
TEST_F(HostContractTest, WithoutHostEffectNoDrawUsesIt) {
  StartStub(R"({"hostEffect": false, "models": [{"id": 1, "file": "a.pmd"}], "timeline": [{"frames": 1}]})");
  EXPECT_EQ(GetCurrentEffect(), nullptr);
  sim->RunTimeline();
  // Records("object") keeps everything from the first object record on, including the screen and
  // end records, which carry no "effect=" text.
  EXPECT_THAT(Records("object"), ::testing::Contains(::testing::HasSubstr("effect=0")));
  EXPECT_THAT(Records("object"), ::testing::Not(::testing::Contains(::testing::HasSubstr("effect=1"))));
  FinishWithoutLeaks();
}

// After the frame, the host effect still holds what the single object_ss draw set: the world
// translation (7, 8, 9) in matWorld's last row, a rotation matrix without translation, the
// material's diffuse, the edge colour, the self-shadow flag in parthf and transp.x of 1.
TEST_F(HostContractTest, HostEffectHoldsTheValuesOfTheLastDrawThatUsedIt) {
  StartStub(R"({"accessories": [{"id": 1, "file": "c.x", "world": {"position": [7, 8, 9]},
                                 "subsets": [{"draws": ["object_ss"], "edgeColor": [0.5, 0, 0, 1],
                                              "material": {"diffuse": [0.25, 0.5, 0.75, 0.5]}}]}],
               "timeline": [{"frames": 1}]})");
  sim->RunTimeline();
  ID3DXEffect* effect = GetCurrentEffect();
  ASSERT_NE(effect, nullptr);
  D3DXMATRIX world;
  ASSERT_EQ(effect->GetMatrix("matWorld", &world), D3D_OK);
  EXPECT_EQ(world._41, 7);
  EXPECT_EQ(world._43, 9);
  D3DXMATRIX rotation;
  ASSERT_EQ(effect->GetMatrix("matRotate", &rotation), D3D_OK);
  EXPECT_EQ(rotation._41, 0) << "the rotation has no translation";
  D3DXVECTOR4 diffuse, edge, selfShadow, transparent;
  ASSERT_EQ(effect->GetVector("DifColor", &diffuse), D3D_OK);
  EXPECT_EQ(diffuse, D3DXVECTOR4(0.25f, 0.5f, 0.75f, 0.5f));
  ASSERT_EQ(effect->GetVector("EgColor", &edge), D3D_OK);
  EXPECT_EQ(edge.x, 0.5f);
  ASSERT_EQ(effect->GetVector("parthf", &selfShadow), D3D_OK);
  EXPECT_EQ(selfShadow.x, 1.0f) << "object_ss draws with the self-shadow flag";
  ASSERT_EQ(effect->GetVector("transp", &transparent), D3D_OK);
  EXPECT_EQ(transparent.x, 1.0f);
  FinishWithoutLeaks();
}

// OnCreateModel's arguments as the stub records them: the model's relative file resolved to the
// Windows form of its path under tests/scene, the accessory's Windows path kept as written, kind 1
// for a model and 0 for an accessory, the subset count, the first subset's diffuse red and
// texture, or "none" when there are no subsets.
TEST_F(HostContractTest, CreateModelGetsPathKindSubsetsAndMaterials) {
  StartStub(R"({
    "models": [{"id": 1, "file": "a.pmd", "subsets": [{"material": {"diffuse": [0.25, 0, 0], "texture": "t.png"}}, {}]}],
    "accessories": [{"id": 2, "file": "C:\\x\\b.x", "subsets": 0}]
  })");
  // The model's relative file name is resolved against the tests/scene folder of the source tree.
  const std::string path = winsim::ToWindowsPath(FENNIVAR_SOURCE_DIR "/tests/scene/a.pmd");
  EXPECT_THAT(Records("create"),
              ElementsAre("create 1 " + path + " kind=1 subsets=2 material=0.25/t.png extra=1",
                          "create 2 C:\\x\\b.x kind=0 subsets=0 material=none extra=1"));
  FinishWithoutLeaks();
}

// Step one plays two frames from time 1.0 with a 100 ms clock step, so the second begins at 1.100;
// in edit mode time stands at 1.200, where playing left it, for both frames; step three sets the
// time to 0.5 directly.
TEST_F(HostContractTest, TimeFollowsTheClockWhilePlayingAndStandsWhileEditing) {
  StartStub(R"({"timeline": [
    {"frames": 2, "clockStepMs": 100, "time": 1.0, "editMode": false},
    {"frames": 2, "editMode": true},
    {"frames": 1, "time": 0.5, "timeStep": 0.25}
  ]})");
  sim->RunTimeline();
  std::vector<std::string> begins;
  for (const std::string& record : Records("begin")) {
    if (record.rfind("begin", 0) == 0) begins.push_back(record);
  }
  EXPECT_THAT(begins, ElementsAre("begin time=1.000 edit=0", "begin time=1.100 edit=0",
                                  "begin time=1.200 edit=1", "begin time=1.200 edit=1",
                                  "begin time=0.500 edit=1"));
  // The clock advanced 100 ms for each of the two playing frames and 33 ms for each of the other
  // three frames, which set no clockStepMs.
  EXPECT_EQ(winsim::Clock(), simhost::kStartClock + 2 * 100 + 3 * 33);
  FinishWithoutLeaks();
}

// The exported functions answer by index: an index past the end gives -1 for an ID and an empty
// string for a bone name. Bone and morph names, order, display flag and world matrices come from
// the scene JSON, and the accessory values sum as 1+2+3=6 and 4+5+6=15.
TEST_F(HostContractTest, HostFunctionsAnswerFromTheScene) {
  StartStub(R"({
    "models": [
      {"id": 4, "file": "a.pmd", "order": -3,
       "bones": [{"name": "\u30bb\u30f3\u30bf\u30fc", "world": {"position": [1, 2, 3]}}],
       "morphs": [{"name": "\u307e\u3070\u305f\u304d", "value": 0.75}]},
      {"id": 5, "file": "b.pmd", "shown": false}
    ],
    "accessories": [{"id": 6, "file": "c.x", "world": {"position": [7, 8, 9]},
                     "x": 1, "y": 2, "z": 3, "rx": 4, "ry": 5, "rz": 6, "si": 7, "tr": 0.5}]
  })");
  EXPECT_EQ(ExpGetPmdNum(), 2);
  EXPECT_EQ(ExpGetPmdID(0), 4);
  EXPECT_EQ(ExpGetPmdID(1), 5);
  EXPECT_EQ(ExpGetPmdID(2), -1);
  EXPECT_EQ(ExpGetPmdOrder(0), -3);
  EXPECT_TRUE(ExpGetPmdDisp(0));
  EXPECT_FALSE(ExpGetPmdDisp(1));
  EXPECT_EQ(ExpGetPmdBoneNum(0), 1);
  EXPECT_STREQ(ExpGetPmdBoneName(0, 0), "センター");  // code page 932, like the literal here
  EXPECT_STREQ(ExpGetPmdBoneName(0, 1), "");
  D3DMATRIX bone = ExpGetPmdBoneWorldMat(0, 0);
  EXPECT_EQ(bone._41, 1);
  EXPECT_EQ(bone._43, 3);
  EXPECT_EQ(ExpGetPmdMorphNum(0), 1);
  EXPECT_STREQ(ExpGetPmdMorphName(0, 0), "まばたき");
  EXPECT_EQ(ExpGetPmdMorphValue(0, 0), 0.75f);
  EXPECT_EQ(ExpGetAcsNum(), 1);
  EXPECT_EQ(ExpGetAcsID(0), 6);
  EXPECT_EQ(ExpGetAcsWorldMat(0)._42, 8);
  EXPECT_EQ(ExpGetAcsX(0) + ExpGetAcsY(0) + ExpGetAcsZ(0), 6);
  EXPECT_EQ(ExpGetAcsRx(0) + ExpGetAcsRy(0) + ExpGetAcsRz(0), 15);
  EXPECT_EQ(ExpGetAcsSi(0), 7);
  EXPECT_EQ(ExpGetAcsTr(0), 0.5f);
  // Read outside any draw and with the default repeat count of 0.
  EXPECT_EQ(ExpGetRenderRepeatCount(), 0);
  EXPECT_EQ(GetKVLMainWindow(), sim->Windows().Main());
  // With no drawn window set, GetDrawnWindow falls back to the main window.
  EXPECT_EQ(GetDrawnWindow(), sim->Windows().Main()) << "no drawn window: the main one";
  // The host effect exists before any frame when the scene does not turn hostEffect off.
  EXPECT_NE(GetCurrentEffect(), nullptr);

  // Deleting an object moves the later ones down.
  sim->Delete(4);
  // After deleting ID 4, the hidden model with ID 5 moves down to index 0 and the count drops to
  // 1; the stub is told "delete 4".
  EXPECT_EQ(ExpGetPmdNum(), 1);
  EXPECT_EQ(ExpGetPmdID(0), 5);
  EXPECT_THAT(Records("delete"), ElementsAre("delete 4"));
  // The call log, filtered to ExpGetPmdID, still holds the earlier out-of-range call with index 2.
  EXPECT_THAT(Calls().Only({"ExpGetPmdID"}), ::testing::Contains("ExpGetPmdID(2)"));
  FinishWithoutLeaks();
}

// The timeline hides model 1 before the first frame, then shows it and hides model 2 before the
// second, so exactly one model is drawn in each frame.
TEST_F(HostContractTest, HiddenObjectsAreNotDrawn) {
  StartStub(R"({"models": [{"id": 1, "file": "a.pmd"}, {"id": 2, "file": "b.pmd"}],
               "timeline": [{"hide": 1}, {"frames": 1}, {"show": 1}, {"hide": 2}, {"frames": 1}]})");
  sim->RunTimeline();
  std::vector<std::string> drawn;
  for (const std::string& record : Records("begin")) {
    // Cuts each object record at " subset", leaving only "object id=N" to compare.
    if (record.rfind("object", 0) == 0) drawn.push_back(record.substr(0, record.find(" subset")));
  }
  EXPECT_THAT(drawn, ElementsAre("object id=2", "object id=1"));
  EXPECT_THAT(Printed("event"), ElementsAre("hide 1", "show 1", "hide 2"));
  FinishWithoutLeaks();
}

// A device reset reaches the stub as "lost" then "reset" before the next frame begins; with no
// objects in the scene, that frame has only its two screen records.
TEST_F(HostContractTest, DeviceResetSequence) {
  StartStub(R"({"timeline": [{"resetDevice": true, "backBuffer": [320, 240]}, {"frames": 1}]})");
  sim->RunTimeline();
  EXPECT_THAT(Records("lost"), ElementsAre("lost", "reset", "begin time=0.000 edit=1",
                                           "screen type=4 count=2 draw=0 rem=0",
                                           "screen type=2 count=2 draw=0 rem=0", "end rem=0"));
  // 320 is the width of the back buffer given in the reset step.
  EXPECT_EQ(sim->Device().Viewport().Width, 320u) << "the viewport follows the new back buffer";
  EXPECT_THAT(Printed("event"), ElementsAre("reset device"));
  FinishWithoutLeaks();
}

}  // namespace
