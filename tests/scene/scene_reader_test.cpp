// The scene file reader: defaults, the values it reads, and a message naming the JSON path of
// every mistake.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>

#include "simhost/scene_checks.h"
#include "simhost/scene_reader.h"

namespace simhost {
namespace {

// Reads with no host checks, so any fault method name is accepted; a failed read is only recorded,
// and the scene is returned as it stands.
Scene Read(const std::string& json) {
  Scene scene;
  std::string error;
  EXPECT_TRUE(ReadSceneText(json, "/scenes", scene, error)) << error;
  return scene;
}

// The simulated host's checks are on: a fault step must name a method winsim can fail.
std::string ErrorOf(const std::string& json) {
  Scene scene;
  std::string error;
  EXPECT_FALSE(ReadSceneText(json, "/scenes", scene, error, SimulatedHostChecks())) << json;
  return error;
}

// With "{}" every field takes the reader's default, and folder is the folder passed to
// ReadSceneText.
TEST(SceneReaderTest, EmptySceneTakesTheDefaults) {
  Scene scene = Read("{}");
  EXPECT_EQ(scene.folder, "/scenes");
  EXPECT_TRUE(scene.window.menuBar);
  EXPECT_TRUE(scene.window.languageCommand);
  EXPECT_EQ(scene.window.languageLabel, "English");
  EXPECT_FALSE(scene.window.drawnWindow);
  EXPECT_TRUE(scene.window.openLogWindow);
  // 1 is D3DDEVTYPE_HAL, the device type used when none is given.
  EXPECT_EQ(scene.device.type, 1);
  // Four 16-bit parts, highest first: 0x0001, 0x0002, 0x0003, 0x0004 read as driver 1.2.3.4.
  EXPECT_EQ(scene.device.driverVersion, 0x0001000200030004ull);
  EXPECT_TRUE(scene.hostEffect);
  EXPECT_TRUE(scene.objects.empty());
  EXPECT_TRUE(scene.timeline.empty());
}

TEST(SceneReaderTest, ReadsWindowDeviceAndCamera) {
  Scene scene = Read(R"({
    // comments are allowed
    "window": {"size": [800, 600], "language": "english", "drawnWindow": true, "openLogWindow": false},
    "device": {"type": "REF", "adapter": "Card", "driverVersion": "6.14.10.8", "vertexShader": "2.0",
               "pixelShader": "2.0", "maxRenderTargets": 1, "backBuffer": [320, 200]},
    "viewport": {"x": 10, "y": 20, "width": 300, "height": 150},
    "camera": {"eye": [1, 2, 3], "fov": 45},
    "hostEffect": false
  })");
  EXPECT_EQ(scene.window.width, 800);
  EXPECT_EQ(scene.window.languageLabel, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");  // UTF-8 "日本語"
  EXPECT_TRUE(scene.window.drawnWindow);
  EXPECT_FALSE(scene.window.openLogWindow);
  // "REF" is read as 2, D3DDEVTYPE_REF.
  EXPECT_EQ(scene.device.type, 2);
  EXPECT_EQ(scene.device.adapter, "Card");
  EXPECT_EQ(scene.device.driverVersion, (6ull << 48) | (14ull << 32) | (10ull << 16) | 8ull);
  // A "2.0" shader is stored as a D3D9 version token: 0xFFFE marks a vertex shader, 0xFFFF a pixel
  // shader, and 0x0200 is major 2, minor 0.
  EXPECT_EQ(scene.device.vertexShaderVersion, 0xFFFE0200u);
  EXPECT_EQ(scene.device.pixelShaderVersion, 0xFFFF0200u);
  EXPECT_EQ(scene.device.maxRenderTargets, 1u);
  EXPECT_EQ(scene.device.backBufferWidth, 320u);
  EXPECT_EQ(scene.viewport.x, 10u);
  EXPECT_EQ(scene.viewport.height, 150u);
  EXPECT_EQ(scene.camera.eye, (Vec3{1, 2, 3}));
  EXPECT_EQ(scene.camera.fovDegrees, 45);
  EXPECT_FALSE(scene.hostEffect);
}

TEST(SceneReaderTest, ReadsObjectsInModelThenAccessoryOrder) {
  Scene scene = Read(R"({
    "accessories": [{"id": 9, "file": "C:\\stage.x", "world": {"position": [1, 2, 3]}, "tr": 0.5}],
    "models": [
      {"id": 1, "file": "a.pmd", "order": -4, "shown": false,
       "subsets": [{"draws": ["zplot", "object_ss", "edge"], "toon": true, "sphereMode": 2,
                    "material": {"diffuse": [1, 0, 0], "texture": "t.png"}}, {}],
       "bones": [{"name": "\u30bb\u30f3\u30bf\u30fc"}], "morphs": [{"name": "\u3042", "value": 0.5}]},
      {"id": 2, "file": "b.pmd", "subsets": 3}
    ]
  })");
  // Models come first and accessories after them, even though the JSON lists the accessories
  // first.
  ASSERT_EQ(scene.objects.size(), 3u);
  const SceneObject& a = scene.objects[0];
  EXPECT_EQ(a.kind, ObjectKind::Model);
  // An explicit order is kept as given, negative values included.
  EXPECT_EQ(a.order, -4);
  EXPECT_FALSE(a.shown);
  ASSERT_EQ(a.subsets.size(), 2u);
  // Each draw name maps to one DrawType, in the order given: "zplot" to ZPlot, "object_ss" to
  // ObjectSelfShadow, "edge" to Edge.
  EXPECT_EQ(a.subsets[0].draws,
            (std::vector<DrawType>{DrawType::ZPlot, DrawType::ObjectSelfShadow, DrawType::Edge}));
  // Only three diffuse components are given, and alpha is filled in as 1.
  EXPECT_EQ(a.subsets[0].material.diffuse, (Color{1, 0, 0, 1}));
  EXPECT_EQ(a.subsets[0].material.texture, "t.png");
  // An empty subset object gets the single default draw, Object.
  EXPECT_EQ(a.subsets[1].draws, std::vector<DrawType>{DrawType::Object});
  ASSERT_EQ(a.morphs.size(), 1u);
  EXPECT_EQ(a.morphs[0].value, 0.5f);
  EXPECT_EQ(scene.objects[1].order, 2);  // the position in the scene, from 1
  // A number in place of the subsets array gives that many default subsets.
  EXPECT_EQ(scene.objects[1].subsets.size(), 3u);
  const SceneObject& stage = scene.objects[2];
  EXPECT_EQ(stage.kind, ObjectKind::Accessory);
  EXPECT_EQ(stage.file, "C:\\stage.x");
  // The position lands in the translation row of the row-major 4x4 world: [1, 2, 3] puts 1 in
  // element 12 and 3 in element 14.
  EXPECT_EQ(stage.world[12], 1);
  EXPECT_EQ(stage.world[14], 3);
  EXPECT_EQ(stage.tr, 0.5f);
  // si is not given in the JSON and reads as 1.
  EXPECT_EQ(stage.si, 1);
}

TEST(SceneReaderTest, ReadsMeshShapes) {
  Scene scene = Read(R"({
    "models": [{"id": 1, "file": "a.pmd", "mesh": {"shape": "torus", "radius": 3, "tube": 0.5, "position": [1, 2, 3]}}],
    "accessories": [{"id": 2, "file": "b.x", "mesh": {"shape": "plane", "size": [20, 10]}},
                    {"id": 3, "file": "c.x", "mesh": {"shape": "box", "size": [1, 2, 3]}},
                    {"id": 4, "file": "d.x"}]
  })");
  ASSERT_EQ(scene.objects.size(), 4u);
  const Shape& torus = scene.objects[0].shape;
  EXPECT_EQ(torus.kind, ShapeKind::Torus);
  EXPECT_EQ(torus.radius, 3);
  EXPECT_EQ(torus.tube, 0.5f);
  EXPECT_EQ(torus.position, (Vec3{1, 2, 3}));
  EXPECT_EQ(scene.objects[1].shape.kind, ShapeKind::Plane);
  // A plane takes two sizes, which become x and z; y stays 0.
  EXPECT_EQ(scene.objects[1].shape.size, (Vec3{20, 0, 10}));
  EXPECT_EQ(scene.objects[2].shape.size, (Vec3{1, 2, 3}));
  // An object without a mesh has shape kind None.
  EXPECT_EQ(scene.objects[3].shape.kind, ShapeKind::None);
}

