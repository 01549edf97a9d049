// Direct3D 9 as winsim provides it: the interfaces in the SDK's method order, their IIDs, the
// D3DERR_* codes and Direct3DCreate9. The objects behind them are winsim's software device.
#pragma once

#include "d3d9caps.h"
#include "d3d9types.h"
#include "windef.h"

// The value callers pass to Direct3DCreate9 as SDKVersion, so every build against this header
// passes 32.
#define D3D_SDK_VERSION 32
// Adapter index 0, usable for every UINT Adapter argument of IDirect3D9. The valid range is 0 to
// GetAdapterCount() minus one, so index 0 exists whenever that count is at least 1.
#define D3DADAPTER_DEFAULT 0
// A bit for the Flags argument of IDirect3D9::GetAdapterIdentifier.
#define D3DENUM_WHQL_LEVEL 0x00000002L
// A bit for the Flags argument of IDirect3DDevice9::SetCursorPosition. Passing 0 leaves it clear.
#define D3DCURSOR_IMMEDIATE_UPDATE 0x00000001L
// A bit for SetPrivateData's Flags. It marks pData as an IUnknown pointer rather than a block of
// SizeOfData plain bytes.
#define D3DSPD_IUNKNOWN 0x00000001L
// Values for SetGammaRamp's Flags. They differ only in bit 0, so NO_CALIBRATION is the same as
// passing 0.
#define D3DSGR_NO_CALIBRATION 0x00000000L
#define D3DSGR_CALIBRATE 0x00000001L

// BehaviorFlags bits for IDirect3D9::CreateDevice, combined with bitwise OR. Each value is a
// distinct single bit, so SOFTWARE_VERTEXPROCESSING (0x20) | MULTITHREADED (0x04) gives 0x24, and
// either flag can be tested back with a single AND.
#define D3DCREATE_FPU_PRESERVE 0x00000002L
#define D3DCREATE_MULTITHREADED 0x00000004L
#define D3DCREATE_PUREDEVICE 0x00000010L
// The three vertex-processing choices sit on the neighbouring bits 0x20, 0x40 and 0x80. A mask of
// 0xE0 therefore isolates them from the other behaviour bits.
#define D3DCREATE_SOFTWARE_VERTEXPROCESSING 0x00000020L
#define D3DCREATE_HARDWARE_VERTEXPROCESSING 0x00000040L
#define D3DCREATE_MIXED_VERTEXPROCESSING 0x00000080L
#define D3DCREATE_DISABLE_DRIVER_MANAGEMENT 0x00000100L
#define D3DCREATE_ADAPTERGROUP_DEVICE 0x00000200L

// ---- result codes ------------------------------------------------------------------------------
#define _FACD3D 0x876
// Builds a failure HRESULT in the Direct3D facility. MAKE_HRESULT sets severity in bit 31, shifts
// the facility left by 16 and ORs in the code. For example, D3DERR_INVALIDCALL uses code 2156 =
// 0x86C, so the result is 0x80000000 | (0x876 << 16) | 0x86C = 0x8876086C, which FAILED() treats
// as an error.
#define MAKE_D3DHRESULT(code) MAKE_HRESULT(1, _FACD3D, code)
// Uses the same layout with severity 0, so a status built here is a success code. D3DOK_NOAUTOGEN
// comes out as 0x0876086F: SUCCEEDED() accepts it, yet it is not equal to D3D_OK.
#define MAKE_D3DSTATUS(code) MAKE_HRESULT(0, _FACD3D, code)
// Plain success, equal to S_OK (0). Where a success status such as D3DOK_NOAUTOGEN can also come
// back, test with SUCCEEDED() rather than == D3D_OK.
#define D3D_OK S_OK
// The codes from 2072 to 2087 skip 2080 and 2083 to 2085. Each value has to be read off its own
// line; counting on from a neighbour gives the wrong number.
#define D3DERR_WRONGTEXTUREFORMAT MAKE_D3DHRESULT(2072)
#define D3DERR_UNSUPPORTEDCOLOROPERATION MAKE_D3DHRESULT(2073)
#define D3DERR_UNSUPPORTEDCOLORARG MAKE_D3DHRESULT(2074)
#define D3DERR_UNSUPPORTEDALPHAOPERATION MAKE_D3DHRESULT(2075)
#define D3DERR_UNSUPPORTEDALPHAARG MAKE_D3DHRESULT(2076)
#define D3DERR_TOOMANYOPERATIONS MAKE_D3DHRESULT(2077)
#define D3DERR_CONFLICTINGTEXTUREFILTER MAKE_D3DHRESULT(2078)
#define D3DERR_UNSUPPORTEDFACTORVALUE MAKE_D3DHRESULT(2079)
#define D3DERR_CONFLICTINGRENDERSTATE MAKE_D3DHRESULT(2081)
#define D3DERR_UNSUPPORTEDTEXTUREFILTER MAKE_D3DHRESULT(2082)
#define D3DERR_CONFLICTINGTEXTUREPALETTE MAKE_D3DHRESULT(2086)
#define D3DERR_DRIVERINTERNALERROR MAKE_D3DHRESULT(2087)
#define D3DERR_NOTFOUND MAKE_D3DHRESULT(2150)
#define D3DERR_MOREDATA MAKE_D3DHRESULT(2151)
#define D3DERR_DEVICELOST MAKE_D3DHRESULT(2152)
#define D3DERR_DEVICENOTRESET MAKE_D3DHRESULT(2153)
#define D3DERR_NOTAVAILABLE MAKE_D3DHRESULT(2154)
// Two codes here use low numbers outside the 2072–2159 run. 380 = 0x17C gives 0x8876017C, and 540
// (WASSTILLDRAWING below) gives 0x8876021C.
#define D3DERR_OUTOFVIDEOMEMORY MAKE_D3DHRESULT(380)
#define D3DERR_INVALIDDEVICE MAKE_D3DHRESULT(2155)
#define D3DERR_INVALIDCALL MAKE_D3DHRESULT(2156)
#define D3DERR_DRIVERINVALIDCALL MAKE_D3DHRESULT(2157)
// This is built with severity 1, so FAILED() is true for it. A caller that treats it differently
// from other errors has to compare for it before any generic FAILED() check.
#define D3DERR_WASSTILLDRAWING MAKE_D3DHRESULT(540)
// The only entry built with MAKE_D3DSTATUS, making it the one success code in this list besides
// D3D_OK.
#define D3DOK_NOAUTOGEN MAKE_D3DSTATUS(2159)

