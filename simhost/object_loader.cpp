// Loading an object into the host's lists and telling the plug-in.
#include "simhost/object_loader.h"

#include <memory>

#include "simhost/host_platform.h"
#include "simhost/host_state.h"

namespace simhost {

namespace {

// A drive letter ("C:...") or a leading backslash (root or UNC path) counts as absolute.
bool IsWindowsAbsolute(const std::string& path) {
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && path[0] == '\\');
}

// The image a material names, as the host reads a model's materials: a relative name lies
// beside the model file.
IDirect3DTexture9* LoadMaterialImage(IDirect3DDevice9* device, const std::string& modelFile, const std::string& name,
                                     Output& output) {
  // An empty name is no texture and prints no event.
  if (name.empty()) return nullptr;
  std::string path = Utf8ToAnsi(name);
  // The model file's folder, up to and including its last backslash, goes before the name; with no
  // backslash find_last_of gives npos, npos + 1 is 0, and the name is used as given. Whether it is
  // absolute is judged on the UTF-8 name.
  if (!IsWindowsAbsolute(name)) path = modelFile.substr(0, modelFile.find_last_of('\\') + 1) + path;
  IDirect3DTexture9* texture = nullptr;
  if (FAILED(D3DXCreateTextureFromFileA(device, path.c_str(), &texture))) {
    output.Event("texture " + name + " cannot be loaded (looked for " + AnsiToUtf8(path) + ")");
    return nullptr;
  }
  return texture;
}

}  // namespace

void LoadObject(const SceneObject& scene, const std::string& windowsPath, HostDevice& device, Plugin& plugin,
                Output& output) {
  HostState& host = HostNow();
  auto object = std::make_unique<HostObject>();
  object->scene = scene;
  object->file = windowsPath;
  for (const Bone& bone : scene.bones) object->boneNames.push_back(Utf8ToAnsi(bone.name));
  for (const Morph& morph : scene.morphs) object->morphNames.push_back(Utf8ToAnsi(morph.name));

  const size_t subsets = scene.subsets.size();
  // textures, sphereMaps and textureNames grow in step, so entry i belongs to subset i.
  for (const Subset& subset : scene.subsets) {
    object->textureNames.push_back(Utf8ToAnsi(subset.material.texture));
    object->textures.push_back(LoadMaterialImage(device.Get(), object->file, subset.material.texture, output));
    object->sphereMaps.push_back(LoadMaterialImage(device.Get(), object->file, subset.material.sphere, output));
  }
  // Without subsets, or when the buffer cannot be made, no material buffer is filled.
  if (subsets > 0 && SUCCEEDED(D3DXCreateBuffer(static_cast<DWORD>(subsets * sizeof(D3DXMATERIAL)),
                                                &object->materials))) {
    auto* materials = static_cast<D3DXMATERIAL*>(object->materials->GetBufferPointer());
    for (size_t i = 0; i < subsets; ++i) {
      const Material& m = scene.subsets[i].material;
      D3DXMATERIAL& out = materials[i];
      out = D3DXMATERIAL{};
      out.MatD3D.Diffuse = {m.diffuse[0], m.diffuse[1], m.diffuse[2], m.diffuse[3]};
      out.MatD3D.Ambient = {m.ambient[0], m.ambient[1], m.ambient[2], m.ambient[3]};
      out.MatD3D.Specular = {m.specular[0], m.specular[1], m.specular[2], m.specular[3]};
      out.MatD3D.Emissive = {m.emissive[0], m.emissive[1], m.emissive[2], m.emissive[3]};
      out.MatD3D.Power = m.power;
      // The pointer goes into the object's own textureNames, so those strings must stay unchanged
      // while the buffer is in use.
      out.pTextureFilename = object->textureNames[i].empty() ? nullptr : object->textureNames[i].data();
    }
  }
  // The mesh is made before the object joins its list and before the plug-in hears of it.
  device.CreateMesh(*object);

  // Taken before the move empties object; from here on the list owns the object.
  HostObject* created = object.get();
  (scene.kind == ObjectKind::Model ? host.models : host.accessories).push_back(std::move(object));
  plugin.OnCreateModel(device.Get(), scene.id, created->file.c_str(), static_cast<int>(scene.kind),
                       static_cast<int>(subsets), created->materials, created->vertices);
}

}  // namespace simhost
