// D3DXCreateTexture, D3DXCreateCubeTexture and D3DXCreateVolumeTexture: the request is rounded
// to the device first, then the device creates the texture.
#include "com/fault.h"
#include "d3dx9/texture_requirements.h"

using winsim::d3dx9::TextureKind;
using winsim::d3dx9::TextureRequest;

extern "C" {

HRESULT WINAPI D3DXCreateTexture(LPDIRECT3DDEVICE9 device, UINT width, UINT height, UINT levels, DWORD usage,
                                 D3DFORMAT format, D3DPOOL pool, LPDIRECT3DTEXTURE9* texture) {
  // The out pointer is cleared first, so it is null on every failure path, including the Fault
  // return.
  if (texture) *texture = nullptr;
  // A nonzero result from winsim::Fault is returned as is, before any argument is checked.
  if (HRESULT hr = winsim::Fault("D3DXCreateTexture")) return hr;
  if (!device || !texture) return D3DERR_INVALIDCALL;
  // A plain texture is a request with depth 1. ResolveTextureRequest may adjust any field of r,
  // and a nonzero result from it stops creation.
  TextureRequest r{width, height, 1, levels, usage, format, pool};
  if (HRESULT hr = winsim::d3dx9::ResolveTextureRequest(device, TextureKind::Plain, &r)) return hr;
  // The device receives the resolved values, not the caller's. The last argument is the shared
  // handle, passed as null.
  return device->CreateTexture(r.width, r.height, r.levels, r.usage, r.format, r.pool, texture, nullptr);
}

HRESULT WINAPI D3DXCreateCubeTexture(LPDIRECT3DDEVICE9 device, UINT size, UINT levels, DWORD usage, D3DFORMAT format,
                                     D3DPOOL pool, LPDIRECT3DCUBETEXTURE9* texture) {
  if (texture) *texture = nullptr;
  if (HRESULT hr = winsim::Fault("D3DXCreateCubeTexture")) return hr;
  if (!device || !texture) return D3DERR_INVALIDCALL;
  // A cube has one edge length, which is put in both width and height. After resolution, only
  // r.width is passed on as the edge.
  TextureRequest r{size, size, 1, levels, usage, format, pool};
  if (HRESULT hr = winsim::d3dx9::ResolveTextureRequest(device, TextureKind::Cube, &r)) return hr;
  return device->CreateCubeTexture(r.width, r.levels, r.usage, r.format, r.pool, texture, nullptr);
}

HRESULT WINAPI D3DXCreateVolumeTexture(LPDIRECT3DDEVICE9 device, UINT width, UINT height, UINT depth, UINT levels,
                                       DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                       LPDIRECT3DVOLUMETEXTURE9* texture) {
  if (texture) *texture = nullptr;
  if (HRESULT hr = winsim::Fault("D3DXCreateVolumeTexture")) return hr;
  if (!device || !texture) return D3DERR_INVALIDCALL;
  // Volumes are the only kind whose depth comes from the caller rather than being fixed at 1.
  TextureRequest r{width, height, depth, levels, usage, format, pool};
  if (HRESULT hr = winsim::d3dx9::ResolveTextureRequest(device, TextureKind::Volume, &r)) return hr;
  return device->CreateVolumeTexture(r.width, r.height, r.depth, r.levels, r.usage, r.format, r.pool, texture,
                                     nullptr);
}

}  // extern "C"
