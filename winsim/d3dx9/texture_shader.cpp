// Shaders compiled from effect files outside an effect, and texture shaders. Compiling checks
// that the file parses, that the function exists and that the profile is one D3DX compiles; a
// tx_1_0 function is also compiled by the interpreter, and what it needs of the file travels in
// comment tokens of the compiled function, from which D3DXCreateTextureShader builds it again.
// The fills run the function once per texel of every level and write the texture's format.
#include <cstring>
#include <memory>

#include "com/fault.h"
#include "d3d9/formats.h"
#include "d3dx9/interfaces.h"
#include "d3dx9/shader_stop.h"
#include "d3dx9/shader_version.h"
#include "d3dx9/source_file.h"
#include "fx/FrontEnd.h"
#include "fx/Interpreter.h"
#include "winsim/control.h"
#include "winsim/d3dx9.h"

// The interface ID under which WINSIM_INTERFACE registers ID3DXTextureShader below.
extern "C" const IID IID_ID3DXTextureShader = {0x3e3d67f8, 0xaa7a, 0x405d, {0xa8, 0x57, 0xba, 0x01, 0xd4, 0x75, 0x84, 0x26}};

WINSIM_INTERFACE(ID3DXTextureShader, IUnknown, IID_ID3DXTextureShader);

namespace winsim::d3dx9 {
namespace {

// A comment token: its low word 0xFFFE, its length in DWORDs in bits 16 to 30.
constexpr DWORD kCommentToken = 0xFFFE;
// The mask for the length field in bits 16 to 30. One comment carries at most this many DWORDs,
// its tag included.
constexpr DWORD kMaxCommentLength = 0x7FFF;
constexpr DWORD kSourceTag = 0x43535854;       // "TXSC": a comment holding a piece of the source
// UnpackFunction gives up once its index passes this many tokens.
constexpr size_t kMaxFunctionTokens = 1u << 26;  // a walk over a function stops here

// Copies bytes into a new D3DX buffer. It returns null when the buffer cannot be created.
LPD3DXBUFFER Buffer(const void* data, size_t bytes) {
  LPD3DXBUFFER buffer = nullptr;
  if (FAILED(D3DXCreateBuffer(DWORD(bytes), &buffer))) return nullptr;
  std::memcpy(buffer->GetBufferPointer(), data, bytes);
  return buffer;
}

// version, comments holding [byte count][bytes] in pieces, end.
std::vector<DWORD> PackFunction(DWORD version, const std::string& payload) {
  // The data is one byte-count DWORD followed by the payload padded with zeros to whole DWORDs.
  // Example: 10 payload bytes give 1 + 3 = 4 DWORDs.
  std::vector<DWORD> data((payload.size() + 3) / 4 + 1, 0);
  data[0] = DWORD(payload.size());
  if (!payload.empty()) std::memcpy(&data[1], payload.data(), payload.size());
  std::vector<DWORD> tokens{version};
  // Each comment holds the tag plus at most `piece` data DWORDs, so its length fits the field.
  // Example: 40000 data DWORDs go into two comments of 32766 and 7234.
  const size_t piece = kMaxCommentLength - 1;
  for (size_t at = 0; at < data.size(); at += piece) {
    const size_t count = std::min(piece, data.size() - at);
    // The length counts the tag as well as the data.
    tokens.push_back(kCommentToken | DWORD((count + 1) << 16));
    tokens.push_back(kSourceTag);
    tokens.insert(tokens.end(), data.begin() + at, data.begin() + at + count);
  }
  tokens.push_back(kEndToken);
  return tokens;
}

// The payload of PackFunction's comments; false when the function holds none or is malformed.
bool UnpackFunction(const DWORD* function, std::string& payload) {
  // Tagged comments are joined in order. Comments with another tag are skipped, and any token that
  // is neither a comment nor the end fails.
  std::vector<DWORD> data;
  // Starts after the version token.
  size_t at = 1;
  while (function[at] != kEndToken) {
    if (at > kMaxFunctionTokens || (function[at] & 0xFFFF) != kCommentToken) return false;
    const DWORD length = (function[at] >> 16) & kMaxCommentLength;
    // The length - 1 DWORDs after the tag are data.
    if (length >= 1 && function[at + 1] == kSourceTag) data.insert(data.end(), function + at + 2, function + at + 1 + length);
    at += 1 + length;
  }
  // The first DWORD is the byte count, and it must fit in the DWORDs that follow. Example: 10
  // bytes need at least 3 more.
  if (data.empty() || data[0] > (data.size() - 1) * 4) return false;
  payload.assign(reinterpret_cast<const char*>(data.data() + 1), data[0]);
  return true;
}

// The COM object D3DXCreateTextureShader returns. It holds the compiled program that the fill
// functions run, and the entry name that Details reports.
class TextureShader final : public com::ComObject<ID3DXTextureShader> {
 public:
  TextureShader(std::shared_ptr<const fx::ShaderProgram> program, std::string entry)
      : ComObject(com::Lifetime::Own, nullptr, nullptr), program_(std::move(program)), entry_(std::move(entry)) {}