// ---- interfaces ------------------------------------------------------------------------------------
struct IDirect3D9;
// These forward declarations let each interface below name the others in its parameters before
// they are defined. For example, IDirect3D9::CreateDevice returns an IDirect3DDevice9 that is only
// defined afterwards.
struct IDirect3DDevice9;
struct IDirect3DResource9;
struct IDirect3DBaseTexture9;
struct IDirect3DTexture9;
struct IDirect3DCubeTexture9;
struct IDirect3DVolumeTexture9;
struct IDirect3DSurface9;
struct IDirect3DVolume9;
struct IDirect3DVertexBuffer9;
struct IDirect3DIndexBuffer9;
struct IDirect3DStateBlock9;
struct IDirect3DVertexDeclaration9;
struct IDirect3DVertexShader9;
struct IDirect3DPixelShader9;
struct IDirect3DSwapChain9;
struct IDirect3DQuery9;

// One interface ID per interface, given C linkage so the symbol names carry no C++ mangling. These
// are the riid values passed to QueryInterface and to the GetContainer methods.
extern "C" const IID IID_IDirect3D9;
extern "C" const IID IID_IDirect3DDevice9;
extern "C" const IID IID_IDirect3DResource9;
extern "C" const IID IID_IDirect3DBaseTexture9;
extern "C" const IID IID_IDirect3DTexture9;
extern "C" const IID IID_IDirect3DCubeTexture9;
extern "C" const IID IID_IDirect3DVolumeTexture9;
extern "C" const IID IID_IDirect3DSurface9;
extern "C" const IID IID_IDirect3DVolume9;
extern "C" const IID IID_IDirect3DVertexBuffer9;
extern "C" const IID IID_IDirect3DIndexBuffer9;
extern "C" const IID IID_IDirect3DStateBlock9;
extern "C" const IID IID_IDirect3DVertexDeclaration9;
extern "C" const IID IID_IDirect3DVertexShader9;
extern "C" const IID IID_IDirect3DPixelShader9;
extern "C" const IID IID_IDirect3DSwapChain9;
extern "C" const IID IID_IDirect3DQuery9;

