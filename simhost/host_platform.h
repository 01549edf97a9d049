// What a host needs of its platform beyond the Win32 and Direct3D 9 calls both platforms answer
// alike: text conversion, the adapter the scene describes, and the host's own effect. winsim
// implements them in host_platform.cpp; the Windows host in winhost/.
#pragma once

#include <string>
#include <string_view>

#include "simhost/platform.h"
#include "simhost/scene.h"

namespace simhost {

// Text between the scene's and the printout's UTF-8 and the ANSI code page (932) of the plug-in.
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);

// winsim takes the device type, caps and adapter from the scene; a real platform has its own.
void ConfigureAdapter(const DeviceSetup& device);

// The host's own effect with the parameters named in kHostEffectParameters and one technique
// whose pass draws with the fixed-function pipeline.
HRESULT CreateHostEffect(IDirect3DDevice9* device, ID3DXEffect** effect);

}  // namespace simhost
