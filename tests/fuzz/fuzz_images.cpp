// libFuzzer entry for the image loaders: the input is an image file (PNG, JPEG, BMP, TGA or DDS)
// decoded directly, then loaded as a 2D, cube and volume texture through the D3DX functions.
#include <cstddef>
#include <cstdint>

#include <winsim/control.h>
#include <winsim/d3dx9.h>

#include "d3dx9/image_data.h"

namespace {

// One device for the whole run: creating it per input would be most of the time.
IDirect3DDevice9* Device() {
  static IDirect3DDevice9* device = [] {
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    IDirect3DDevice9* created = nullptr;
    d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                      &created);
    d3d->Release();
    return created;
  }();
  return device;
}

// Keeps each run small: images past this many pixels are only decoded, to their refusal.
constexpr uint64_t kFuzzPixels = uint64_t{1} << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  winsim::d3dx9::DecodedImage image;
  const HRESULT decoded = winsim::d3dx9::DecodeImage(data, size, false, &image, kFuzzPixels);
  if (decoded == E_OUTOFMEMORY || size == 0) return 0;
  if (SUCCEEDED(decoded) && image.surfaces.empty()) __builtin_trap();

  D3DXIMAGE_INFO info{};
  const HRESULT infoResult = D3DXGetImageInfoFromFileInMemory(data, UINT(size), &info);
  if (SUCCEEDED(infoResult) != SUCCEEDED(decoded)) __builtin_trap();

  IDirect3DDevice9* device = Device();
  IDirect3DTexture9* texture = nullptr;
  if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(device, data, UINT(size), D3DX_DEFAULT, D3DX_DEFAULT,
                                                    D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                    D3DX_DEFAULT, 0xff000000, nullptr, nullptr, &texture)))
    texture->Release();
  if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(device, data, UINT(size), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT,
                                                    D3DX_FROM_FILE, 0, D3DFMT_DXT5, D3DPOOL_SCRATCH,
                                                    D3DX_FILTER_POINT, D3DX_FILTER_BOX, 0, nullptr, nullptr,
                                                    &texture)))
    texture->Release();
  IDirect3DCubeTexture9* cube = nullptr;
  if (SUCCEEDED(D3DXCreateCubeTextureFromFileInMemoryEx(device, data, UINT(size), D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                        D3DFMT_A16B16G16R16F, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                        D3DX_DEFAULT, 0, nullptr, nullptr, &cube)))
    cube->Release();
  IDirect3DVolumeTexture9* volume = nullptr;
  if (SUCCEEDED(D3DXCreateVolumeTextureFromFileInMemoryEx(device, data, UINT(size), D3DX_DEFAULT, D3DX_DEFAULT,
                                                          D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                                          D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                                          nullptr, &volume)))
    volume->Release();
  return 0;
}