// The entry object returned by Direct3DCreate9: it enumerates adapters, checks capabilities, then
// runs CreateDevice. As with every interface here, declaration order fixes each method's vtable
// slot after IUnknown's three. RegisterSoftwareDevice is slot 3 and CreateDevice slot 16.
// Inserting, removing or moving a line shifts every later slot and breaks callers built against
// the same layout.
struct IDirect3D9 : public IUnknown {
  STDMETHOD(RegisterSoftwareDevice)(void* pInitializeFunction) PURE;
  STDMETHOD_(UINT, GetAdapterCount)() PURE;
  STDMETHOD(GetAdapterIdentifier)(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) PURE;
  // GetAdapterModeCount and EnumAdapterModes work as a pair. Mode runs from 0 to the count minus
  // one for the same Adapter and Format, so a count of 3 allows Mode 0, 1 and 2.
  STDMETHOD_(UINT, GetAdapterModeCount)(UINT Adapter, D3DFORMAT Format) PURE;
  STDMETHOD(EnumAdapterModes)(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) PURE;
  STDMETHOD(GetAdapterDisplayMode)(UINT Adapter, D3DDISPLAYMODE* pMode) PURE;
  STDMETHOD(CheckDeviceType)(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                             D3DFORMAT BackBufferFormat, BOOL bWindowed) PURE;
  STDMETHOD(CheckDeviceFormat)(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                               DWORD Usage, D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) PURE;
  STDMETHOD(CheckDeviceMultiSampleType)(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                        BOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType,
                                        DWORD* pQualityLevels) PURE;
  STDMETHOD(CheckDepthStencilMatch)(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                    D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) PURE;
  STDMETHOD(CheckDeviceFormatConversion)(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SourceFormat,
                                         D3DFORMAT TargetFormat) PURE;
  STDMETHOD(GetDeviceCaps)(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) PURE;
  STDMETHOD_(HMONITOR, GetAdapterMonitor)(UINT Adapter) PURE;
  // The new device is written through ppReturnedDeviceInterface. BehaviorFlags takes the
  // D3DCREATE_* bits. pPresentationParameters is a non-const pointer, so the callee is allowed to
  // write back into the caller's structure.
  STDMETHOD(CreateDevice)(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                          D3DPRESENT_PARAMETERS* pPresentationParameters,
                          IDirect3DDevice9** ppReturnedDeviceInterface) PURE;
};