  const std::shared_ptr<const fx::ShaderProgram>& Program() const { return program_; }

 protected:
  const char* InterfaceName() const override { return "ID3DXTextureShader"; }
  std::string Details() const override { return entry_; }

 private:
  std::shared_ptr<const fx::ShaderProgram> program_;
  std::string entry_;
};

// Runs the shader over one locked level: `at(x, y, z, position, size)` gives each texel's inputs.
template <class Inputs>
HRESULT FillLevel(fx::ShaderRun& run, D3DFORMAT format, BYTE* bits, INT rowPitch, INT slicePitch, UINT width,
                  UINT height, UINT depth, const Inputs& at) {
  // The callers check Writable first, so the format has an entry here. Rows and slices are located
  // through the pitches, so any padding beyond a row or slice is left alone.
  const d3d9::FormatInfo* info = d3d9::FindFormat(format);
  for (UINT z = 0; z < depth; ++z) {
    for (UINT y = 0; y < height; ++y) {
      BYTE* row = bits + size_t(z) * slicePitch + size_t(y) * rowPitch;
      for (UINT x = 0; x < width; ++x) {
        // Both arrays are zeroed for each texel, so coordinates a callback does not set stay 0,
        // such as z for flat textures.
        float position[3] = {}, size[3] = {}, rgba[4];
        at(x, y, z, position, size);
        // A stopped run records its error and ends the fill with kShaderStopped. The texels
        // already written in this level stay written.
        if (!run.Evaluate(position, size, rgba)) {  // past a loop or nesting limit
          RecordShaderStop(run.Error());
          return kShaderStopped;
        }
        d3d9::EncodePixel(format, rgba, row + size_t(x) * info->bytes);
      }
    }
  }
  return D3D_OK;
}

// Whether the fills can write this format (compressed and special formats are not encoded).
bool Writable(D3DFORMAT format) {
  // A trial encode of black into a scratch buffer. Only Color-kind formats whose encoding succeeds
  // pass.
  const d3d9::FormatInfo* info = d3d9::FindFormat(format);
  BYTE scratch[16];
  const float rgba[4] = {};
  return info && info->kind == d3d9::FormatKind::Color && d3d9::EncodePixel(format, rgba, scratch);
}

// The downcast assumes the object came from D3DXCreateTextureShader.
TextureShader* Shader(LPD3DXTEXTURESHADER shader) { return static_cast<TextureShader*>(shader); }

// The point on the cube a texel of a face stands for: the face's axis at +-1, the texel centre
// across it (u to the right and v down as the face is seen from inside the cube).
void CubeDirection(UINT face, float u, float v, float out[3]) {
  // Example: on +X, u = 0.5 and v = -0.5 give (1, 0.5, -0.5).
  switch (face) {
    case D3DCUBEMAP_FACE_POSITIVE_X: out[0] = 1, out[1] = -v, out[2] = -u; break;
    case D3DCUBEMAP_FACE_NEGATIVE_X: out[0] = -1, out[1] = -v, out[2] = u; break;
    case D3DCUBEMAP_FACE_POSITIVE_Y: out[0] = u, out[1] = 1, out[2] = v; break;
    case D3DCUBEMAP_FACE_NEGATIVE_Y: out[0] = u, out[1] = -1, out[2] = -v; break;
    case D3DCUBEMAP_FACE_POSITIVE_Z: out[0] = u, out[1] = -v, out[2] = 1; break;
    default: out[0] = -u, out[1] = -v, out[2] = -1; break;
  }
}

}  // namespace
}  // namespace winsim::d3dx9