TEST(SceneReaderTest, ReadsTimelineSteps) {
  Scene scene = Read(R"({
    "window": {"drawnWindow": true},
    "models": [{"id": 1, "file": "a.pmd"}],
    "timeline": [
      {"frames": 3, "clockStepMs": 20, "editMode": false},
      {"mouse": "click", "x": 5, "y": 6, "window": "drawn"},
      {"command": "enableEffect"},
      {"openLogWindow": true},
      {"key": "Escape"},
      {"resetDevice": true, "backBuffer": [800, 600]},
      {"createAccessory": {"id": 2, "file": "b.x"}},
      {"hide": 1},
      {"delete": 2},
      {"fault": "IDirect3DDevice9::CreateRenderTarget", "nth": 2, "hr": "D3DERR_OUTOFVIDEOMEMORY"},
      {"advanceClock": 500}
    ]
  })");
  ASSERT_EQ(scene.timeline.size(), 11u);
  // Each step keeps its JSON path, the same path that error messages name.
  EXPECT_EQ(scene.timeline[1].where, "timeline[1]");
  const auto& frames = std::get<FramesStep>(scene.timeline[0].action);
  EXPECT_EQ(frames.count, 3);
  EXPECT_EQ(frames.clockStepMs, 20u);
  EXPECT_EQ(frames.editMode, false);
  const auto& mouse = std::get<MouseStep>(scene.timeline[1].action);
  // A "click" becomes two messages, WM_LBUTTONDOWN (0x201) and then WM_LBUTTONUP (0x202).
  EXPECT_EQ(mouse.messages, (std::vector<uint32_t>{0x201, 0x202}));
  EXPECT_EQ(mouse.window, MouseWindow::Drawn);
  // A command name is read as a numeric command; the test fixes the number that each name maps to.
  EXPECT_EQ(std::get<CommandStep>(scene.timeline[2].action).command, 40006);
  // An "openLogWindow" step is read as a CommandStep, not as its own kind of step.
  EXPECT_EQ(std::get<CommandStep>(scene.timeline[3].action).command, 40002);
  // "Escape" is read as the virtual key 0x1B, VK_ESCAPE.
  EXPECT_EQ(std::get<KeyStep>(scene.timeline[4].action).virtualKey, 0x1Bu);
  EXPECT_EQ(std::get<ResetDeviceStep>(scene.timeline[5].action).width, 800u);
  EXPECT_EQ(std::get<CreateStep>(scene.timeline[6].action).object.kind, ObjectKind::Accessory);
  // "hide" is read as a ShowStep with shown set to false.
  EXPECT_FALSE(std::get<ShowStep>(scene.timeline[7].action).shown);
  EXPECT_EQ(std::get<DeleteStep>(scene.timeline[8].action).id, 2);
  const auto& fault = std::get<FaultStep>(scene.timeline[9].action);
  EXPECT_EQ(fault.nth, 2);
  // The HRESULT name is read as its numeric value.
  EXPECT_EQ(static_cast<uint32_t>(fault.hr), 0x8876017Cu);
  EXPECT_EQ(std::get<ClockStep>(scene.timeline[10].action).milliseconds, 500u);
}

