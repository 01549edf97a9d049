// Everything a device remembers between calls that a state block can capture, the mask that says
// which parts a state block holds, and the copy between them.
#pragma once

#include <bitset>
#include <map>
#include <set>

#include "d3d9/binding.h"
#include "winsim/d3d9.h"

namespace winsim::d3d9 {

constexpr int kRenderStates = 256;
constexpr int kSamplers = 21;  // 0-15, then D3DDMAPSAMPLER and the four vertex texture samplers
constexpr int kSamplerStates = 14;
constexpr int kStages = 8;
constexpr int kStageStates = 33;
constexpr int kTransforms = 266;  // view, projection, texture 0-7, world 0-255
constexpr int kStreams = 16;
constexpr int kClipPlanes = 6;
constexpr int kVertexConstantsF = 256;
constexpr int kPixelConstantsF = 224;
constexpr int kConstantsIB = 16;

// -1 for values outside the ranges Direct3D accepts.
int SamplerSlot(DWORD sampler);
int TransformSlot(D3DTRANSFORMSTATETYPE state);

struct LightSlot {
  D3DLIGHT9 light{};
  bool enabled = false;
};

struct StreamSlot {
  Binding<IDirect3DVertexBuffer9> buffer;
  UINT offset = 0;
  UINT stride = 0;
  UINT frequency = 1;
};

struct DeviceState {
  DWORD renderStates[kRenderStates];
  DWORD samplerStates[kSamplers][kSamplerStates];
  DWORD stageStates[kStages][kStageStates];
  Binding<IDirect3DBaseTexture9> textures[kSamplers];
  D3DMATRIX transforms[kTransforms];
  std::map<DWORD, LightSlot> lights;
  D3DMATERIAL9 material{};
  D3DVIEWPORT9 viewport{};
  RECT scissor{};
  float clipPlanes[kClipPlanes][4]{};
  Binding<IDirect3DVertexDeclaration9> declaration;
  DWORD fvf = 0;
  Binding<IDirect3DVertexShader9> vertexShader;
  Binding<IDirect3DPixelShader9> pixelShader;
  float vertexConstantsF[kVertexConstantsF][4]{};
  int vertexConstantsI[kConstantsIB][4]{};
  BOOL vertexConstantsB[kConstantsIB]{};
  float pixelConstantsF[kPixelConstantsF][4]{};
  int pixelConstantsI[kConstantsIB][4]{};
  BOOL pixelConstantsB[kConstantsIB]{};
  StreamSlot streams[kStreams];
  Binding<IDirect3DIndexBuffer9> indices;
  float nPatchSegments = 0.0f;

  // The documented defaults of a new device; `depthBuffer` says whether it has an automatic one.
  void SetDefaults(bool depthBuffer);
  // Drops every binding (textures, buffers, declaration, shaders).
  void ReleaseBindings();
};

struct StateMask {
  std::bitset<kRenderStates> renderStates;
  std::bitset<kSamplerStates> samplerStates[kSamplers];
  std::bitset<kStageStates> stageStates[kStages];
  std::bitset<kSamplers> textures;
  std::bitset<kTransforms> transforms;
  bool allLights = false;
  std::set<DWORD> lights;  // recorded blocks name the lights that were set
  bool material = false;
  bool viewport = false;
  bool scissor = false;
  std::bitset<kClipPlanes> clipPlanes;
  bool declaration = false;  // with the FVF
  bool vertexShader = false;
  bool pixelShader = false;
  std::bitset<kVertexConstantsF> vertexConstantsF;
  std::bitset<kConstantsIB> vertexConstantsI, vertexConstantsB;
  std::bitset<kPixelConstantsF> pixelConstantsF;
  std::bitset<kConstantsIB> pixelConstantsI, pixelConstantsB;
  std::bitset<kStreams> streams;
  bool indices = false;
  bool nPatchMode = false;

  // The parts D3DSBT_ALL, D3DSBT_PIXELSTATE and D3DSBT_VERTEXSTATE blocks hold.
  static StateMask ForType(D3DSTATEBLOCKTYPE type);
};

// Copies the parts named by `mask` from one state to another.
void CopyState(const DeviceState& from, DeviceState& to, const StateMask& mask);

}  // namespace winsim::d3d9
