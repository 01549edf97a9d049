// The scene a simulated host plays: its window, device, camera, objects and timeline, as plain
// data read from a scene file (docs/scene-format.md). Texts are UTF-8 here; the host converts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace simhost {

using Vec3 = std::array<float, 3>;
using Color = std::array<float, 4>;
using Matrix = std::array<float, 16>;  // row by row, Direct3D layout (translation in 12..14)

constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The hook library's draw types (GetCurrentDrawType); 0 is a draw that is no object.
enum class DrawType { None = 0, Object = 1, ObjectSelfShadow = 2, Shadow = 3, Edge = 4, ZPlot = 5 };

struct Material {
  Color diffuse{1, 1, 1, 1};
  Color ambient{0.5f, 0.5f, 0.5f, 1};
  Color specular{0, 0, 0, 1};
  Color emissive{0, 0, 0, 1};
  float power = 5;
  // Image files, as the host's material names them (relative ones beside the model file), may be
  // empty. The host loads them: the texture is what GetTexture answers and what the host binds
  // to stage 0 for the subset's draws, the sphere map what GetSphereMapTexture answers.
  std::string texture;
  std::string sphere;
};

struct Subset {
  Material material;
  std::vector<DrawType> draws{DrawType::Object};
  int sphereMode = 0;  // GetSphereMapMode: 0 none, 1 multiply, 2 additive
  bool toon = false;
  bool hostEffect = true;  // IsEffectFileUsed, when the host has an effect
  Color edgeColor{0, 0, 0, 1};
  Color toonColor{1, 1, 1, 1};
};

struct Bone {
  std::string name;
  Matrix world = kIdentity;
};

struct Morph {
  std::string name;
  float value = 0;
};

enum class ObjectKind { Accessory = 0, Model = 1 };  // the kind argument of OnCreateModel

// A built-in shape for an object's mesh; None keeps the placeholder (a quad per subset).
enum class ShapeKind { None, Sphere, Torus, Box, Plane, File };

struct Mesh;
struct Shape {
  ShapeKind kind = ShapeKind::None;
  float radius = 1;            // sphere; torus: from the centre to the middle of the tube
  float tube = 0.25f;          // torus: the tube's radius
  Vec3 size{1, 1, 1};          // box; plane: x and z
  Vec3 position{0, 0, 0};      // the shape's centre in the object's space
  // File: a mesh file (OBJ, glTF, PLY, ...) on the machine running the host, scaled by `scale`
  // and moved by `position`; `fileKey` is the scene key that named it, for messages.
  std::string file;
  std::string fileKey;
  float scale = 1;
  std::shared_ptr<const Mesh> fileMesh;  // as the host's mesh reader read it
};

struct SceneObject {
  ObjectKind kind = ObjectKind::Model;
  int id = 0;
  std::string file;  // a Windows path, as the plug-in sees it
  int order = 0;
  bool shown = true;
  std::vector<Subset> subsets;
  Shape shape;                // the mesh the host draws
  std::vector<Bone> bones;    // models
  std::vector<Morph> morphs;  // models
  Matrix world = kIdentity;   // accessories: ExpGetAcsWorldMat and the world transform of draws
  float x = 0, y = 0, z = 0, rx = 0, ry = 0, rz = 0, si = 1, tr = 1;  // accessories
};

struct WindowSetup {
  int width = 640, height = 480;
  bool menuBar = true;
  bool languageCommand = true;           // the host menu holds command 260
  std::string languageLabel = "English";  // label of command 260 ("English": the host is Japanese)
  bool drawnWindow = false;               // a separate window shows the 3D view
  bool openLogWindow = true;              // WM_COMMAND 40002 right after Initialize
};

struct DeviceSetup {
  int type = 1;  // D3DDEVTYPE: 1 HAL, 2 REF, 3 SW
  std::string adapter = "winsim Software Adapter";
  uint64_t driverVersion = 0x0001000200030004ull;
  uint32_t vertexShaderVersion = 0xFFFE0300;
  uint32_t pixelShaderVersion = 0xFFFF0300;
  uint32_t maxRenderTargets = 4;
  uint32_t backBufferWidth = 640, backBufferHeight = 480;
  uint32_t multisample = 0;  // D3DMULTISAMPLE_TYPE of the back buffer and its depth buffer
  bool antialias = true;     // D3DRS_MULTISAMPLEANTIALIAS, set before every frame
};

struct Viewport {
  uint32_t x = 0, y = 0, width = 0, height = 0;  // width 0: the back buffer's size
  float minZ = 0, maxZ = 1;
};

struct Camera {
  Vec3 eye{0, 10, -45};
  Vec3 at{0, 10, 0};
  Vec3 up{0, 1, 0};
  float fovDegrees = 30;
  float nearZ = 1, farZ = 1000;
};