TEST(SceneReaderTest, HresultsAsNumbersHexOrNames) {
  struct Case {
    const char* hr;
    uint32_t expected;
  };
  // One value in four forms: a name, a hex string, a plain decimal number and "S_OK". The decimal
  // 2289435004 is 0x8876017C: 0x8876 × 65536 = 2289434624, plus 0x17C = 380.
  for (const Case& c : {Case{"\"E_FAIL\"", 0x80004005u}, Case{"\"0x8876086C\"", 0x8876086Cu},
                        Case{"2289435004", 0x8876017Cu}, Case{"\"S_OK\"", 0u}}) {
    // Read passes no host checks, and no "nth" is given, so only the hr form differs from one case
    // to the next.
    Scene scene = Read(std::string(R"({"timeline": [{"fault": "D3DXCreateEffectPool", "hr": )") +
                       c.hr + "}]}");
    EXPECT_EQ(static_cast<uint32_t>(std::get<FaultStep>(scene.timeline[0].action).hr), c.expected)
        << c.hr;
  }
}

TEST(SceneReaderTest, MistakesNameTheirPath) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Each case pairs a faulty scene with a piece of its expected message. The message names the
  // JSON path down to the array index or key at fault.
  const Case cases[] = {
      {"{", "not valid JSON"},
      {"[]", "(top level): expected an object"},
      {R"({"windw": {}})", "windw: unknown key"},
      {R"({"window": {"menuBar": 1}})", "window.menuBar: expected true or false"},
      {R"({"device": {"type": "GPU"}})", "device.type: unknown device type \"GPU\""},
      {R"({"device": {"driverVersion": "1.2.3"}})", "device.driverVersion: expected a driver version"},
      {R"({"camera": {"fov": 0}})", "camera.fov: expected degrees"},
      {R"({"models": [{"file": "a.pmd"}]})", "models[0].id: missing"},
      {R"({"models": [{"id": 1, "file": "a", "subsets": [{"draws": ["object", "zplt"]}]}]})",
       "models[0].subsets[0].draws[1]: unknown draw type \"zplt\""},
      {R"({"models": [{"id": 1, "file": "a", "world": {"position": [0, 0, 0]}}]})",
       "models[0].world: unknown key"},
      {R"({"models": [{"id": 1, "file": "a"}], "accessories": [{"id": 1, "file": "b"}]})",
       "accessories[0].id: id 1 is already used by models[0].id"},
      {R"({"accessories": [{"id": 1, "file": "b", "world": [1, 2]}]})",
       "accessories[0].world: expected an array of 16 numbers"},
      {R"({"models": [{"id": 1, "file": "a", "mesh": {"shape": "cone"}}]})",
       "models[0].mesh.shape: unknown shape \"cone\" (expected one of sphere, torus, box, plane)"},
      {R"({"models": [{"id": 1, "file": "a", "mesh": {"shape": "sphere", "radius": 0}}]})",
       "models[0].mesh.radius: expected a size greater than 0"},
      {R"({"models": [{"id": 1, "file": "a", "mesh": {"shape": "box", "size": [1, -1, 1]}}]})",
       "models[0].mesh.size: expected sizes greater than 0"},
      {R"({"models": [{"id": 1, "file": "a", "mesh": {"shape": "plane", "size": [1, 1, 1]}}]})",
       "models[0].mesh.size: expected an array of 2 numbers"},
      {R"({"accessories": [{"id": 1, "file": "a", "mesh": {"shape": "sphere", "size": [1, 1, 1]}}]})",
       "accessories[0].mesh.size: unknown key"},
      {R"({"models": [{"id": 1, "file": "a", "mesh": {"radius": 2}}]})", "models[0].mesh.shape: missing"},
      {R"({"timeline": [{}]})", "timeline[0]: a step needs one action key"},
      {R"({"timeline": [{"frames": 1, "command": 1}]})", "timeline[0]: two actions in one step"},
      {R"({"timeline": [{"frames": 1, "clockStep": 5}]})", "timeline[0].clockStep: unknown key"},
      {R"({"timeline": [{"mouse": "click", "x": 1, "y": 2, "window": "drawn"}]})",
       "timeline[0].window: the scene has no drawn window"},
      {R"({"timeline": [{"mouse": "wheel", "x": 1, "y": 2}]})", "timeline[0].mouse: unknown mouse message"},
      {R"({"timeline": [{"key": "Pause"}]})", "timeline[0].key: unknown key \"Pause\""},
      {R"({"timeline": [{"delete": 4}]})", "timeline[0]: no object with id 4"},
      {R"({"models": [{"id": 1, "file": "a"}], "timeline": [{"createModel": {"id": 1, "file": "b"}}]})",
       "timeline[0]: id 1 is already alive"},
      {R"({"timeline": [{"fault": "D3DXCreateTexture", "hr": "E_WHATEVER"}]})", "timeline[0].hr: unknown HRESULT"},
      // A misspelt method would never fire, and the scene would test nothing.
      {R"({"timeline": [{"fault": "IDirect3DDevice9::CreateRendertarget"}]})",
       "timeline[0].fault: unknown method \"IDirect3DDevice9::CreateRendertarget\""},
      {R"({"timeline": [{"fault": "D3DXCreateEffectPol"}]})", "timeline[0].fault: unknown method"},
      {R"({"timeline": [{"touchFile": "a.fx", "txt": ""}]})", "timeline[0].txt: unknown key"},
      {R"({"timeline": [{"mappingDialog": "wave"}]})", "timeline[0].mappingDialog: unknown dialog action \"wave\""},
      {R"({"timeline": [{"mappingDialog": "select", "rows": []}]})", "timeline[0].rows: select at least one row"},
      {R"({"timeline": [{"mappingDialog": "select", "rows": [-1]}]})", "timeline[0].rows[0]: a row index is not negative"},
      {R"({"timeline": [{"mappingDialog": "click", "control": "help"}]})", "timeline[0].control: unknown control"},
      {R"({"timeline": [{"mappingDialog": "menu", "item": "print"}]})", "timeline[0].item: unknown menu item"},
      {R"({"timeline": [{"mappingDialog": "answer"}]})", "timeline[0]: answer with a \"file\" or with \"cancel\""},
      {R"({"timeline": [{"mappingDialog": "answer", "file": "a", "cancel": true}]})",
       "timeline[0]: answer with a \"file\""},
      {R"({"timeline": [{"mappingDialog": "close", "by": "x"}]})", "timeline[0].by: unknown way to close"},
      {R"({"timeline": [{"mappingDialog": "open", "tab": 1}]})", "timeline[0].tab: unknown key"},
      {R"({"timeline": [{"mappingDialog": "drop", "files": []}]})", "timeline[0].files: drop at least one file"},
  };
  for (const Case& c : cases) {
    std::string error = ErrorOf(c.json);
    // A substring match: "timeline[0].fault: unknown method" also matches the longer message that
    // quotes the method name.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.json << "\n  gave: " << error;
  }
}