// The device: resource creation, state setting and drawing. Methods that hand back an interface
// through a double pointer follow the COM rule: the caller receives a reference it must Release.
// Slot numbering works as for IDirect3D9, with TestCooperativeLevel at slot 3.
struct IDirect3DDevice9 : public IUnknown {
  STDMETHOD(TestCooperativeLevel)() PURE;
  STDMETHOD_(UINT, GetAvailableTextureMem)() PURE;
  STDMETHOD(EvictManagedResources)() PURE;
  STDMETHOD(GetDirect3D)(IDirect3D9** ppD3D9) PURE;
  STDMETHOD(GetDeviceCaps)(D3DCAPS9* pCaps) PURE;
  STDMETHOD(GetDisplayMode)(UINT iSwapChain, D3DDISPLAYMODE* pMode) PURE;
  STDMETHOD(GetCreationParameters)(D3DDEVICE_CREATION_PARAMETERS* pParameters) PURE;
  STDMETHOD(SetCursorProperties)(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface9* pCursorBitmap) PURE;
  // Returns void, so nothing reports failure. Flags is 0 or D3DCURSOR_IMMEDIATE_UPDATE.
  STDMETHOD_(void, SetCursorPosition)(int X, int Y, DWORD Flags) PURE;
  STDMETHOD_(BOOL, ShowCursor)(BOOL bShow) PURE;
  STDMETHOD(CreateAdditionalSwapChain)(D3DPRESENT_PARAMETERS* pPresentationParameters,
                                       IDirect3DSwapChain9** pSwapChain) PURE;
  // iSwapChain ranges from 0 to GetNumberOfSwapChains() minus one. The same rule applies in
  // GetDisplayMode, GetBackBuffer, GetRasterStatus, GetFrontBufferData and the gamma methods.
  STDMETHOD(GetSwapChain)(UINT iSwapChain, IDirect3DSwapChain9** pSwapChain) PURE;
  STDMETHOD_(UINT, GetNumberOfSwapChains)() PURE;
  // Takes the same D3DPRESENT_PARAMETERS structure as CreateDevice, again through a non-const
  // pointer.
  STDMETHOD(Reset)(D3DPRESENT_PARAMETERS* pPresentationParameters) PURE;
  STDMETHOD(Present)(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                     const RGNDATA* pDirtyRegion) PURE;
  STDMETHOD(GetBackBuffer)(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                           IDirect3DSurface9** ppBackBuffer) PURE;
  STDMETHOD(GetRasterStatus)(UINT iSwapChain, D3DRASTER_STATUS* pRasterStatus) PURE;
  STDMETHOD(SetDialogBoxMode)(BOOL bEnableDialogs) PURE;
  // Both gamma methods return void, so failure cannot be reported. SetGammaRamp's Flags takes the
  // D3DSGR_* values.
  STDMETHOD_(void, SetGammaRamp)(UINT iSwapChain, DWORD Flags, const D3DGAMMARAMP* pRamp) PURE;
  STDMETHOD_(void, GetGammaRamp)(UINT iSwapChain, D3DGAMMARAMP* pRamp) PURE;
  // Levels counts mip levels, and 0 asks for the full chain down to 1x1. For 256x128 that is 9
  // levels, halving the longer side 256, 128, …, 1. pSharedHandle is an optional handle pointer,
  // as in the other Create methods.
  STDMETHOD(CreateTexture)(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                           IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) PURE;
  STDMETHOD(CreateVolumeTexture)(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                 D3DFORMAT Format, D3DPOOL Pool, IDirect3DVolumeTexture9** ppVolumeTexture,
                                 HANDLE* pSharedHandle) PURE;
  STDMETHOD(CreateCubeTexture)(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                               IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) PURE;
  // Length is in bytes, not vertices: 100 vertices of a 32-byte layout need a Length of 3200.
  STDMETHOD(CreateVertexBuffer)(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) PURE;
  // Format chooses 16-bit or 32-bit indices (D3DFMT_INDEX16 or D3DFMT_INDEX32). Length is again in
  // bytes, so 300 16-bit indices need 600.
  STDMETHOD(CreateIndexBuffer)(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                               IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) PURE;
  STDMETHOD(CreateRenderTarget)(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                DWORD MultisampleQuality, BOOL Lockable, IDirect3DSurface9** ppSurface,
                                HANDLE* pSharedHandle) PURE;
  STDMETHOD(CreateDepthStencilSurface)(UINT Width, UINT Height, D3DFORMAT Format,
                                       D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                       BOOL Discard, IDirect3DSurface9** ppSurface,
                                       HANDLE* pSharedHandle) PURE;
  // Copies the pSourceRect region of the source to pDestPoint on the destination. A null rect
  // means the whole source surface.
  STDMETHOD(UpdateSurface)(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                           IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint) PURE;
  STDMETHOD(UpdateTexture)(IDirect3DBaseTexture9* pSourceTexture,
                           IDirect3DBaseTexture9* pDestinationTexture) PURE;
  STDMETHOD(GetRenderTargetData)(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) PURE;
  STDMETHOD(GetFrontBufferData)(UINT iSwapChain, IDirect3DSurface9* pDestSurface) PURE;
  // Unlike UpdateSurface, the source and destination rectangles may differ in size, and Filter
  // chooses how the pixels are resampled.
  STDMETHOD(StretchRect)(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                         IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                         D3DTEXTUREFILTERTYPE Filter) PURE;
  // A null pRect fills the whole surface with color.
  STDMETHOD(ColorFill)(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color) PURE;
  STDMETHOD(CreateOffscreenPlainSurface)(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                         IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) PURE;
  // RenderTargetIndex 0 is the primary target; higher indices address additional simultaneous
  // targets.
  STDMETHOD(SetRenderTarget)(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) PURE;
  STDMETHOD(GetRenderTarget)(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) PURE;
  STDMETHOD(SetDepthStencilSurface)(IDirect3DSurface9* pNewZStencil) PURE;
  STDMETHOD(GetDepthStencilSurface)(IDirect3DSurface9** ppZStencilSurface) PURE;
  // Drawing calls belong between BeginScene and EndScene, and each BeginScene pairs with one
  // EndScene.
  STDMETHOD(BeginScene)() PURE;
  STDMETHOD(EndScene)() PURE;
  // Count gives the number of rectangles in pRects. Count 0 with a null pRects clears the whole
  // viewport. Flags selects which of colour, Z and stencil are cleared to Color, Z and Stencil.
  STDMETHOD(Clear)(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                   DWORD Stencil) PURE;
  // SetTransform replaces the matrix stored for State. MultiplyTransform instead combines pMatrix
  // with the matrix already stored there.
  STDMETHOD(SetTransform)(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) PURE;
  STDMETHOD(GetTransform)(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) PURE;
  STDMETHOD(MultiplyTransform)(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) PURE;
  STDMETHOD(SetViewport)(const D3DVIEWPORT9* pViewport) PURE;
  STDMETHOD(GetViewport)(D3DVIEWPORT9* pViewport) PURE;
  STDMETHOD(SetMaterial)(const D3DMATERIAL9* pMaterial) PURE;
  STDMETHOD(GetMaterial)(D3DMATERIAL9* pMaterial) PURE;
  // Lights are addressed by Index. SetLight stores the parameters, while LightEnable switches the
  // light on or off separately, so setting a light does not turn it on.
  STDMETHOD(SetLight)(DWORD Index, const D3DLIGHT9* pLight) PURE;
  STDMETHOD(GetLight)(DWORD Index, D3DLIGHT9* pLight) PURE;
  STDMETHOD(LightEnable)(DWORD Index, BOOL Enable) PURE;
  STDMETHOD(GetLightEnable)(DWORD Index, BOOL* pEnable) PURE;
  STDMETHOD(SetClipPlane)(DWORD Index, const float* pPlane) PURE;
  STDMETHOD(GetClipPlane)(DWORD Index, float* pPlane) PURE;
  // Values travel as DWORD. A float-valued state is passed by copying its 32 bits into the DWORD,
  // not by numeric conversion.
  STDMETHOD(SetRenderState)(D3DRENDERSTATETYPE State, DWORD Value) PURE;
  STDMETHOD(GetRenderState)(D3DRENDERSTATETYPE State, DWORD* pValue) PURE;
  // CreateStateBlock builds a block for a preset group of states. Alternatively, BeginStateBlock
  // and EndStateBlock record the Set calls made between them into a new block.
  STDMETHOD(CreateStateBlock)(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) PURE;
  STDMETHOD(BeginStateBlock)() PURE;
  STDMETHOD(EndStateBlock)(IDirect3DStateBlock9** ppSB) PURE;
  STDMETHOD(SetClipStatus)(const D3DCLIPSTATUS9* pClipStatus) PURE;
  STDMETHOD(GetClipStatus)(D3DCLIPSTATUS9* pClipStatus) PURE;
  STDMETHOD(GetTexture)(DWORD Stage, IDirect3DBaseTexture9** ppTexture) PURE;
  // Stage indexes texture stages. Sampler state is addressed separately through Sampler in
  // Get/SetSamplerState.
  STDMETHOD(SetTexture)(DWORD Stage, IDirect3DBaseTexture9* pTexture) PURE;
  STDMETHOD(GetTextureStageState)(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) PURE;
  STDMETHOD(SetTextureStageState)(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) PURE;
  STDMETHOD(GetSamplerState)(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) PURE;
  STDMETHOD(SetSamplerState)(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) PURE;
  // Writes through pNumPasses the number of passes the current state needs.
  STDMETHOD(ValidateDevice)(DWORD* pNumPasses) PURE;
  STDMETHOD(SetPaletteEntries)(UINT PaletteNumber, const PALETTEENTRY* pEntries) PURE;
  STDMETHOD(GetPaletteEntries)(UINT PaletteNumber, PALETTEENTRY* pEntries) PURE;
  STDMETHOD(SetCurrentTexturePalette)(UINT PaletteNumber) PURE;
  STDMETHOD(GetCurrentTexturePalette)(UINT* PaletteNumber) PURE;
  STDMETHOD(SetScissorRect)(const RECT* pRect) PURE;
  STDMETHOD(GetScissorRect)(RECT* pRect) PURE;
  STDMETHOD(SetSoftwareVertexProcessing)(BOOL bSoftware) PURE;
  STDMETHOD_(BOOL, GetSoftwareVertexProcessing)() PURE;
  STDMETHOD(SetNPatchMode)(float nSegments) PURE;
  STDMETHOD_(float, GetNPatchMode)() PURE;
  // PrimitiveCount counts primitives, not vertices, starting at StartVertex in the bound streams.
  // Two triangles in a triangle list read 6 vertices; two in a triangle strip read 4.
  STDMETHOD(DrawPrimitive)(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) PURE;
  // BaseVertexIndex is added to each index read from the buffer set by SetIndices, starting at
  // startIndex, so index 3 with a base of 10 reads vertex 13. MinVertexIndex and NumVertices bound
  // the vertex range those indices reach.
  STDMETHOD(DrawIndexedPrimitive)(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                                  UINT NumVertices, UINT startIndex, UINT primCount) PURE;
  // The UP variants read vertices from caller memory as stream zero, with VertexStreamZeroStride
  // bytes between vertices, instead of from a bound vertex buffer.
  STDMETHOD(DrawPrimitiveUP)(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                             const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) PURE;
  // pIndexData is read as 16-bit or 32-bit indices according to IndexDataFormat.
  STDMETHOD(DrawIndexedPrimitiveUP)(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                    UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                    const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) PURE;
  STDMETHOD(ProcessVertices)(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                             IDirect3DVertexBuffer9* pDestBuffer, IDirect3DVertexDeclaration9* pVertexDecl,
                             DWORD Flags) PURE;
  // pVertexElements is an array of D3DVERTEXELEMENT9 terminated by a D3DDECL_END entry.
  STDMETHOD(CreateVertexDeclaration)(const D3DVERTEXELEMENT9* pVertexElements,
                                     IDirect3DVertexDeclaration9** ppDecl) PURE;
  STDMETHOD(SetVertexDeclaration)(IDirect3DVertexDeclaration9* pDecl) PURE;
  STDMETHOD(GetVertexDeclaration)(IDirect3DVertexDeclaration9** ppDecl) PURE;
  // Describes the vertex layout by an FVF code, as an alternative to SetVertexDeclaration.
  STDMETHOD(SetFVF)(DWORD FVF) PURE;
  STDMETHOD(GetFVF)(DWORD* pFVF) PURE;
  STDMETHOD(CreateVertexShader)(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) PURE;
  STDMETHOD(SetVertexShader)(IDirect3DVertexShader9* pShader) PURE;
  STDMETHOD(GetVertexShader)(IDirect3DVertexShader9** ppShader) PURE;
  STDMETHOD(SetVertexShaderConstantF)(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) PURE;
  STDMETHOD(GetVertexShaderConstantF)(UINT StartRegister, float* pConstantData, UINT Vector4fCount) PURE;
  STDMETHOD(SetVertexShaderConstantI)(UINT StartRegister, const int* pConstantData, UINT Vector4iCount) PURE;
  STDMETHOD(GetVertexShaderConstantI)(UINT StartRegister, int* pConstantData, UINT Vector4iCount) PURE;
  STDMETHOD(SetVertexShaderConstantB)(UINT StartRegister, const BOOL* pConstantData, UINT BoolCount) PURE;
  STDMETHOD(GetVertexShaderConstantB)(UINT StartRegister, BOOL* pConstantData, UINT BoolCount) PURE;
  // OffsetInBytes is where the first vertex starts in the buffer, and Stride is the byte distance
  // between consecutive vertices.
  STDMETHOD(SetStreamSource)(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                             UINT Stride) PURE;
  STDMETHOD(GetStreamSource)(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                             UINT* pStride) PURE;
  STDMETHOD(SetStreamSourceFreq)(UINT StreamNumber, UINT Setting) PURE;
  STDMETHOD(GetStreamSourceFreq)(UINT StreamNumber, UINT* pSetting) PURE;
  STDMETHOD(SetIndices)(IDirect3DIndexBuffer9* pIndexData) PURE;
  STDMETHOD(GetIndices)(IDirect3DIndexBuffer9** ppIndexData) PURE;
  // The pixel-shader methods follow the same pattern and counting rules as the vertex-shader
  // methods above.
  STDMETHOD(CreatePixelShader)(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) PURE;
  STDMETHOD(SetPixelShader)(IDirect3DPixelShader9* pShader) PURE;
  STDMETHOD(GetPixelShader)(IDirect3DPixelShader9** ppShader) PURE;
  STDMETHOD(SetPixelShaderConstantF)(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) PURE;
  STDMETHOD(GetPixelShaderConstantF)(UINT StartRegister, float* pConstantData, UINT Vector4fCount) PURE;
  STDMETHOD(SetPixelShaderConstantI)(UINT StartRegister, const int* pConstantData, UINT Vector4iCount) PURE;
  STDMETHOD(GetPixelShaderConstantI)(UINT StartRegister, int* pConstantData, UINT Vector4iCount) PURE;
  STDMETHOD(SetPixelShaderConstantB)(UINT StartRegister, const BOOL* pConstantData, UINT BoolCount) PURE;
  STDMETHOD(GetPixelShaderConstantB)(UINT StartRegister, BOOL* pConstantData, UINT BoolCount) PURE;
  // Handle names a patch that DeletePatch later frees.
  STDMETHOD(DrawRectPatch)(UINT Handle, const float* pNumSegs, const D3DRECTPATCH_INFO* pRectPatchInfo) PURE;
  STDMETHOD(DrawTriPatch)(UINT Handle, const float* pNumSegs, const D3DTRIPATCH_INFO* pTriPatchInfo) PURE;
  STDMETHOD(DeletePatch)(UINT Handle) PURE;
  STDMETHOD(CreateQuery)(D3DQUERYTYPE Type, IDirect3DQuery9** ppQuery) PURE;
};