struct Light {
  Vec3 direction{-0.5f, -1, 0.5f};
  Color diffuse{0.6f, 0.6f, 0.6f, 1};
  Color ambient{0.6f, 0.6f, 0.6f, 1};
  Color specular{0.6f, 0.6f, 0.6f, 1};
};

// ---- the timeline ----------------------------------------------------------------------------

struct FramesStep {
  int count = 1;
  uint32_t clockStepMs = 33;           // added to the clock before each frame
  std::optional<float> time;           // animation time of the first frame (seconds)
  std::optional<float> timeStep;       // added after each frame; default: 0 editing, clock step playing
  std::optional<bool> editMode;        // stays for later frames
};

enum class MouseWindow { Main, Drawn };

struct MouseStep {
  MouseWindow window = MouseWindow::Main;
  std::vector<uint32_t> messages;  // WM_* identifiers, sent in order ("click" is down then up)
  int x = 0, y = 0;
};

struct CommandStep {
  int command = 0;
};

struct KeyStep {
  uint32_t virtualKey = 0;
};

struct ResetDeviceStep {
  std::optional<uint32_t> width, height;  // a new back buffer size, if any
};

struct CreateStep {
  SceneObject object;
};

struct DeleteStep {
  int id = 0;
};

struct FaultStep {
  std::string method;
  int nth = 1;
  int32_t hr = 0;
};

struct ClockStep {
  uint32_t milliseconds = 0;
};

struct ShowStep {
  int id = 0;
  bool shown = true;
};

struct ViewportStep {
  Viewport viewport;  // set before every later frame
};

struct CameraStep {
  Camera camera;  // the whole camera from now on (the reader fills the keys a step leaves out)
};

struct LightStep {
  Light light;  // likewise
};

struct BoneStep {
  int model = 0;      // the model's id
  std::string name;   // the first bone of this name
  Matrix world = kIdentity;
};

struct MorphStep {
  int model = 0;
  std::string name;   // the first morph of this name
  float value = 0;
};

// An accessory's world matrix and settings (ExpGetAcsWorldMat, ExpGetAcsX ... ExpGetAcsTr).
struct AccessoryStep {
  int id = 0;
  std::optional<Matrix> world;
  std::optional<float> x, y, z, rx, ry, rz, si, tr;
};

// A file an effect uses changes (its time moves on; new text when given) or goes away.
struct TouchFileStep {
  std::string file;
  std::optional<std::string> text;
};

struct DeleteFileStep {
  std::string file;
};

// A row of the mapping dialog: by index, or by the object it shows (file name), or by one of
// that object's subsets.
struct DialogRow {
  int index = -1;
  std::string object;  // UTF-8
  int subset = -1;
};

// What the user does in the effect mapping dialog.
enum class DialogAction { Open, Show, Tab, Select, Click, Menu, DoubleClick, RightClick, Key, Drop, Answer, Close };

struct MappingDialogStep {
  DialogAction action = DialogAction::Show;
  std::string tab;              // Tab: its text or index
  std::vector<DialogRow> rows;  // Select (one for DoubleClick, RightClick)
  bool add = false;             // Select: Ctrl+click every row, keeping the selection
  int control = 0;              // Click: a control id
  int command = 0;              // Menu; RightClick: the popup item chosen (0: dismissed)
  uint32_t key = 0;             // Key
  std::vector<std::string> files;    // Drop
  std::optional<std::string> file;   // Answer: the file chosen; nothing: Cancel
  bool replace = true;               // Answer: an existing file may be replaced
  std::string closeBy;               // Close: "ok", "cancel" or "closeBox"
};

using StepAction = std::variant<FramesStep, MouseStep, CommandStep, KeyStep, ResetDeviceStep,
                                CreateStep, DeleteStep, FaultStep, ClockStep, ShowStep, ViewportStep,
                                CameraStep, LightStep, BoneStep, MorphStep, AccessoryStep,
                                TouchFileStep, DeleteFileStep, MappingDialogStep>;

struct TimelineStep {
  std::string where;  // "timeline[3]", for messages
  StepAction action;
};

struct Scene {
  std::string folder;  // the scene file's folder: relative paths in it are relative to this
  WindowSetup window;
  DeviceSetup device;
  Viewport viewport;
  Camera camera;
  Light light;
  bool hostEffect = true;
  // False: the host ignores ExpSetRenderRepeatCount, draws the scene once a frame and answers 0
  // from ExpGetRenderRepeatCount (a host that reports no repetitions).
  bool repeatScene = true;
  std::vector<SceneObject> objects;  // models then accessories, created in this order
  std::vector<TimelineStep> timeline;
};

}  // namespace simhost