// The reader knows no platform: without a host's checks any method name is taken.
TEST(SceneReaderTest, FaultMethodsAreCheckedOnlyByTheHostsChecks) {
  const std::string json = R"({"timeline": [{"fault": "IDirect3DDevice9::CreateRendertarget"}]})";
  // Without checks the misspelt name is kept exactly as written.
  EXPECT_EQ(std::get<FaultStep>(Read(json).timeline[0].action).method, "IDirect3DDevice9::CreateRendertarget");
  // The same text read with the simulated host's checks is rejected.
  EXPECT_NE(ErrorOf(json).find("unknown method"), std::string::npos);
}

TEST(SceneReaderTest, FileStepsAndMappingDialogStepsRead) {
  Scene scene = Read(R"({"timeline": [
      {"touchFile": "a.fx", "text": "new"}, {"deleteFile": "b.fx"},
      {"mappingDialog": "open"}, {"mappingDialog": "tab", "tab": 2},
      {"mappingDialog": "select", "rows": [3, "Hero.pmd", {"object": "Hero.pmd", "subset": 1}], "add": true},
      {"mappingDialog": "click", "control": "apply"}, {"mappingDialog": "menu", "item": 40013},
      {"mappingDialog": "rightClick", "row": 1, "choose": "resetDefault"},
      {"mappingDialog": "key", "press": "Tab"}, {"mappingDialog": "drop", "files": ["x.fvm", "y.fx"]},
      {"mappingDialog": "answer", "file": "s.fvm", "replace": false}, {"mappingDialog": "answer", "cancel": true},
      {"mappingDialog": "close", "by": "closeBox"}, {"mappingDialog": "close"}]})");
  ASSERT_EQ(scene.timeline.size(), 14u);
  const auto& touch = std::get<TouchFileStep>(scene.timeline[0].action);
  EXPECT_EQ(touch.file, "a.fx");
  EXPECT_EQ(touch.text, "new");
  EXPECT_EQ(std::get<DeleteFileStep>(scene.timeline[1].action).file, "b.fx");
  auto dialog = [&](size_t i) { return std::get<MappingDialogStep>(scene.timeline[i].action); };
  EXPECT_EQ(dialog(2).action, DialogAction::Open);
  // A numeric tab is kept as the string "2".
  EXPECT_EQ(dialog(3).tab, "2");
  const MappingDialogStep select = dialog(4);
  ASSERT_EQ(select.rows.size(), 3u);
  // A row can be given three ways: as an index, as an object name, or as an object with a subset.
  EXPECT_EQ(select.rows[0].index, 3);
  EXPECT_EQ(select.rows[1].object, "Hero.pmd");
  EXPECT_EQ(select.rows[2].subset, 1);
  EXPECT_TRUE(select.add);
  // Control names and rightClick choices map to numbers that the test fixes.
  EXPECT_EQ(dialog(5).control, 1005);
  EXPECT_EQ(dialog(6).command, 40013);
  EXPECT_EQ(dialog(7).command, 40008);
  // "Tab" is read as the virtual key 0x09, VK_TAB.
  EXPECT_EQ(dialog(8).key, 0x09u);
  EXPECT_EQ(dialog(9).files, (std::vector<std::string>{"x.fvm", "y.fx"}));
  EXPECT_EQ(dialog(10).file, "s.fvm");
  EXPECT_FALSE(dialog(10).replace);
  // An answer with "cancel" leaves file empty, and it tests false.
  EXPECT_FALSE(dialog(11).file);
  EXPECT_EQ(dialog(12).closeBy, "closeBox");
  // A close step without "by" is read as "ok".
  EXPECT_EQ(dialog(13).closeBy, "ok");
}

