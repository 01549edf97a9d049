// The file forms of texture loading and image info: the file is read whole through winsim's
// path mapping, then handled as a file in memory. A file that cannot be read is invalid data.
#include <vector>

#include "com/fault.h"
#include "com/host_file.h"
#include "winsim/control.h"
#include "winsim/d3dx9.h"

namespace {

// A size D3DX takes in a UINT.
constexpr uint64_t kMaxFileBytes = 0xFFFFFFFF;

// Succeeds only when the file is read with kMaxFileBytes as the limit and holds at least one byte,
// so an empty file counts as unreadable.
bool ReadFile(LPCSTR path, std::vector<uint8_t>* bytes) {
  return winsim::ReadHostFile(winsim::ToHostPath(path), *bytes, kMaxFileBytes) == winsim::HostFileRead::Ok &&
         !bytes->empty();
}

}  // namespace

extern "C" {

HRESULT WINAPI D3DXGetImageInfoFromFileA(LPCSTR path, D3DXIMAGE_INFO* info) {
  // Fault is consulted before the path is checked. info is not checked here and goes to the
  // in-memory form as given.
  if (HRESULT hr = winsim::Fault("D3DXGetImageInfoFromFileA")) return hr;
  if (!path) return D3DERR_INVALIDCALL;
  std::vector<uint8_t> bytes;
  // A missing, unreadable or empty file is reported as D3DXERR_INVALIDDATA.
  if (!ReadFile(path, &bytes)) return D3DXERR_INVALIDDATA;
  // The bytes live only for the duration of this call, and the in-memory form receives their size
  // as a UINT.
  return D3DXGetImageInfoFromFileInMemory(bytes.data(), UINT(bytes.size()), info);
}

HRESULT WINAPI D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE9 device, LPCSTR path, UINT width, UINT height,
                                            UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                            PALETTEENTRY* palette, LPDIRECT3DTEXTURE9* texture) {
  // The out pointer is nulled before anything else, so it is null on every failure, including a
  // Fault result.
  if (texture) *texture = nullptr;
  if (HRESULT hr = winsim::Fault("D3DXCreateTextureFromFileExA")) return hr;
  // Device, path and texture are required. info and palette may be null and are passed on
  // unchanged.
  if (!device || !path || !texture) return D3DERR_INVALIDCALL;
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, &bytes)) return D3DXERR_INVALIDDATA;
  // All decoding and texture creation happen in the in-memory form; this function only supplies
  // the file's bytes and passes every other argument through.
  return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), UINT(bytes.size()), width, height, levels, usage,
                                             format, pool, filter, mipFilter, colorKey, info, palette, texture);
}

HRESULT WINAPI D3DXCreateTextureFromFileA(LPDIRECT3DDEVICE9 device, LPCSTR path, LPDIRECT3DTEXTURE9* texture) {
  // The defaults are: sizes, levels and both filters D3DX_DEFAULT, usage 0, format D3DFMT_UNKNOWN,
  // the managed pool, colour key 0, and no info or palette.
  return D3DXCreateTextureFromFileExA(device, path, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                      D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}

HRESULT WINAPI D3DXCreateCubeTextureFromFileExA(LPDIRECT3DDEVICE9 device, LPCSTR path, UINT size, UINT levels,
                                                DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                                DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                                PALETTEENTRY* palette, LPDIRECT3DCUBETEXTURE9* texture) {
  // Same order as the 2D form: clear the out pointer, consult Fault, check the arguments, then
  // read the file.
  if (texture) *texture = nullptr;
  if (HRESULT hr = winsim::Fault("D3DXCreateCubeTextureFromFileExA")) return hr;
  if (!device || !path || !texture) return D3DERR_INVALIDCALL;
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, &bytes)) return D3DXERR_INVALIDDATA;
  return D3DXCreateCubeTextureFromFileInMemoryEx(device, bytes.data(), UINT(bytes.size()), size, levels, usage,
                                                 format, pool, filter, mipFilter, colorKey, info, palette, texture);
}

HRESULT WINAPI D3DXCreateCubeTextureFromFileA(LPDIRECT3DDEVICE9 device, LPCSTR path,
                                              LPDIRECT3DCUBETEXTURE9* texture) {
  // One D3DX_DEFAULT is used for the edge and one for levels; the rest match
  // D3DXCreateTextureFromFileA.
  return D3DXCreateCubeTextureFromFileExA(device, path, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                          D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}

HRESULT WINAPI D3DXCreateVolumeTextureFromFileExA(LPDIRECT3DDEVICE9 device, LPCSTR path, UINT width, UINT height,
                                                  UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                                  D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                                  D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                                  LPDIRECT3DVOLUMETEXTURE9* texture) {
  // Same steps as the 2D and cube forms, with the caller's depth also passed on to the in-memory
  // form.
  if (texture) *texture = nullptr;
  if (HRESULT hr = winsim::Fault("D3DXCreateVolumeTextureFromFileExA")) return hr;
  if (!device || !path || !texture) return D3DERR_INVALIDCALL;
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, &bytes)) return D3DXERR_INVALIDDATA;
  return D3DXCreateVolumeTextureFromFileInMemoryEx(device, bytes.data(), UINT(bytes.size()), width, height, depth,
                                                   levels, usage, format, pool, filter, mipFilter, colorKey, info,
                                                   palette, texture);
}

HRESULT WINAPI D3DXCreateVolumeTextureFromFileA(LPDIRECT3DDEVICE9 device, LPCSTR path,
                                                LPDIRECT3DVOLUMETEXTURE9* texture) {
  // Width, height, depth and levels are all D3DX_DEFAULT, and the other defaults match the 2D
  // form.
  return D3DXCreateVolumeTextureFromFileExA(device, path, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                            D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                            nullptr, texture);
}

}  // extern "C"
