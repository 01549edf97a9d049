// Effects from effect files and from memory: the front end preprocesses and parses the text
// (#include files through winsim's path mapping, or through the caller's include handler), the
// builder turns it into the effect model, and the pool's shared parameters are checked. Errors
// come back in a buffer, one line each as the compiler prints them; warnings too on success.
#include <cstring>
#include <memory>

#include "com/fault.h"
#include "d3dx9/source_file.h"
#include "d3dx9/effect.h"
#include "d3dx9/effect_builder.h"
#include "d3dx9/effect_pool.h"
#include "fx/FrontEnd.h"
#include "winsim/control.h"

namespace winsim::d3dx9 {
namespace {

// The buffer D3DX hands back: the text and its terminating NUL.
ID3DXBuffer* TextBuffer(const std::string& text) {
  ID3DXBuffer* buffer = nullptr;
  if (FAILED(D3DXCreateBuffer(DWORD(text.size() + 1), &buffer))) return nullptr;
  std::memcpy(buffer->GetBufferPointer(), text.c_str(), text.size() + 1);
  return buffer;
}

fx::ParseOptions Options(const std::string& mainPath, const D3DXMACRO* macros, ID3DXInclude* include, DWORD flags) {
  fx::ParseOptions options;
  for (const D3DXMACRO* macro = macros; macro && macro->Name; ++macro)
    options.macros.push_back({macro->Name, macro->Definition ? macro->Definition : ""});
  options.rowMajorByDefault = (flags & D3DXSHADER_PACKMATRIX_ROWMAJOR) != 0;
  if (!include) {
    options.reader = ReadSourceFile;
    return options;
  }
  // The handler is asked for names relative to the main file's folder.
  const size_t slash = mainPath.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? std::string() : mainPath.substr(0, slash + 1);
  options.reader = [include, folder](const std::string& path, std::string& text) {
    const std::string name = !folder.empty() && path.compare(0, folder.size(), folder) == 0 ? path.substr(folder.size()) : path;
    LPCVOID data = nullptr;
    UINT bytes = 0;
    if (FAILED(include->Open(D3DXINC_LOCAL, name.c_str(), nullptr, &data, &bytes))) return false;
    text.assign(static_cast<const char*>(data), bytes);
    include->Close(data);
    return true;
  };
  return options;
}

HRESULT CompileEffect(IDirect3DDevice9* device, const std::string& path, const std::string& text,
                      const D3DXMACRO* macros, ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool,
                      ID3DXEffect** effect, ID3DXBuffer** errors) {
  std::string messages;
  HRESULT hr = D3D_OK;
  try {
    fx::ParseResult parsed = fx::ParseEffectText(path, text, Options(path, macros, include, flags));
    if (!parsed.succeeded) {
      messages = fx::FormatDiagnostics(parsed.errors);
      hr = E_FAIL;
    } else {
      BuiltEffect built = BuildEffectModel(parsed.effect);
      if (EffectPool* winsimPool = AsEffectPool(pool)) {
        for (const std::string& name : winsimPool->Conflicts(built.effect)) {
          for (const fx::Variable& variable : parsed.effect.parameters) {
            if (variable.name != name) continue;
            built.errors.push_back({variable.location, fx::ErrorCode(kSharedTypeMismatch),
                                    "shared parameter '" + name + "' is declared with another type in the effect pool"});
            break;
          }
        }
      }
      messages = fx::FormatDiagnostics(built.errors);
      for (const fx::Diagnostic& warning : built.warnings) messages += FormatWarning(warning) + "\n";
      if (!built.errors.empty()) {
        hr = E_FAIL;
      } else {
        // The function bodies stay with the effect: its passes' shaders compile from them.
        built.effect.file = path;
        built.effect.source = std::make_shared<const model::EffectSource>(
            model::EffectSource{std::move(parsed.effect), std::move(parsed.tokens)});
        hr = CreateEffect(device, std::make_shared<const model::Effect>(std::move(built.effect)), pool, flags, effect);
      }
    }
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  if (errors && !messages.empty()) *errors = TextBuffer(messages);
  return hr;
}

}  // namespace

}  // namespace winsim::d3dx9

extern "C" {

HRESULT WINAPI D3DXCreateEffectFromFileA(LPDIRECT3DDEVICE9 device, LPCSTR file, const D3DXMACRO* macros,
                                         LPD3DXINCLUDE include, DWORD flags, LPD3DXEFFECTPOOL pool,
                                         LPD3DXEFFECT* effect, LPD3DXBUFFER* errors) {
  if (effect) *effect = nullptr;
  if (errors) *errors = nullptr;
  if (HRESULT hr = winsim::Fault("D3DXCreateEffectFromFileA")) return hr;
  if (!device || !file || !effect) return D3DERR_INVALIDCALL;
  std::string text;
  if (!winsim::d3dx9::ReadSourceFile(file, text)) return D3DXERR_INVALIDDATA;  // no such file: no messages
  return winsim::d3dx9::CompileEffect(device, file, text, macros, include, flags, pool, effect, errors);
}

HRESULT WINAPI D3DXCreateEffect(LPDIRECT3DDEVICE9 device, LPCVOID data, UINT length, const D3DXMACRO* macros,
                                LPD3DXINCLUDE include, DWORD flags, LPD3DXEFFECTPOOL pool, LPD3DXEFFECT* effect,
                                LPD3DXBUFFER* errors) {
  if (effect) *effect = nullptr;
  if (errors) *errors = nullptr;
  if (HRESULT hr = winsim::Fault("D3DXCreateEffect")) return hr;
  if (!device || !data || !length || !effect) return D3DERR_INVALIDCALL;
  const std::string text(static_cast<const char*>(data), length);
  return winsim::d3dx9::CompileEffect(device, "memory", text, macros, include, flags, pool, effect, errors);
}

}  // extern "C"