TEST(SceneReaderTest, FileErrorsStartWithThePath) {
  Scene scene;
  std::string error;
  EXPECT_FALSE(ReadSceneFile("/nonexistent/scene.json", scene, error));
  // For an absolute path the message is only the path followed by "cannot be read".
  EXPECT_EQ(error, "/nonexistent/scene.json: cannot be read");
  // A relative path also says where it was looked for.
  EXPECT_FALSE(ReadSceneFile("no/such/scene.json", scene, error));
  // A relative path is resolved against the current working directory, and the full path it
  // resolved to is added in parentheses.
  EXPECT_EQ(error, "no/such/scene.json: cannot be read (looked for " +
                       (std::filesystem::current_path() / "no/such/scene.json").string() + ")");
}

TEST(SceneReaderTest, TheDemoSceneReads) {
  Scene scene;
  std::string error;
  // ReadSceneFile is given no host checks here.
  ASSERT_TRUE(ReadSceneFile(FENNIVAR_SOURCE_DIR "/examples/demo/scene.json", scene, error)) << error;
  // The scene's folder is the directory that holds the scene file.
  EXPECT_EQ(scene.folder, FENNIVAR_SOURCE_DIR "/examples/demo");
  EXPECT_EQ(scene.objects.size(), 5u);
  EXPECT_FALSE(scene.timeline.empty());
}

}  // namespace
}  // namespace simhost
