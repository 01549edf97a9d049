// The host's state as its exported functions and the hook library's queries report it: the
// lists of models and accessories, the draw in progress, the frame's time and repetitions.
// There is one host per process, as with the real program; its functions answer from HostNow().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "simhost/platform.h"

#include "simhost/call_record.h"
#include "simhost/mesh_shapes.h"
#include "simhost/scene.h"

namespace simhost {

// One object in the host's lists. Texts are ANSI (code page 932), as the plug-in reads them.
struct HostObject {
  SceneObject scene;  // as created; order and shown change with the timeline
  std::string file;   // ANSI Windows path given to OnCreateModel
  std::vector<std::string> boneNames, morphNames;
  std::vector<std::string> textureNames;  // the materials buffer points into these
  ID3DXBuffer* materials = nullptr;       // one D3DXMATERIAL per subset
  // Per subset, the material's texture and sphere map as the host loaded them (null for none).
  std::vector<IDirect3DTexture9*> textures, sphereMaps;
  IDirect3DVertexBuffer9* vertices = nullptr;  // the object's mesh
  IDirect3DIndexBuffer9* indices = nullptr;    // 16-bit, a triangle list
  std::vector<SubsetRange> subsetRanges;       // what each subset's draw takes of the mesh

  HostObject() = default;
  HostObject(const HostObject&) = delete;
  HostObject& operator=(const HostObject&) = delete;
  ~HostObject();
};

// The draw the hook library is reporting (GetCurrentDrawType and the other queries).
struct CurrentDraw {
  DrawType type = DrawType::None;
  int modelId = 0;
  int subset = 0;
  bool effectUsed = false;
  int sphereMode = 0;
  bool toon = false;
  IDirect3DTexture9* texture = nullptr;    // GetTexture
  IDirect3DTexture9* sphereMap = nullptr;  // GetSphereMapTexture
};

struct HostState {
  std::vector<std::unique_ptr<HostObject>> models, accessories;  // host order: creation order
  CurrentDraw draw;
  int repeatRequested = 0;  // ExpSetRenderRepeatCount of this frame, 0 when none
  int repeatRemaining = 0;  // ExpGetRenderRepeatCount
  bool repeatScene = true;  // false: requests are ignored, the scene is drawn once and 0 reported
  float frameTime = 0;
  bool editMode = true;
  HWND mainWindow = nullptr;
  HWND drawnWindow = nullptr;  // null: the scene is shown in the main window
  ID3DXEffect* effect = nullptr;
  D3DXMATRIX lightView{}, lightProjection{}, lightViewProjection{};
  CallRecord calls;

  HostObject* Find(int id);
  // What the host answers from now on for a model's first bone or morph of the step's name, and
  // for an accessory's world and settings; an object not in the lists is passed over.
  void SetBone(const BoneStep& step);
  void SetMorph(const MorphStep& step);
  void SetAccessory(const AccessoryStep& step);
  // Removes the object from its list (indices of later objects move down); null if unknown.
  std::unique_ptr<HostObject> Remove(int id);
};

// The host the exported functions answer for.
HostState& HostNow();
// Forgets every object and value (the call record keeps its enabled flag, loses its entries).
void ResetHost();

}  // namespace simhost
