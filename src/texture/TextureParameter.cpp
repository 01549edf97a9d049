// ParseTextureParameter: the annotations of a texture-like parameter in the order they are read
// (resource type, size, levels, format, source file or texture shader, offscreen declaration),
// then its resources and its entry; and the recreation of its targets.
#include "texture/TextureParameter.h"

#include <memory>
#include <string>

#include "effect/Annotation.h"
#include "effect/AsciiCase.h"
#include "effect/ResourcePath.h"
#include "effect/SemanticId.h"
#include "texture/OffScreenDeclaration.h"
#include "texture/TextureFormat.h"
#include "texture/TextureResources.h"

namespace {

// The three kinds that become render targets. They default to one mip level, and
// ReleaseTextureParameter and RestoreTextureParameter act only on them.
bool IsTarget(int kind) {
  return kind == SemanticId::RenderColorTarget || kind == SemanticId::RenderDepthStencilTarget ||
         kind == SemanticId::OffScreenRenderTarget;
}

// Builds the message added to e.messages when an annotation is present but its value cannot be
// read.
std::string FailedToGet(const char* annotation, const std::string& name) {
  return "Error: failed to get '" + std::string(annotation) + "' (parameter: '" + name + "')\n";
}

// ResourceType may narrow an undimensioned texture, never change a dimensioned one.
int ReadResourceType(EffectData& e, D3DXHANDLE handle, const std::string& name, TextureData& t) {
  // A missing ResourceType returns 0 and leaves t.type untouched. Only ASCII letters are
  // upper-cased, so "cube", "Cube" and "CUBE" all match.
  std::string value;
  if (GetStringAnnotation("ResourceType", e, handle, AnnotationRequirement::Optional, value) == nullptr) return 0;
  std::string upper = value;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  D3DXPARAMETER_TYPE derived;
  if (upper == "2D") {
    derived = D3DXPT_TEXTURE2D;
  } else if (upper == "3D") {
    derived = D3DXPT_TEXTURE3D;
  } else if (upper == "CUBE") {
    derived = D3DXPT_TEXTURECUBE;
  } else {
    e.messages += "Error: value of annotation 'ResourceType' is invalid: " + upper + "  (parameter: " + name + ")\n";
    return 1;
  }
  // D3DXPT_TEXTURE is the undimensioned type. A plain `texture` with ResourceType "3D" becomes
  // TEXTURE3D, while a `texture2D` with "CUBE" is rejected.
  if (t.type != D3DXPT_TEXTURE && t.type != derived) {
    e.messages += "Error: annotation 'ResourceType' conflicts with type of parameter.  (parameter: " + name + ")\n";
    return 1;
  }
  t.type = derived;
  return 0;
}

// ViewportRatio, Dimensions, or Width/Height/Depth: one group at most.
int ReadSize(EffectData& e, D3DXHANDLE handle, const std::string& name, TextureData& t) {
  ID3DXEffect* effect = e.effect.Get();
  D3DXHANDLE ratio = FindAnnotation(effect, handle, "ViewportRatio");
  D3DXHANDLE dimensions = FindAnnotation(effect, handle, "Dimensions");
  D3DXHANDLE sizes[3] = {FindAnnotation(effect, handle, "Width"), FindAnnotation(effect, handle, "Height"),
                         FindAnnotation(effect, handle, "Depth")};
  // Width, Height and Depth count as one group between them. Width plus Height gives 1 group,
  // which is allowed; Width plus Dimensions gives 2, which is an error.
  const int groups = (ratio ? 1 : 0) + (dimensions ? 1 : 0) + (sizes[0] || sizes[1] || sizes[2] ? 1 : 0);
  if (groups > 1) {
    e.messages += "Error: annotations 'ViewportRatio', 'Dimensions' and ('Width','Height','Depth') are mutually "
                  "exclusive.  (parameter: '" + name + "')\n";
    return 1;
  }

  if (ratio) {
    t.viewportRelative = true;
    // Both ratios are seeded with the record's current values before GetFloatArray asks for two
    // floats.
    float ratios[2] = {t.ratioX, t.ratioY};
    if (const HRESULT hr = effect->GetFloatArray(ratio, ratios, 2); FAILED(hr)) {
      e.messages += FailedToGet("ViewportRatio", name);
      return hr;
    }
    t.ratioX = ratios[0];
    t.ratioY = ratios[1];
    return 0;
  }

  int* targets[3] = {&t.width, &t.height, &t.depth};
  if (dimensions) {
    D3DXPARAMETER_DESC desc{};
    effect->GetParameterDesc(dimensions, &desc);
    // Only 1 to 3 columns are accepted. An int2 Dimensions of (512, 256) writes width 512 and
    // height 256 and leaves depth as it was.
    if (desc.Columns < 1 || desc.Columns > 3) {
      e.messages += FailedToGet("Dimensions", name);
      return 1;
    }
    INT values[3] = {-1, -1, -1};
    if (const HRESULT hr = effect->GetIntArray(dimensions, values, desc.Columns); FAILED(hr)) {
      e.messages += FailedToGet("Dimensions", name);
      return hr;
    }
    // Any negative value is normalised to -1, the "no size" marker that Size() later turns into
    // D3DX_DEFAULT.
    for (UINT i = 0; i < desc.Columns; ++i) *targets[i] = values[i] < 0 ? -1 : values[i];
    return 0;
  }

  static const char* const kNames[3] = {"Width", "Height", "Depth"};
  // Each of Width, Height and Depth is read on its own; one that is absent keeps its previous
  // value, normally -1.
  for (int i = 0; i < 3; ++i) {
    if (!sizes[i]) continue;
    INT value = 0;
    if (const HRESULT hr = effect->GetInt(sizes[i], &value); FAILED(hr)) {
      e.messages += FailedToGet(kNames[i], name);
      return hr;
    }
    *targets[i] = value < 0 ? -1 : value;
  }
  return 0;
}

int ReadLevels(EffectData& e, D3DXHANDLE handle, const std::string& name, int kind, TextureData& t) {
  ID3DXEffect* effect = e.effect.Get();
  // When both annotations exist, Miplevels is used and Levels is ignored. The error message names
  // Miplevels either way.
  D3DXHANDLE levels = FindAnnotation(effect, handle, "Miplevels");
  if (!levels) levels = FindAnnotation(effect, handle, "Levels");
  if (!levels) {
    // With no annotation, a target gets a single level. Any other kind gets -1, which Size() turns
    // into D3DX_DEFAULT.
    t.levels = IsTarget(kind) ? 1 : -1;
    return 0;
  }
  INT value = 0;
  if (const HRESULT hr = effect->GetInt(levels, &value); FAILED(hr)) {
    e.messages += FailedToGet("Miplevels", name);
    return hr;
  }
  t.levels = value < 0 ? -1 : value;
  return 0;
}

// A depth-stencil target without Format takes the format of the device's depth buffer.
D3DFORMAT CurrentDepthFormat(IDirect3DDevice9* device) {
  // Falls back to D24S8 when the device has no depth-stencil surface or either query fails.
  ComPtr<IDirect3DSurface9> depth;
  D3DSURFACE_DESC desc{};
  if (SUCCEEDED(device->GetDepthStencilSurface(depth.ReleaseAndGetAddressOf())) && depth &&
      SUCCEEDED(depth->GetDesc(&desc)))
    return desc.Format;
  return D3DFMT_D24S8;
}

int ReadFormat(EffectData& e, D3DXHANDLE handle, const std::string& name, int kind, TextureData& t) {
  std::string value;
  if (GetStringAnnotation("Format", e, handle, AnnotationRequirement::Optional, value) == nullptr) {
    // Without a Format annotation, a depth-stencil target follows the device's depth buffer and
    // every other kind gets A8R8G8B8.
    t.format = kind == SemanticId::RenderDepthStencilTarget ? CurrentDepthFormat(e.device.Get()) : D3DFMT_A8R8G8B8;
    return 0;
  }
  // For example, "D3DFMT_R32F" is stripped to "R32F", which the table finds. The error message
  // shows the stripped text.
  const std::string_view stripped = StripFormatPrefix(value);
  if (!FindTextureFormat(stripped, t.format)) {
    e.messages += "Error: unknown texture format: " + std::string(stripped) + "  (parameter: '" + name + "')\n";
    return 1;
  }
  return 0;
}

}  // namespace

