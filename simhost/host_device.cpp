// The host's device, effect, geometry, camera and light.
#include "simhost/host_device.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "simhost/host_platform.h"

namespace simhost {

// The 13 names the host effect carries. The last three, the flags, are listed with their type;
// FrameDrawer sets them with SetBool under their bare names.
const char* const kHostEffectParameters[13] = {
    "matWorld", "matWorldViewProj", "matLightViewProj", "matRotate", "EgColor",
    "ToonColor", "LightDir", "SpcColor", "Place", "DifColor", "bool parthf", "bool spadd", "bool transp"};

namespace {

template <class T>
void ReleaseOnce(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

template <class Vertex>
HRESULT FillVertexBuffer(IDirect3DDevice9* device, const std::vector<Vertex>& vertices, DWORD fvf,
                         IDirect3DVertexBuffer9** buffer) {
  UINT size = static_cast<UINT>(vertices.size() * sizeof(Vertex));
  HRESULT hr = device->CreateVertexBuffer(size, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, buffer, nullptr);
  if (FAILED(hr)) return hr;
  void* data = nullptr;
  hr = (*buffer)->Lock(0, size, &data, 0);
  // On a failed lock the new buffer is released and *buffer set to null, so the caller never keeps
  // a half-made buffer.
  if (FAILED(hr)) {
    ReleaseOnce(*buffer);
    return hr;
  }
  std::memcpy(data, vertices.data(), size);
  (*buffer)->Unlock();
  return S_OK;
}

D3DXVECTOR3 ToVector(const Vec3& v) { return D3DXVECTOR3(v[0], v[1], v[2]); }

D3DCOLORVALUE ToColor(const Color& c) { return D3DCOLORVALUE{c[0], c[1], c[2], c[3]}; }

}  // namespace

bool HostDevice::Create(const Scene& scene, HWND window, std::string& error) {
  // Create starts by releasing everything, so calling it again does not leak. Every failure below
  // calls Release, leaving all members null.
  Release();
  ConfigureAdapter(scene.device);

  d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d_) {
    error = "Direct3DCreate9 failed";
    return false;
  }
  presentation_ = D3DPRESENT_PARAMETERS{};
  presentation_.BackBufferWidth = scene.device.backBufferWidth;
  presentation_.BackBufferHeight = scene.device.backBufferHeight;
  presentation_.BackBufferFormat = D3DFMT_X8R8G8B8;
  presentation_.BackBufferCount = 1;
  presentation_.SwapEffect = D3DSWAPEFFECT_DISCARD;
  presentation_.hDeviceWindow = window;
  presentation_.Windowed = TRUE;
  presentation_.EnableAutoDepthStencil = TRUE;
  presentation_.AutoDepthStencilFormat = D3DFMT_D24S8;
  presentation_.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(scene.device.multisample);
  HRESULT hr = d3d_->CreateDevice(D3DADAPTER_DEFAULT, static_cast<D3DDEVTYPE>(scene.device.type),
                                  window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &presentation_,
                                  &device_);
  if (FAILED(hr)) {
    char text[64];
    // The failing HRESULT is shown as 8 hex digits.
    std::snprintf(text, sizeof text, "CreateDevice failed: 0x%08X", static_cast<unsigned>(hr));
    error = text;
    Release();
    return false;
  }

  // The host effect is made only when the scene asks for it. Otherwise effect_ stays null, and no
  // draw is marked as using an effect.
  if (scene.hostEffect) {
    hr = CreateHostEffect(device_, &effect_);
    if (FAILED(hr)) {
      error = "cannot create the host's effect";
      Release();
      return false;
    }
  }

