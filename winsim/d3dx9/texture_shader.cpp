// Shaders compiled from effect files outside an effect, and texture shaders. Compiling checks
// that the file parses, that the function exists and that the profile is one D3DX compiles; the
// function comes back as its version token and end token. Texture shaders need an interpreter of
// HLSL function bodies, which winsim does not have yet: creating one and filling textures fail
// with E_NOTIMPL.
#include <cstring>

#include "com/fault.h"
#include "d3dx9/source_file.h"
#include "d3dx9/shader_version.h"
#include "fx/FrontEnd.h"
#include "winsim/control.h"
#include "winsim/d3dx9.h"

namespace {

LPD3DXBUFFER Buffer(const void* data, size_t bytes) {
  LPD3DXBUFFER buffer = nullptr;
  if (FAILED(D3DXCreateBuffer(DWORD(bytes), &buffer))) return nullptr;
  std::memcpy(buffer->GetBufferPointer(), data, bytes);
  return buffer;
}

}  // namespace

extern "C" {

HRESULT WINAPI D3DXCompileShaderFromFileA(LPCSTR file, const D3DXMACRO* macros, LPD3DXINCLUDE include,
                                          LPCSTR function, LPCSTR profile, DWORD flags, LPD3DXBUFFER* shader,
                                          LPD3DXBUFFER* errors, LPD3DXCONSTANTTABLE* constants) {
  if (shader) *shader = nullptr;
  if (errors) *errors = nullptr;
  if (constants) *constants = nullptr;  // constant tables are not provided
  if (HRESULT hr = winsim::Fault("D3DXCompileShaderFromFileA")) return hr;
  if (!file || !function || !profile) return D3DERR_INVALIDCALL;
  std::string text;
  if (!winsim::d3dx9::ReadSourceFile(file, text)) return D3DXERR_INVALIDDATA;

  std::string messages;
  const DWORD version = winsim::d3dx9::ProfileVersionToken(profile);
  try {
    winsim::fx::ParseOptions options;
    for (const D3DXMACRO* macro = macros; macro && macro->Name; ++macro)
      options.macros.push_back({macro->Name, macro->Definition ? macro->Definition : ""});
    options.rowMajorByDefault = (flags & D3DXSHADER_PACKMATRIX_ROWMAJOR) != 0;
    options.reader = include ? winsim::fx::SourceReader([include](const std::string& path, std::string& out) {
      LPCVOID data = nullptr;
      UINT bytes = 0;
      if (FAILED(include->Open(D3DXINC_LOCAL, path.c_str(), nullptr, &data, &bytes))) return false;
      out.assign(static_cast<const char*>(data), bytes);
      include->Close(data);
      return true;
    })
                             : winsim::fx::SourceReader(winsim::d3dx9::ReadSourceFile);
    const winsim::fx::ParseResult parsed = winsim::fx::ParseEffectText(file, text, options);
    messages = winsim::fx::FormatDiagnostics(parsed.errors);
    if (parsed.succeeded) {
      const std::string where = std::string(file) + "(1,1): error ";
      if (version == 0) messages += where + "X3500: unrecognized compile target '" + profile + "'\n";
      bool found = false;
      for (const winsim::fx::Function& candidate : parsed.effect.functions) found = found || candidate.name == function;
      if (!found) messages += where + "X3501: '" + function + "': entrypoint not found\n";
    }
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  if (!messages.empty()) {
    if (errors) *errors = Buffer(messages.c_str(), messages.size() + 1);
    return E_FAIL;
  }
  if (shader) {
    const DWORD tokens[2] = {version, winsim::d3dx9::kEndToken};
    *shader = Buffer(tokens, sizeof tokens);
    if (!*shader) return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

HRESULT WINAPI D3DXCreateTextureShader(const DWORD* function, LPD3DXTEXTURESHADER* textureShader) {
  if (textureShader) *textureShader = nullptr;
  if (HRESULT hr = winsim::Fault("D3DXCreateTextureShader")) return hr;
  if (!function || !textureShader) return D3DERR_INVALIDCALL;
  return E_NOTIMPL;
}

HRESULT WINAPI D3DXFillTextureTX(LPDIRECT3DTEXTURE9 texture, LPD3DXTEXTURESHADER textureShader) {
  if (HRESULT hr = winsim::Fault("D3DXFillTextureTX")) return hr;
  if (!texture || !textureShader) return D3DERR_INVALIDCALL;
  return E_NOTIMPL;
}

HRESULT WINAPI D3DXFillCubeTextureTX(LPDIRECT3DCUBETEXTURE9 texture, LPD3DXTEXTURESHADER textureShader) {
  if (HRESULT hr = winsim::Fault("D3DXFillCubeTextureTX")) return hr;
  if (!texture || !textureShader) return D3DERR_INVALIDCALL;
  return E_NOTIMPL;
}

HRESULT WINAPI D3DXFillVolumeTextureTX(LPDIRECT3DVOLUMETEXTURE9 texture, LPD3DXTEXTURESHADER textureShader) {
  if (HRESULT hr = winsim::Fault("D3DXFillVolumeTextureTX")) return hr;
  if (!texture || !textureShader) return D3DERR_INVALIDCALL;
  return E_NOTIMPL;
}

}  // extern "C"