int ParseTextureParameter(EffectData& e, D3DXHANDLE handle, int kind) {
  ID3DXEffect* effect = e.effect.Get();
  D3DXPARAMETER_DESC desc{};
  // A failed description query returns 1 without adding any message.
  if (FAILED(effect->GetParameterDesc(handle, &desc))) return 1;
  const bool shared = (desc.Flags & D3DX_PARAMETER_SHARED) != 0;
  // A shared parameter without annotations belongs to the effect that declared it first.
  if (desc.Annotations == 0 && shared) return 0;
  const std::string name = desc.Name ? desc.Name : "";

  // The record is held by a unique_ptr, so each early return below frees it. It moves into the
  // entry only once every step has succeeded.
  auto t = std::make_unique<TextureData>();
  t->type = desc.Type;
  t->depthStencil = kind == SemanticId::RenderDepthStencilTarget;

  if (const int rc = ReadResourceType(e, handle, name, *t); rc != 0) return rc;
  const bool volume = t->type == D3DXPT_TEXTURE3D;
  const bool cube = t->type == D3DXPT_TEXTURECUBE;
  // A colour target may be 2D or cube. Depth-stencil and offscreen targets must be 2D.
  if ((kind == SemanticId::RenderColorTarget && volume) ||
      ((kind == SemanticId::RenderDepthStencilTarget || kind == SemanticId::OffScreenRenderTarget) && (volume || cube))) {
    e.messages += "Error: invalid texture type.  (parameter: " + name + ")\n";
    return 1;
  }
  if (const int rc = ReadSize(e, handle, name, *t); rc != 0) return rc;
  // Fills in sizes for targets that are not viewport-relative. A cube with no edge size gets 256.
  // A 2D target with neither width nor height follows the viewport at 1:1. A target with only
  // Width 512 keeps height -1.
  if (IsTarget(kind) && !t->viewportRelative) {
    if (cube && t->width == -1) {
      t->width = 256;
    } else if (t->width == -1 && t->height == -1) {
      t->viewportRelative = true;
      t->ratioX = t->ratioY = 1.0f;
    }
  }
  if (const int rc = ReadLevels(e, handle, name, kind, *t); rc != 0) return rc;
  if (const int rc = ReadFormat(e, handle, name, kind, *t); rc != 0) return rc;

  std::string value;
  // ResolveResourcePath leaves resourcePath empty when it cannot resolve the value, which aborts
  // the parameter with 1.
  if (GetStringAnnotation("ResourceName", e, handle, AnnotationRequirement::Optional, value) != nullptr) {
    ResolveResourcePath(value, handle, e, t->resourcePath);
    if (t->resourcePath.empty()) return 1;
  }
  // The tx_1_0 profile is used only when a Function is given without a Target.
  if (GetStringAnnotation("Function", e, handle, AnnotationRequirement::Optional, t->function) != nullptr) {
    if (GetStringAnnotation("Target", e, handle, AnnotationRequirement::Optional, t->target) == nullptr)
      t->target = "tx_1_0";
  }
  // A plain texture with neither a file nor a texture shader is not registered and returns 0. The
  // warning is written only for a parameter that is not shared.
  if (kind == SemanticId::PlainTexture && t->resourcePath.empty() && t->function.empty()) {
    if (!shared) e.messages += "Warning: texture '" + name + "' is not available.\n";
    return 0;
  }

  std::unique_ptr<OffScreenData> o;
  // The offscreen declaration is built before the resources because CreateTextureResources reads
  // it, for example its antiAlias flag.
  if (kind == SemanticId::OffScreenRenderTarget) {
    o = std::make_unique<OffScreenData>();
    if (const int rc = BuildOffScreenData(e, handle, name, *o); rc != 0) return rc;
  }
  // In probe-only mode nothing is created. The entry is still registered, and binding hands the
  // effect a null texture.
  if (!e.probeOnly) {
    if (const HRESULT hr = CreateTextureResources(e, handle, kind, *t, o.get()); hr != S_OK) return hr;
  }

  ParameterEntry entry;
  entry.handle = handle;
  entry.kind = kind;
  entry.elementCount = static_cast<int>(desc.Rows * desc.Columns);
  // o->textureData and e.offscreenTargets keep raw pointers. These stay valid after the moves
  // below, because moving a unique_ptr does not move the object it owns.
  if (o) {
    o->textureData = t.get();
    e.offscreenTargets.push_back(o.get());
  }
  BindTextureParameter(e, handle, *t);
  entry.textureData = std::move(t);
  entry.offScreenData = std::move(o);
  // An earlier entry for the same handle is replaced.
  e.parameters.insert_or_assign(handle, std::move(entry));
  return 0;
}