using winsim::d3dx9::Buffer;

extern "C" {

// Parses the file, then checks the profile and entry point, and builds a program only for the
// texture shader profile. Every other known profile gets a buffer of just its version and the end
// token. Messages gathered from every step are returned together, and any message text at all
// makes the call fail with E_FAIL.
HRESULT WINAPI D3DXCompileShaderFromFileA(LPCSTR file, const D3DXMACRO* macros, LPD3DXINCLUDE include,
                                          LPCSTR function, LPCSTR profile, DWORD flags, LPD3DXBUFFER* shader,
                                          LPD3DXBUFFER* errors, LPD3DXCONSTANTTABLE* constants) {
  if (shader) *shader = nullptr;
  if (errors) *errors = nullptr;
  if (constants) *constants = nullptr;  // constant tables are not provided
  if (HRESULT hr = winsim::Fault("D3DXCompileShaderFromFileA")) return hr;
  if (!file || !function || !profile) return D3DERR_INVALIDCALL;
  std::string text;
  // A file that cannot be read is D3DXERR_INVALIDDATA.
  if (!winsim::d3dx9::ReadSourceFile(file, text)) return D3DXERR_INVALIDDATA;

  std::string messages;
  std::string program;  // the serialized source of a texture shader
  // Zero for a profile it does not recognise.
  const DWORD version = winsim::d3dx9::ProfileVersionToken(profile);
  try {
    winsim::fx::ParseOptions options;
    // The macro list ends at the first entry with a null Name, and a null Definition becomes
    // empty.
    for (const D3DXMACRO* macro = macros; macro && macro->Name; ++macro)
      options.macros.push_back({macro->Name, macro->Definition ? macro->Definition : ""});
    options.rowMajorByDefault = (flags & D3DXSHADER_PACKMATRIX_ROWMAJOR) != 0;
    // With an include handler, every include is opened through it as a local include, copied, and
    // closed at once. Otherwise includes are read from disk.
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
      // The added messages follow the file(line,col) form of the parser's own diagnostics.
      const std::string where = std::string(file) + "(1,1): error ";
      if (version == 0) messages += where + "X3500: unrecognized compile target '" + profile + "'\n";
      bool found = false;
      // Functions are matched by exact name only.
      for (const winsim::fx::Function& candidate : parsed.effect.functions) found = found || candidate.name == function;
      if (!found) messages += where + "X3501: '" + function + "': entrypoint not found\n";
      // The texture program is built only when nothing has failed so far and the profile is the
      // texture shader version.
      if (messages.empty() && version == winsim::d3dx9::kTextureShaderVersion) {
        // The tokens again, for the function bodies the declaration parser only skipped.
        const winsim::fx::PreprocessResult tokens = winsim::fx::Preprocess(file, text, options.reader, options.macros);
        const winsim::fx::ShaderSource source = winsim::fx::CollectShaderSource(parsed.effect, tokens.tokens, function);
        std::vector<winsim::fx::Diagnostic> problems;
        // program stays empty when compiling fails, and the diagnostics from that failure are
        // added to the messages.
        if (winsim::fx::CompileShaderProgram(source, problems)) program = winsim::fx::SerializeShaderSource(source);
        messages += winsim::fx::FormatDiagnostics(problems);
      }
    }
  } catch (...) {
    // Any exception, not only a failed allocation, is reported as E_OUTOFMEMORY.
    return E_OUTOFMEMORY;
  }
  if (!messages.empty()) {
    // The length includes the terminating null.
    if (errors) *errors = Buffer(messages.c_str(), messages.size() + 1);
    return E_FAIL;
  }
  if (shader) {
    // Profiles other than the texture shader profile return only the version and end tokens.
    std::vector<DWORD> tokens{version, winsim::d3dx9::kEndToken};
    if (version == winsim::d3dx9::kTextureShaderVersion) tokens = winsim::d3dx9::PackFunction(version, program);
    *shader = Buffer(tokens.data(), tokens.size() * sizeof(DWORD));
    if (!*shader) return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

// Rebuilds the texture shader from a function made by D3DXCompileShaderFromFileA. The version is
// checked, the packed source is unpacked and deserialized, and the program is compiled again. Any
// step that fails is D3DXERR_INVALIDDATA.
HRESULT WINAPI D3DXCreateTextureShader(const DWORD* function, LPD3DXTEXTURESHADER* textureShader) {
  if (textureShader) *textureShader = nullptr;
  if (HRESULT hr = winsim::Fault("D3DXCreateTextureShader")) return hr;
  if (!function || !textureShader) return D3DERR_INVALIDCALL;
  if (function[0] != winsim::d3dx9::kTextureShaderVersion) return D3DXERR_INVALIDDATA;
  try {
    std::string payload;
    winsim::fx::ShaderSource source;
    // A function without tagged comments, or with a byte count past its data, fails here.
    if (!winsim::d3dx9::UnpackFunction(function, payload) || !winsim::fx::DeserializeShaderSource(payload, source))
      return D3DXERR_INVALIDDATA;
    std::vector<winsim::fx::Diagnostic> problems;
    std::shared_ptr<const winsim::fx::ShaderProgram> program = winsim::fx::CompileShaderProgram(source, problems);
    if (!program) return D3DXERR_INVALIDDATA;
    *textureShader = new winsim::d3dx9::TextureShader(std::move(program), source.entry);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

// Runs the shader once per texel of every level. position is the texel centre in 0..1, and size is
// one texel. Example: width 4, x = 1 gives 0.375 with size 0.25. A failure stops the fill, and the
// levels already filled stay filled.
HRESULT WINAPI D3DXFillTextureTX(LPDIRECT3DTEXTURE9 texture, LPD3DXTEXTURESHADER textureShader) {
  using namespace winsim::d3dx9;
  if (HRESULT hr = winsim::Fault("D3DXFillTextureTX")) return hr;
  if (!texture || !textureShader) return D3DERR_INVALIDCALL;
  try {
    // One run is reused for every level.
    winsim::fx::ShaderRun run(Shader(textureShader)->Program());
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
      D3DSURFACE_DESC desc;
      if (HRESULT hr = texture->GetLevelDesc(level, &desc); FAILED(hr)) return hr;
      // Checked before locking, so an unsupported format never leaves a level locked.
      if (!Writable(desc.Format)) return E_NOTIMPL;
      D3DLOCKED_RECT locked;
      if (HRESULT hr = texture->LockRect(level, &locked, nullptr, 0); FAILED(hr)) return hr;
      const float w = float(desc.Width), h = float(desc.Height);
      const HRESULT hr = FillLevel(run, desc.Format, static_cast<BYTE*>(locked.pBits), locked.Pitch, 0, desc.Width,
                                   desc.Height, 1, [&](UINT x, UINT y, UINT, float* position, float* size) {
                                     position[0] = (float(x) + 0.5f) / w, position[1] = (float(y) + 0.5f) / h;
                                     size[0] = 1.0f / w, size[1] = 1.0f / h;
                                   });
      // The level is unlocked before the result is checked, so a stopped shader does not leave it
      // locked.
      texture->UnlockRect(level);
      if (FAILED(hr)) return hr;
    }
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

HRESULT WINAPI D3DXFillCubeTextureTX(LPDIRECT3DCUBETEXTURE9 texture, LPD3DXTEXTURESHADER textureShader) {
  using namespace winsim::d3dx9;
  if (HRESULT hr = winsim::Fault("D3DXFillCubeTextureTX")) return hr;
  if (!texture || !textureShader) return D3DERR_INVALIDCALL;
  try {
    winsim::fx::ShaderRun run(Shader(textureShader)->Program());
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
      D3DSURFACE_DESC desc;
      if (HRESULT hr = texture->GetLevelDesc(level, &desc); FAILED(hr)) return hr;
      if (!Writable(desc.Format)) return E_NOTIMPL;
      // Cube faces are square, so the width serves as the edge for both u and v.
      const float edge = float(desc.Width);
      for (UINT face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked;
        const auto cubeFace = static_cast<D3DCUBEMAP_FACES>(face);
        if (HRESULT hr = texture->LockRect(cubeFace, level, &locked, nullptr, 0); FAILED(hr)) return hr;
        const HRESULT hr = FillLevel(run, desc.Format, static_cast<BYTE*>(locked.pBits), locked.Pitch, 0, desc.Width,
                                     desc.Height, 1, [&](UINT x, UINT y, UINT, float* position, float* size) {
                                       // Centres fall in -1..1. Example: edge 4 and x = 0 give
                                       // -0.75.
                                       const float u = 2.0f * (float(x) + 0.5f) / edge - 1.0f;
                                       const float v = 2.0f * (float(y) + 0.5f) / edge - 1.0f;
                                       CubeDirection(face, u, v, position);
                                       // A texel spans 2/edge across the face and nothing along its axis.
                                       for (int k = 0; k < 3; ++k) size[k] = position[k] == 1.0f || position[k] == -1.0f ? 0.0f : 2.0f / edge;
                                     });
        // The face is unlocked before the result is checked, as in the plain fill.
        texture->UnlockRect(cubeFace, level);
        if (FAILED(hr)) return hr;
      }
    }
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

HRESULT WINAPI D3DXFillVolumeTextureTX(LPDIRECT3DVOLUMETEXTURE9 texture, LPD3DXTEXTURESHADER textureShader) {
  using namespace winsim::d3dx9;
  if (HRESULT hr = winsim::Fault("D3DXFillVolumeTextureTX")) return hr;
  if (!texture || !textureShader) return D3DERR_INVALIDCALL;
  try {
    winsim::fx::ShaderRun run(Shader(textureShader)->Program());
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
      D3DVOLUME_DESC desc;
      if (HRESULT hr = texture->GetLevelDesc(level, &desc); FAILED(hr)) return hr;
      if (!Writable(desc.Format)) return E_NOTIMPL;
      D3DLOCKED_BOX locked;
      if (HRESULT hr = texture->LockBox(level, &locked, nullptr, 0); FAILED(hr)) return hr;
      // Each volume level adds z, with size taken from its depth.
      const float w = float(desc.Width), h = float(desc.Height), d = float(desc.Depth);
      // The slice pitch steps between depth slices, each row located through the row pitch.
      const HRESULT hr = FillLevel(run, desc.Format, static_cast<BYTE*>(locked.pBits), locked.RowPitch,
                                   locked.SlicePitch, desc.Width, desc.Height, desc.Depth,
                                   [&](UINT x, UINT y, UINT z, float* position, float* size) {
                                     position[0] = (float(x) + 0.5f) / w, position[1] = (float(y) + 0.5f) / h;
                                     position[2] = (float(z) + 0.5f) / d;
                                     size[0] = 1.0f / w, size[1] = 1.0f / h, size[2] = 1.0f / d;
                                   });
      texture->UnlockBox(level);
      if (FAILED(hr)) return hr;
    }
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

}  // extern "C"
