// The host loading one object of the scene, as both hosts do: its names in the plug-in's code
// page, one D3DXMATERIAL per subset in an ID3DXBuffer, the subsets' material textures and
// sphere maps (image files beside the object's file), a quad per subset, its place at the end of
// its list, then OnCreateModel with the Windows path of its file. An image that cannot be loaded
// is no texture and an event line saying where it was looked for.
#pragma once

#include <string>

#include "simhost/host_device.h"
#include "simhost/output.h"
#include "simhost/plugin.h"
#include "simhost/scene.h"

namespace simhost {

void LoadObject(const SceneObject& scene, const std::string& windowsPath, HostDevice& device, Plugin& plugin,
                Output& output);

}  // namespace simhost