  // The background covers the back buffer; the overlay is the host's axis cross in the middle.
  const float w = static_cast<float>(scene.device.backBufferWidth);
  const float h = static_cast<float>(scene.device.backBufferHeight);
  const D3DCOLOR sky = D3DCOLOR_XRGB(0x40, 0x50, 0x60), ground = D3DCOLOR_XRGB(0x30, 0x30, 0x30);
  // Two triangles with sky above and ground below, so the colour is blended down the screen. Their
  // z is 1, and rhw is 1 for pre-transformed vertices.
  std::vector<ScreenVertex> background = {
      {0, 0, 1, 1, sky}, {w, 0, 1, 1, sky}, {0, h, 1, 1, ground},
      {w, 0, 1, 1, sky}, {w, h, 1, 1, ground}, {0, h, 1, 1, ground}};
  const D3DCOLOR axis = D3DCOLOR_XRGB(0xFF, 0xFF, 0xFF);
  // Two 16-pixel lines crossing at the centre. At 640x480 they run from (312,240) to (328,240) and
  // from (320,232) to (320,248).
  std::vector<ScreenVertex> overlay = {{w / 2 - 8, h / 2, 0, 1, axis}, {w / 2 + 8, h / 2, 0, 1, axis},
                                       {w / 2, h / 2 - 8, 0, 1, axis}, {w / 2, h / 2 + 8, 0, 1, axis}};
  if (FAILED(FillVertexBuffer(device_, background, kScreenFvf, &background_)) ||
      FAILED(FillVertexBuffer(device_, overlay, kScreenFvf, &overlay_))) {
    error = "cannot create the host's screen geometry";
    Release();
    return false;
  }
  // Viewport and antialias settings are stored only once the device and its geometry exist.
  sceneViewport_ = scene.viewport;
  antialias_ = scene.device.antialias;
  return true;
}

void HostDevice::Release() {
  ReleaseOnce(effect_);
  ReleaseOnce(background_);
  ReleaseOnce(overlay_);
  ReleaseOnce(device_);
  ReleaseOnce(d3d_);
}

bool HostDevice::CreateMesh(HostObject& object) {
  const Mesh mesh = BuildMesh(object.scene.shape, object.scene.subsets.size());
  // Ranges are stored before any buffer is made. If a later step fails, the object keeps its
  // ranges and whatever buffers were already created.
  object.subsetRanges = mesh.subsets;
  if (FAILED(FillVertexBuffer(device_, mesh.vertices, kMeshFvf, &object.vertices))) return false;
  UINT size = static_cast<UINT>(mesh.indices.size() * sizeof(uint16_t));
  if (FAILED(device_->CreateIndexBuffer(size, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                        &object.indices, nullptr))) {
    return false;
  }
  void* data = nullptr;
  if (FAILED(object.indices->Lock(0, size, &data, 0))) return false;
  std::memcpy(data, mesh.indices.data(), size);
  object.indices->Unlock();
  return true;
}

void HostDevice::SetCameraAndLight(const Scene& scene, HostState& host) {
  viewport_.X = sceneViewport_.x;
  viewport_.Y = sceneViewport_.y;
  // A zero width or height in the scene means the full back buffer. Width 0 with a 1280-wide back
  // buffer gives 1280, and the aspect ratio uses these values.
  viewport_.Width = sceneViewport_.width ? sceneViewport_.width : presentation_.BackBufferWidth;
  viewport_.Height = sceneViewport_.height ? sceneViewport_.height : presentation_.BackBufferHeight;
  viewport_.MinZ = sceneViewport_.minZ;
  viewport_.MaxZ = sceneViewport_.maxZ;
  device_->SetViewport(&viewport_);
  device_->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, antialias_ ? TRUE : FALSE);

  const Camera& camera = scene.camera;
  D3DXVECTOR3 eye = ToVector(camera.eye), at = ToVector(camera.at), up = ToVector(camera.up);
  D3DXMatrixLookAtLH(&view_, &eye, &at, &up);
  float aspect = static_cast<float>(viewport_.Width) / static_cast<float>(viewport_.Height);
  D3DXMatrixPerspectiveFovLH(&projection_, D3DXToRadian(camera.fovDegrees), aspect, camera.nearZ,
                             camera.farZ);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  device_->SetTransform(D3DTS_WORLD, &identity);
  device_->SetTransform(D3DTS_VIEW, &view_);
  device_->SetTransform(D3DTS_PROJECTION, &projection_);

  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = ToColor(scene.light.diffuse);
  light.Ambient = ToColor(scene.light.ambient);
  light.Specular = ToColor(scene.light.specular);
  D3DXVECTOR3 direction = ToVector(scene.light.direction);
  // The light direction is normalised before it is used both for the device light and for placing
  // the shadow camera.
  D3DXVec3Normalize(&direction, &direction);
  light.Direction = direction;
  device_->SetLight(0, &light);
  device_->LightEnable(0, TRUE);

  // The self-shadow map looks along the light at the camera's target.
  constexpr float kDistance = 100;
  // The shadow camera sits 100 units back along the light from the camera's target.
  D3DXVECTOR3 lightEye = at - direction * kDistance;
  D3DXVECTOR3 lightUp(0, 1, 0);
  // LookAt breaks down when the up vector runs parallel to the view direction, so a nearly
  // vertical light uses +Z as up instead.
  if (std::fabs(direction.y) > 0.99f) lightUp = D3DXVECTOR3(0, 0, 1);
  D3DXMatrixLookAtLH(&host.lightView, &lightEye, &at, &lightUp);
  // A 100x100 orthographic box from depth 1 to 200, with the target at depth 100 in its middle.
  D3DXMatrixOrthoLH(&host.lightProjection, kDistance, kDistance, 1, 2 * kDistance);
  D3DXMatrixMultiply(&host.lightViewProjection, &host.lightView, &host.lightProjection);
}

// The new sizes replace the stored ones before the reset. A scene viewport with zero size follows
// them in the next SetCameraAndLight.
HRESULT HostDevice::Reset(std::optional<uint32_t> width, std::optional<uint32_t> height) {
  if (width) presentation_.BackBufferWidth = *width;
  if (height) presentation_.BackBufferHeight = *height;
  if (effect_) effect_->OnLostDevice();
  HRESULT hr = device_->Reset(&presentation_);
  // OnResetDevice runs only after a successful reset; after a failure the effect stays in its lost
  // state.
  if (SUCCEEDED(hr) && effect_) effect_->OnResetDevice();
  return hr;
}

}  // namespace simhost
