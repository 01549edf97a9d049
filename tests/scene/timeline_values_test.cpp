// Timeline steps that change what the host reports between frames: the camera, the light, a
// model's bone and morph, an accessory's world and settings. Effects see the new values from the
// next frame on, through their semantics and control objects.
#include "scene/offscreen_scene_fixture.h"

namespace {

using ::testing::ElementsAre;

class TimelineValuesTest : public TargetSceneTest {
 protected:
  // Clears the traced parameters before the base teardown, so the next test does not trace these
  // names.
  void TearDown() override {
    winsim::SetTracedParameters({});
    TargetSceneTest::TearDown();
  }

  // The value of `parameter` after the last draw of the last frame that followed it.
  std::string Value(const std::string& parameter) const {
    // Empty when no trace line of the last frame names the parameter.
    std::string value;
    // Every matching line overwrites value, so the last draw of the frame wins.
    for (const std::string& line : LastFrameTrace()) {
      // Searching for " name=" keeps "Arm" from matching inside a longer name. The offset skips
      // the space and the '=': for "... Blink=0.25" the result is "0.25", the rest of the line.
      const size_t at = line.find(" " + parameter + "=");
      if (StartsWith(line, "Parameter ") && at != std::string::npos) value = line.substr(at + parameter.size() + 2);
    }
    return value;
  }
};

TEST_F(TimelineValuesTest, StepsChangeTheCameraLightBonesMorphsAndAccessories) {
  Write("body.fx",
        "float4x4 Arm : CONTROLOBJECT < string Name = \"body.pmd\"; string Item = \"Arm\"; >;\n"
        "float Blink : CONTROLOBJECT < string Name = \"body.pmd\"; string Item = \"Blink\"; >;\n"
        "float4x4 StageWorld : CONTROLOBJECT < string Name = \"stage.x\"; >;\n"
        "float3 StageXyz : CONTROLOBJECT < string Name = \"stage.x\"; string Item = \"XYZ\"; >;\n"
        "float StageSi : CONTROLOBJECT < string Name = \"stage.x\"; string Item = \"Si\"; >;\n"
        "float4 Eye : POSITION < string Object = \"Camera\"; >;\n"
        "float3 Toward : DIRECTION < string Object = \"Light\"; >;\n"
        "float3 LightColour : DIFFUSE < string Object = \"Light\"; >;\n"
        "technique T < string KvlPass = \"object\"; > { pass P { } }\n");
  // Set before Start so that the first frame is already traced.
  winsim::SetTracedParameters({"Arm", "Blink", "StageWorld", "StageXyz", "StageSi", "Eye", "Toward", "LightColour"});
  Start(R"({"camera": {"eye": [0, 10, -45], "at": [0, 10, 0]}, "light": {"direction": [0, -1, 0]},
            "models": [{"id": 1, "file": ")" + Json(Path("body.pmd")) + R"(",
                        "bones": [{"name": "Arm", "world": {"position": [1, 1, 1]}}],
                        "morphs": [{"name": "Blink", "value": 0.25}]}],
            "accessories": [{"id": 2, "file": ")" + Json(Path("stage.x")) + R"(", "x": 1}],
            "timeline": [{"frames": 1},
                         {"bone": "Arm", "model": 1, "world": {"position": [1, 2, 3]}},
                         {"morph": "Blink", "model": 1, "value": 0.5},
                         {"accessory": 2, "world": {"position": [4, 5, 6]}, "x": 7, "si": 2},
                         {"camera": {"eye": [0, 0, -10], "at": [0, 0, 0]}},
                         {"light": {"direction": [0, 0, 2], "diffuse": [0.5, 0.25, 1]}},
                         {"frames": 1}]})");
  // Runs only the first frames step, so these values are the scene's starting ones.
  sim->Run(sim->SceneData().timeline[0].action);
  // The bone's position [1, 1, 1] lands in the last row of the row-major matrix.
  EXPECT_EQ(Value("Arm"), "1,0,0,0,0,1,0,0,0,0,1,0,1,1,1,1");
  EXPECT_EQ(Value("Blink"), "0.25");
  EXPECT_EQ(Value("StageWorld"), "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1");
  EXPECT_EQ(Value("StageXyz"), "1,0,0");
  // The accessory's si is not given in the scene and reads 1.
  EXPECT_EQ(Value("StageSi"), "1");
  EXPECT_EQ(Value("Eye"), "0,10,-45,1");
  EXPECT_EQ(Value("Toward"), "0,-1,0");
  // The scene gives the light no diffuse colour, and the host reports 0.6 for each channel.
  EXPECT_EQ(Value("LightColour"), "0.6,0.6,0.6");

  // Runs the remaining steps one by one; the closing frames step is what lets effects see the new
  // values.
  for (size_t i = 1; i < sim->SceneData().timeline.size(); ++i) sim->Run(sim->SceneData().timeline[i].action);
  // Each of the five value steps prints one event, in timeline order.
  EXPECT_THAT(Printed("event"), ElementsAre("bone 1 Arm", "morph 1 Blink=0.5", "accessory 2", "camera", "light"));
  EXPECT_EQ(Value("Arm"), "1,0,0,0,0,1,0,0,0,0,1,0,1,2,3,1");
  EXPECT_EQ(Value("Blink"), "0.5");
  EXPECT_EQ(Value("StageWorld"), "1,0,0,0,0,1,0,0,0,0,1,0,4,5,6,1");
  // "x": 7 gives StageXyz 7,0,0; the XYZ item holds only that value.
  EXPECT_EQ(Value("StageXyz"), "7,0,0");
  EXPECT_EQ(Value("StageSi"), "2");
  EXPECT_EQ(Value("Eye"), "0,0,-10,1");
  EXPECT_EQ(Value("Toward"), "0,0,1");  // normalised
  EXPECT_EQ(Value("LightColour"), "0.5,0.25,1");
  FinishWithoutLeaks();
}

}  // namespace