// The base for textures, surfaces and buffers. Private data is stored under a GUID key and freed
// with FreePrivateData.
struct IDirect3DResource9 : public IUnknown {
  STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) PURE;
  STDMETHOD(SetPrivateData)(REFGUID refguid, const void* pData, DWORD SizeOfData, DWORD Flags) PURE;
  // *pSizeOfData is read as the capacity of pData and written back with the stored size.
  STDMETHOD(GetPrivateData)(REFGUID refguid, void* pData, DWORD* pSizeOfData) PURE;
  STDMETHOD(FreePrivateData)(REFGUID refguid) PURE;
  // Returns the previous priority.
  STDMETHOD_(DWORD, SetPriority)(DWORD PriorityNew) PURE;
  STDMETHOD_(DWORD, GetPriority)() PURE;
  STDMETHOD_(void, PreLoad)() PURE;
  STDMETHOD_(D3DRESOURCETYPE, GetType)() PURE;
};

// Adds mip-level control to every texture kind.
struct IDirect3DBaseTexture9 : public IDirect3DResource9 {
  STDMETHOD_(DWORD, SetLOD)(DWORD LODNew) PURE;
  STDMETHOD_(DWORD, GetLOD)() PURE;
  // Level arguments in the texture interfaces below range from 0 to GetLevelCount() minus one,
  // with level 0 the largest.
  STDMETHOD_(DWORD, GetLevelCount)() PURE;
  STDMETHOD(SetAutoGenFilterType)(D3DTEXTUREFILTERTYPE FilterType) PURE;
  STDMETHOD_(D3DTEXTUREFILTERTYPE, GetAutoGenFilterType)() PURE;
  STDMETHOD_(void, GenerateMipSubLevels)() PURE;
};