// Only entries that have a texture record and follow the viewport are recreated.
// CreateTextureResources recomputes their width and height from the current viewport.
HRESULT RecreateViewportTextures(EffectData& e) {
  if (!e.effect || e.probeOnly) return S_OK;
  for (auto& [handle, entry] : e.parameters) {
    TextureData* t = entry.textureData.get();
    if (!t || !t->viewportRelative) continue;
    const HRESULT hr = CreateTextureResources(e, handle, entry.kind, *t, entry.offScreenData.get());
    // Stops at the first failure. Entries after it keep their old resources; the failed one is
    // left without any.
    if (hr != S_OK) return hr;
    BindTextureParameter(e, handle, *t);
  }
  return S_OK;
}

// The effect's texture slot is cleared before the records release their resources. Kinds other
// than the three target kinds return at once.
void ReleaseTextureParameter(EffectData& e, ParameterEntry& entry) {
  TextureData* t = entry.textureData.get();
  if (!t || !IsTarget(entry.kind)) return;
  if (e.effect) e.effect->SetTexture(entry.handle, nullptr);
  t->ReleaseResources();
  if (OffScreenData* o = entry.offScreenData.get()) {
    o->texture.Reset();
    o->multisampledColorSurface.Reset();
    o->depthSurface.Reset();
  }
}

HRESULT RestoreTextureParameter(EffectData& e, ParameterEntry& entry) {
  TextureData* t = entry.textureData.get();
  // Returns S_OK without doing anything for non-target kinds, for a missing effect and in
  // probe-only mode.
  if (!t || !IsTarget(entry.kind) || !e.effect || e.probeOnly) return S_OK;
  const HRESULT hr = CreateTextureResources(e, entry.handle, entry.kind, *t, entry.offScreenData.get());
  if (hr != S_OK) return hr;
  BindTextureParameter(e, entry.handle, *t);
  return S_OK;
}
