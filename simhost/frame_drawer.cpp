// The host's frame: what it sets on the device and which callbacks it makes, in order.
#include "simhost/frame_drawer.h"

#include <algorithm>
#include <cstdlib>

namespace simhost {

namespace {

// Copies the 16 floats row by row: index i goes to row i / 4, column i % 4. So entries 12 to 14
// fill row 3 (for example, i = 13 becomes _42), where D3DX keeps the translation.
D3DXMATRIX ToD3DX(const Matrix& m) {
  D3DXMATRIX out;
  for (int i = 0; i < 16; ++i) out.m[i / 4][i % 4] = m[i];
  return out;
}

D3DCOLORVALUE ToColor(const Color& c) { return D3DCOLORVALUE{c[0], c[1], c[2], c[3]}; }

D3DXVECTOR4 ToVector4(const Color& c) { return D3DXVECTOR4(c[0], c[1], c[2], c[3]); }

// True when the subset's draw list names the type at least once. DrawScene's second pass walks the
// list itself, so a type listed twice is drawn twice there.
bool Has(const Subset& subset, DrawType type) {
  return std::find(subset.draws.begin(), subset.draws.end(), type) != subset.draws.end();
}

}  // namespace

// SetCameraAndLight runs before Clear so that the scene's viewport is in place; Clear with no
// rectangles clears just that viewport.
int FrameDrawer::Draw() {
  IDirect3DDevice9* device = device_.Get();
  device_.SetCameraAndLight(scene_, host_);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
  device->BeginScene();

  // The draw state and repeat counters are reset before OnBeginScene, so the only request counted
  // is one the plug-in makes there, and nothing is carried over from an earlier frame.
  host_.draw = CurrentDraw{};
  host_.repeatRequested = 0;
  host_.repeatRemaining = 0;
  plugin_.OnBeginScene(device);

  // The plug-in asks for repetitions in OnBeginScene; each one draws the whole scene again. A
  // host that does not repeat draws it once and reports no repetition left.
  const bool repeat = host_.repeatScene && host_.repeatRequested > 0;
  // For example, with repeatScene set and 3 requested, the scene is drawn 3 times, with
  // repeatRemaining 2, 1, 0. With repeatScene off, any request is ignored: one pass, remaining 0.
  const int repetitions = repeat ? host_.repeatRequested : 1;
  for (int r = 0; r < repetitions; ++r) {
    host_.repeatRemaining = repeat ? repetitions - 1 - r : 0;
    DrawScene();
  }
  // Cleared before the overlay and OnEndScene, so those see no repetition left.
  host_.repeatRemaining = 0;
  // The overlay is drawn once, after all repetitions: 2 primitives of a line list, using its 4
  // vertices.
  DrawScreen(device_.Overlay(), D3DPT_LINELIST, 2);

  plugin_.OnEndScene(device);
  device->EndScene();
  // Runs after EndScene, so whatever OnEndScene drew is already in the back buffer when pictures
  // are taken.
  if (beforePresent_) beforePresent_();
  device->Present(nullptr, nullptr, nullptr, nullptr);
  // The request is cleared after Present, so a frame never inherits the previous frame's
  // repetition count.
  host_.repeatRequested = 0;
  return repetitions;
}

// Gathers models, then accessories, skipping hidden ones. The stable sort on |order| keeps that
// gathering order among ties. For example, model A with order 2, model B with -1 and accessory C
// with 1 give B, C, A.
std::vector<HostObject*> FrameDrawer::DrawingOrder() const {
  std::vector<HostObject*> order;
  for (auto* list : {&host_.models, &host_.accessories}) {
    for (auto& object : *list) {
      if (object->scene.shown) order.push_back(object.get());
    }
  }
  std::stable_sort(order.begin(), order.end(), [](const HostObject* a, const HostObject* b) {
    return std::abs(a->scene.order) < std::abs(b->scene.order);
  });
  return order;
}

void FrameDrawer::DrawScene() {
  // The background is drawn at the start of every repetition: 2 triangles that cover the back
  // buffer.
  DrawScreen(device_.Background(), D3DPT_TRIANGLELIST, 2);
  const std::vector<HostObject*> order = DrawingOrder();
  // The self-shadow map is drawn first, for every object, before anything reads it.
  for (HostObject* object : order) {
    for (size_t s = 0; s < object->scene.subsets.size(); ++s) {
      if (Has(object->scene.subsets[s], DrawType::ZPlot)) {
        DrawSubset(*object, static_cast<int>(s), DrawType::ZPlot);
      }
    }
  }
  // The second pass follows each subset's own list order and skips ZPlot, which the first pass has
  // already drawn for every object.
  for (HostObject* object : order) {
    for (size_t s = 0; s < object->scene.subsets.size(); ++s) {
      for (DrawType type : object->scene.subsets[s].draws) {
        if (type != DrawType::ZPlot) DrawSubset(*object, static_cast<int>(s), type);
      }
    }
  }
}

// Screen geometry uses pre-transformed vertices (kScreenFvf), so no world transform is set. The
// draw state is reset, so hook queries made during this callback report CurrentDraw's defaults.
void FrameDrawer::DrawScreen(IDirect3DVertexBuffer9* vertices, D3DPRIMITIVETYPE type,
                             UINT primitives) {
  IDirect3DDevice9* device = device_.Get();
  host_.draw = CurrentDraw{};
  device->SetFVF(kScreenFvf);
  device->SetStreamSource(0, vertices, 0, sizeof(ScreenVertex));
  plugin_.OnDrawPrimitive(device, type, 0, primitives);
}

void FrameDrawer::DrawSubset(HostObject& object, int subset, DrawType type) {
  // Subsets without a built range are skipped entirely: no plug-in callback and no change to the
  // draw state.
  if (static_cast<size_t>(subset) >= object.subsetRanges.size()) return;  // no mesh was made
  IDirect3DDevice9* device = device_.Get();
  const Subset& settings = object.scene.subsets[subset];
  ID3DXEffect* effect = device_.Effect();
  // The draw state is filled before any device call, so hook functions the plug-in calls from
  // OnDrawIndexedPrimitive describe this subset. The effect counts as used only when the host has
  // one and the subset asks for it. The texture and sphere map are null when the object's arrays
  // are shorter than the subset index.
  host_.draw.type = type;
  host_.draw.modelId = object.scene.id;
  host_.draw.subset = subset;
  host_.draw.effectUsed = effect && settings.hostEffect;
  host_.draw.sphereMode = settings.sphereMode;
  host_.draw.toon = settings.toon;
  host_.draw.texture = static_cast<size_t>(subset) < object.textures.size() ? object.textures[subset] : nullptr;
  host_.draw.sphereMap = static_cast<size_t>(subset) < object.sphereMaps.size() ? object.sphereMaps[subset] : nullptr;

  // Accessories are placed by their own world matrix; models are always drawn with the identity.
  const D3DXMATRIX world =
      ToD3DX(object.scene.kind == ObjectKind::Accessory ? object.scene.world : kIdentity);
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetFVF(kMeshFvf);
  device->SetStreamSource(0, object.vertices, 0, sizeof(MeshVertex));
  device->SetIndices(object.indices);
  D3DMATERIAL9 material{};
  material.Diffuse = ToColor(settings.material.diffuse);
  material.Ambient = ToColor(settings.material.ambient);
  material.Specular = ToColor(settings.material.specular);
  material.Emissive = ToColor(settings.material.emissive);
  material.Power = settings.material.power;
  device->SetMaterial(&material);
  device->SetTexture(0, host_.draw.texture);

  UINT passes = 0;
  // Parameters are set before Begin, so pass 0 sees this subset's values.
  if (host_.draw.effectUsed) {
    SetHostEffectParameters(object, settings, type, world);
    effect->Begin(&passes, 0);
    effect->BeginPass(0);
  }
  const SubsetRange& range = object.subsetRanges[static_cast<size_t>(subset)];
  // The draw goes through the plug-in's hook with the subset's vertex and index range. For a
  // triangle list, range.triangles is the primitive count.
  plugin_.OnDrawIndexedPrimitive(device, D3DPT_TRIANGLELIST, 0, range.firstVertex, range.vertexCount,
                                 range.firstIndex, range.triangles);
  if (host_.draw.effectUsed) {
    effect->EndPass();
    effect->End();
  }
  // Cleared afterwards, so queries made between draws see no current subset.
  host_.draw = CurrentDraw{};
  // The next draw starts from the frame's world transform, as the host leaves it.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  device->SetTransform(D3DTS_WORLD, &identity);
}

void FrameDrawer::SetHostEffectParameters(const HostObject& object, const Subset& subset,
                                          DrawType type, const D3DXMATRIX& world) {
  ID3DXEffect* effect = device_.Effect();
  // D3DX multiplies row vectors, so world comes first, then view, then projection. The light
  // matrix is the one SetCameraAndLight computed for this frame.
  D3DXMATRIX worldViewProjection = world * device_.View() * device_.Projection();
  D3DXMATRIX lightWorldViewProjection = world * host_.lightViewProjection;
  D3DXMATRIX rotation = world;
  // Zeroing the translation row leaves only world's rotation and scale. An accessory at (5, 0, 3)
  // gets matRotate with _41, _42 and _43 all 0.
  rotation._41 = rotation._42 = rotation._43 = 0;
  const Material& material = subset.material;
  // w = 0 marks a direction, while Place uses w = 1 for a point. Place always comes from the
  // object's own world matrix, even for models, which are drawn with the identity.
  D3DXVECTOR4 lightDirection(scene_.light.direction[0], scene_.light.direction[1],
                             scene_.light.direction[2], 0);
  D3DXVECTOR4 place(object.scene.world[12], object.scene.world[13], object.scene.world[14], 1);
  effect->SetMatrix("matWorld", &world);
  effect->SetMatrix("matWorldViewProj", &worldViewProjection);
  effect->SetMatrix("matLightViewProj", &lightWorldViewProjection);
  effect->SetMatrix("matRotate", &rotation);
  D3DXVECTOR4 edge = ToVector4(subset.edgeColor), toon = ToVector4(subset.toonColor);
  D3DXVECTOR4 specular = ToVector4(material.specular), diffuse = ToVector4(material.diffuse);
  effect->SetVector("EgColor", &edge);
  effect->SetVector("ToonColor", &toon);
  effect->SetVector("LightDir", &lightDirection);
  effect->SetVector("SpcColor", &specular);
  effect->SetVector("Place", &place);
  effect->SetVector("DifColor", &diffuse);
  // The flags are bools in the host's effect.
  effect->SetBool("parthf", type == DrawType::ObjectSelfShadow);
  effect->SetBool("spadd", subset.sphereMode == 2);
  effect->SetBool("transp", material.diffuse[3] < 1.0f);
}

}  // namespace simhost