// LockRect gives access to one level's pixels through D3DLOCKED_RECT until UnlockRect is called on
// the same level. A null pRect locks the whole level.
struct IDirect3DTexture9 : public IDirect3DBaseTexture9 {
  STDMETHOD(GetLevelDesc)(UINT Level, D3DSURFACE_DESC* pDesc) PURE;
  STDMETHOD(GetSurfaceLevel)(UINT Level, IDirect3DSurface9** ppSurfaceLevel) PURE;
  STDMETHOD(LockRect)(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) PURE;
  STDMETHOD(UnlockRect)(UINT Level) PURE;
  STDMETHOD(AddDirtyRect)(const RECT* pDirtyRect) PURE;
};

// Every per-level call here also names a cube face, so a pixel is addressed by face plus level.
struct IDirect3DCubeTexture9 : public IDirect3DBaseTexture9 {
  STDMETHOD(GetLevelDesc)(UINT Level, D3DSURFACE_DESC* pDesc) PURE;
  STDMETHOD(GetCubeMapSurface)(D3DCUBEMAP_FACES FaceType, UINT Level, IDirect3DSurface9** ppCubeMapSurface) PURE;
  STDMETHOD(LockRect)(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                      DWORD Flags) PURE;
  STDMETHOD(UnlockRect)(D3DCUBEMAP_FACES FaceType, UINT Level) PURE;
  STDMETHOD(AddDirtyRect)(D3DCUBEMAP_FACES FaceType, const RECT* pDirtyRect) PURE;
};

