// The host's Direct3D side: the device created from the scene's caps, the host's own effect,
// the geometry it draws (background, overlay, one mesh per object) and the per-frame camera
// and light it sets before OnBeginScene.
#pragma once

#include <optional>
#include <string>

#include "simhost/platform.h"

#include "simhost/host_state.h"
#include "simhost/mesh_shapes.h"
#include "simhost/scene.h"

namespace simhost {

// The names the plug-in looks up in the host's effect, in its order.
extern const char* const kHostEffectParameters[13];

// Vertex formats of the host's draws.
struct ScreenVertex {  // background and overlay: pre-transformed
  float x, y, z, rhw;
  D3DCOLOR color;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr DWORD kMeshFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

class HostDevice {
 public:
  HostDevice() = default;
  HostDevice(const HostDevice&) = delete;
  HostDevice& operator=(const HostDevice&) = delete;
  ~HostDevice() { Release(); }

  // SetDeviceConfig from the scene, Direct3DCreate9, CreateDevice, the host effect (unless the
  // scene has none) and the screen geometry.
  bool Create(const Scene& scene, HWND window, std::string& error);
  // Releases everything the host holds; the plug-in's objects are its own business.
  void Release();

  IDirect3DDevice9* Get() const { return device_; }
  ID3DXEffect* Effect() const { return effect_; }
  IDirect3DVertexBuffer9* Background() const { return background_; }
  IDirect3DVertexBuffer9* Overlay() const { return overlay_; }
  const D3DVIEWPORT9& Viewport() const { return viewport_; }
  const D3DXMATRIX& View() const { return view_; }
  const D3DXMATRIX& Projection() const { return projection_; }

  // The object's mesh (its shape, or a quad per subset) in the managed pool, and each subset's
  // range of it.
  bool CreateMesh(HostObject& object);
  // Viewport, world (identity), view and projection transforms and light 0 on the device; the
  // light's matrices into `host` for GetLightViewProjMatrix.
  void SetCameraAndLight(const Scene& scene, HostState& host);
  // The device's Reset with the scene's presentation, optionally with a new back buffer size.
  // The host's effect is told about the loss and the reset around it.
  HRESULT Reset(std::optional<uint32_t> width, std::optional<uint32_t> height);
  // The viewport SetCameraAndLight sets from the next frame on.
  void SetSceneViewport(const simhost::Viewport& viewport) { sceneViewport_ = viewport; }

 private:
  D3DPRESENT_PARAMETERS presentation_{};
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  ID3DXEffect* effect_ = nullptr;
  IDirect3DVertexBuffer9* background_ = nullptr;
  IDirect3DVertexBuffer9* overlay_ = nullptr;
  simhost::Viewport sceneViewport_;
  bool antialias_ = true;
  D3DVIEWPORT9 viewport_{};
  D3DXMATRIX view_{}, projection_{};
};

}  // namespace simhost