// Volume levels are locked as boxes, and each level is handed out as an IDirect3DVolume9.
struct IDirect3DVolumeTexture9 : public IDirect3DBaseTexture9 {
  STDMETHOD(GetLevelDesc)(UINT Level, D3DVOLUME_DESC* pDesc) PURE;
  STDMETHOD(GetVolumeLevel)(UINT Level, IDirect3DVolume9** ppVolumeLevel) PURE;
  STDMETHOD(LockBox)(UINT Level, D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags) PURE;
  STDMETHOD(UnlockBox)(UINT Level) PURE;
  STDMETHOD(AddDirtyBox)(const D3DBOX* pDirtyBox) PURE;
};

struct IDirect3DSurface9 : public IDirect3DResource9 {
  // riid selects the interface wanted for the owner, for example IID_IDirect3DTexture9 for a
  // surface obtained from a texture level.
  STDMETHOD(GetContainer)(REFIID riid, void** ppContainer) PURE;
  STDMETHOD(GetDesc)(D3DSURFACE_DESC* pDesc) PURE;
  STDMETHOD(LockRect)(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) PURE;
  STDMETHOD(UnlockRect)() PURE;
  // GetDC pairs with ReleaseDC on the same surface.
  STDMETHOD(GetDC)(HDC* phdc) PURE;
  STDMETHOD(ReleaseDC)(HDC hdc) PURE;
};

// Not derived from IDirect3DResource9, so it redeclares GetDevice and the private-data trio and
// has no priority, PreLoad or GetType. As a result, GetContainer is slot 7 here but slot 11 on
// IDirect3DSurface9.
struct IDirect3DVolume9 : public IUnknown {
  STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) PURE;
  STDMETHOD(SetPrivateData)(REFGUID refguid, const void* pData, DWORD SizeOfData, DWORD Flags) PURE;
  STDMETHOD(GetPrivateData)(REFGUID refguid, void* pData, DWORD* pSizeOfData) PURE;
  STDMETHOD(FreePrivateData)(REFGUID refguid) PURE;
  STDMETHOD(GetContainer)(REFIID riid, void** ppContainer) PURE;
  STDMETHOD(GetDesc)(D3DVOLUME_DESC* pDesc) PURE;
  STDMETHOD(LockBox)(D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox, DWORD Flags) PURE;
  STDMETHOD(UnlockBox)() PURE;
};

// Lock with OffsetToLock and SizeToLock both 0 locks the whole buffer. The pointer written to
// *ppbData is for use until Unlock.
struct IDirect3DVertexBuffer9 : public IDirect3DResource9 {
  STDMETHOD(Lock)(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) PURE;
  STDMETHOD(Unlock)() PURE;
  STDMETHOD(GetDesc)(D3DVERTEXBUFFER_DESC* pDesc) PURE;
};

struct IDirect3DIndexBuffer9 : public IDirect3DResource9 {
  STDMETHOD(Lock)(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) PURE;
  STDMETHOD(Unlock)() PURE;
  STDMETHOD(GetDesc)(D3DINDEXBUFFER_DESC* pDesc) PURE;
};

// Capture reads the device's current values for the states held by the block; Apply writes them
// back to the device.
struct IDirect3DStateBlock9 : public IUnknown {
  STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) PURE;
  STDMETHOD(Capture)() PURE;
  STDMETHOD(Apply)() PURE;
};

struct IDirect3DVertexDeclaration9 : public IUnknown {
  STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) PURE;
  // *pNumElements reports how many D3DVERTEXELEMENT9 entries the declaration holds.
  STDMETHOD(GetDeclaration)(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) PURE;
};

struct IDirect3DVertexShader9 : public IUnknown {
  STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) PURE;
  // Call first with a null pData to learn the size through pSizeOfData, then again with a buffer
  // of that size.
  STDMETHOD(GetFunction)(void* pData, UINT* pSizeOfData) PURE;
};

struct IDirect3DPixelShader9 : public IUnknown {
  STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) PURE;
  STDMETHOD(GetFunction)(void* pData, UINT* pSizeOfData) PURE;
};

struct IDirect3DSwapChain9 : public IUnknown {
  // Matches IDirect3DDevice9::Present with an extra dwFlags argument.
  STDMETHOD(Present)(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                     const RGNDATA* pDirtyRegion, DWORD dwFlags) PURE;
  STDMETHOD(GetFrontBufferData)(IDirect3DSurface9* pDestSurface) PURE;
  STDMETHOD(GetBackBuffer)(UINT iBackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** ppBackBuffer) PURE;
  STDMETHOD(GetRasterStatus)(D3DRASTER_STATUS* pRasterStatus) PURE;
  STDMETHOD(GetDisplayMode)(D3DDISPLAYMODE* pMode) PURE;
  STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) PURE;
  STDMETHOD(GetPresentParameters)(D3DPRESENT_PARAMETERS* pPresentationParameters) PURE;
};

// Issue marks the query, and GetData reads the result into a buffer of dwSize bytes, normally
// GetDataSize() bytes.
struct IDirect3DQuery9 : public IUnknown {
  STDMETHOD(GetDevice)(IDirect3DDevice9** ppDevice) PURE;
  STDMETHOD_(D3DQUERYTYPE, GetType)() PURE;
  STDMETHOD_(DWORD, GetDataSize)() PURE;
  STDMETHOD(Issue)(DWORD dwIssueFlags) PURE;
  STDMETHOD(GetData)(void* pData, DWORD dwSize, DWORD dwGetDataFlags) PURE;
};

// Each LP and P spelling names the same pointer type, so the two are interchangeable.
typedef IDirect3D9 *LPDIRECT3D9, *PDIRECT3D9;
typedef IDirect3DDevice9 *LPDIRECT3DDEVICE9, *PDIRECT3DDEVICE9;
typedef IDirect3DResource9 *LPDIRECT3DRESOURCE9, *PDIRECT3DRESOURCE9;
typedef IDirect3DBaseTexture9 *LPDIRECT3DBASETEXTURE9, *PDIRECT3DBASETEXTURE9;
typedef IDirect3DTexture9 *LPDIRECT3DTEXTURE9, *PDIRECT3DTEXTURE9;
typedef IDirect3DCubeTexture9 *LPDIRECT3DCUBETEXTURE9, *PDIRECT3DCUBETEXTURE9;
typedef IDirect3DVolumeTexture9 *LPDIRECT3DVOLUMETEXTURE9, *PDIRECT3DVOLUMETEXTURE9;
typedef IDirect3DSurface9 *LPDIRECT3DSURFACE9, *PDIRECT3DSURFACE9;
typedef IDirect3DVolume9 *LPDIRECT3DVOLUME9, *PDIRECT3DVOLUME9;
typedef IDirect3DVertexBuffer9 *LPDIRECT3DVERTEXBUFFER9, *PDIRECT3DVERTEXBUFFER9;
typedef IDirect3DIndexBuffer9 *LPDIRECT3DINDEXBUFFER9, *PDIRECT3DINDEXBUFFER9;
typedef IDirect3DStateBlock9 *LPDIRECT3DSTATEBLOCK9, *PDIRECT3DSTATEBLOCK9;
typedef IDirect3DVertexDeclaration9 *LPDIRECT3DVERTEXDECLARATION9, *PDIRECT3DVERTEXDECLARATION9;
typedef IDirect3DVertexShader9 *LPDIRECT3DVERTEXSHADER9, *PDIRECT3DVERTEXSHADER9;
typedef IDirect3DPixelShader9 *LPDIRECT3DPIXELSHADER9, *PDIRECT3DPIXELSHADER9;
typedef IDirect3DSwapChain9 *LPDIRECT3DSWAPCHAIN9, *PDIRECT3DSWAPCHAIN9;
typedef IDirect3DQuery9 *LPDIRECT3DQUERY9, *PDIRECT3DQUERY9;

// Uses C linkage and the WINAPI calling convention, so the symbol is found by its plain name.
extern "C" IDirect3D9* WINAPI Direct3DCreate9(UINT SDKVersion);
