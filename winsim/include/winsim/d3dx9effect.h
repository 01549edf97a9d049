// The D3DX9 effect framework: ID3DXEffectPool, ID3DXBaseEffect and ID3DXEffect in the SDK's
// method order, their descriptions, parameter classes and types, and the D3DXFX_* flags.
#pragma once

#include "d3dx9core.h"
#include "d3dx9math.h"
#include "d3dx9shader.h"

// Bits for ID3DXEffect::Begin's Flags. With none set, Begin saves device state and End restores
// it. DONOTSAVESTATE skips all of that, while the next two leave out only shader state or only
// sampler state.
#define D3DXFX_DONOTSAVESTATE (1 << 0)
#define D3DXFX_DONOTSAVESHADERSTATE (1 << 1)
#define D3DXFX_DONOTSAVESAMPLERSTATE (1 << 2)
// Effect-creation Flags bits, placed far above the Begin bits so the two sets never overlap.
#define D3DXFX_NOT_CLONEABLE (1 << 11)
#define D3DXFX_LARGEADDRESSAWARE (1 << 17)

// Bits that appear in D3DXPARAMETER_DESC::Flags. SHARED marks a parameter that is shared through
// an effect pool.
#define D3DX_PARAMETER_SHARED (1 << 0)
#define D3DX_PARAMETER_LITERAL (1 << 1)
#define D3DX_PARAMETER_ANNOTATION (1 << 2)

// The FORCE_DWORD entry keeps this enum, and the next, 32 bits wide, so the structures that hold
// them keep a fixed layout.
typedef enum _D3DXPARAMETER_CLASS {
  D3DXPC_SCALAR,
  D3DXPC_VECTOR,
  D3DXPC_MATRIX_ROWS,
  // ROWS and COLUMNS tell how a matrix parameter is laid out, which is what SetMatrix and
  // SetMatrixTranspose account for.
  D3DXPC_MATRIX_COLUMNS,
  D3DXPC_OBJECT,
  D3DXPC_STRUCT,
  D3DXPC_FORCE_DWORD = 0x7fffffff
} D3DXPARAMETER_CLASS, *LPD3DXPARAMETER_CLASS;

// Type is combined with Class, Rows and Columns to describe a parameter. A float4x4 has class
// MATRIX_ROWS or MATRIX_COLUMNS, type FLOAT, Rows 4, Columns 4 and Bytes 64.
typedef enum _D3DXPARAMETER_TYPE {
  D3DXPT_VOID,
  D3DXPT_BOOL,
  D3DXPT_INT,
  D3DXPT_FLOAT,
  D3DXPT_STRING,
  D3DXPT_TEXTURE,
  D3DXPT_TEXTURE1D,
  D3DXPT_TEXTURE2D,
  D3DXPT_TEXTURE3D,
  D3DXPT_TEXTURECUBE,
  D3DXPT_SAMPLER,
  D3DXPT_SAMPLER1D,
  D3DXPT_SAMPLER2D,
  D3DXPT_SAMPLER3D,
  D3DXPT_SAMPLERCUBE,
  D3DXPT_PIXELSHADER,
  D3DXPT_VERTEXSHADER,
  D3DXPT_PIXELFRAGMENT,
  D3DXPT_VERTEXFRAGMENT,
  D3DXPT_UNSUPPORTED,
  D3DXPT_FORCE_DWORD = 0x7fffffff
} D3DXPARAMETER_TYPE, *LPD3DXPARAMETER_TYPE;

typedef struct _D3DXEFFECT_DESC {
  LPCSTR Creator;
  UINT Parameters;
  UINT Techniques;
  UINT Functions;
} D3DXEFFECT_DESC;

// Elements is 0 for a parameter that is not an array. Annotations is the index range for
// GetAnnotation on this parameter, and StructMembers is the range for GetParameter(handle, i) on a
// struct.
typedef struct _D3DXPARAMETER_DESC {
  LPCSTR Name;
  LPCSTR Semantic;
  D3DXPARAMETER_CLASS Class;
  D3DXPARAMETER_TYPE Type;
  UINT Rows;
  UINT Columns;
  UINT Elements;
  UINT Annotations;
  UINT StructMembers;
  DWORD Flags;
  UINT Bytes;
} D3DXPARAMETER_DESC;

typedef struct _D3DXTECHNIQUE_DESC {
  LPCSTR Name;
  UINT Passes;
  UINT Annotations;
} D3DXTECHNIQUE_DESC;

// Each function pointer addresses the bytecode of that pass's shader.
typedef struct _D3DXPASS_DESC {
  LPCSTR Name;
  UINT Annotations;
  const DWORD* pVertexShaderFunction;
  const DWORD* pPixelShaderFunction;
} D3DXPASS_DESC;

typedef struct _D3DXFUNCTION_DESC {
  LPCSTR Name;
  UINT Annotations;
} D3DXFUNCTION_DESC;

struct ID3DXEffectPool;
struct ID3DXBaseEffect;
struct ID3DXEffect;
struct ID3DXEffectStateManager;
typedef ID3DXEffectPool *LPD3DXEFFECTPOOL, *PD3DXEFFECTPOOL;
typedef ID3DXBaseEffect *LPD3DXBASEEFFECT, *PD3DXBASEEFFECT;
typedef ID3DXEffect *LPD3DXEFFECT, *PD3DXEFFECT;
typedef ID3DXEffectStateManager *LPD3DXEFFECTSTATEMANAGER, *PD3DXEFFECTSTATEMANAGER;

extern "C" const IID IID_ID3DXEffectPool;
extern "C" const IID IID_ID3DXBaseEffect;
extern "C" const IID IID_ID3DXEffect;
extern "C" const IID IID_ID3DXEffectStateManager;

// Declares only IUnknown's methods. It is passed as pPool to the creation functions so that
// effects can share parameters marked SHARED.
struct ID3DXEffectPool : public IUnknown {};

// Its vtable order matters just as for the Direct3D interfaces: ID3DXEffect appends its own
// methods after these.
struct ID3DXBaseEffect : public IUnknown {
  STDMETHOD(GetDesc)(D3DXEFFECT_DESC* pDesc) PURE;
  STDMETHOD(GetParameterDesc)(D3DXHANDLE hParameter, D3DXPARAMETER_DESC* pDesc) PURE;
  STDMETHOD(GetTechniqueDesc)(D3DXHANDLE hTechnique, D3DXTECHNIQUE_DESC* pDesc) PURE;
  STDMETHOD(GetPassDesc)(D3DXHANDLE hPass, D3DXPASS_DESC* pDesc) PURE;
  STDMETHOD(GetFunctionDesc)(D3DXHANDLE hShader, D3DXFUNCTION_DESC* pDesc) PURE;
  // A null hParameter enumerates top-level parameters, with Index below
  // D3DXEFFECT_DESC::Parameters. A struct handle enumerates its members instead.
  STDMETHOD_(D3DXHANDLE, GetParameter)(D3DXHANDLE hParameter, UINT Index) PURE;
  STDMETHOD_(D3DXHANDLE, GetParameterByName)(D3DXHANDLE hParameter, LPCSTR pName) PURE;
  STDMETHOD_(D3DXHANDLE, GetParameterBySemantic)(D3DXHANDLE hParameter, LPCSTR pSemantic) PURE;
  // Index selects an element of an array parameter, below D3DXPARAMETER_DESC::Elements.
  STDMETHOD_(D3DXHANDLE, GetParameterElement)(D3DXHANDLE hParameter, UINT Index) PURE;
  STDMETHOD_(D3DXHANDLE, GetTechnique)(UINT Index) PURE;
  STDMETHOD_(D3DXHANDLE, GetTechniqueByName)(LPCSTR pName) PURE;
  STDMETHOD_(D3DXHANDLE, GetPass)(D3DXHANDLE hTechnique, UINT Index) PURE;
  STDMETHOD_(D3DXHANDLE, GetPassByName)(D3DXHANDLE hTechnique, LPCSTR pName) PURE;
  STDMETHOD_(D3DXHANDLE, GetFunction)(UINT Index) PURE;
  STDMETHOD_(D3DXHANDLE, GetFunctionByName)(LPCSTR pName) PURE;
  STDMETHOD_(D3DXHANDLE, GetAnnotation)(D3DXHANDLE hObject, UINT Index) PURE;
  STDMETHOD_(D3DXHANDLE, GetAnnotationByName)(D3DXHANDLE hObject, LPCSTR pName) PURE;
  // Bytes is the size of the raw copy, for example 64 for a float4x4.
  STDMETHOD(SetValue)(D3DXHANDLE hParameter, LPCVOID pData, UINT Bytes) PURE;
  STDMETHOD(GetValue)(D3DXHANDLE hParameter, LPVOID pData, UINT Bytes) PURE;
  STDMETHOD(SetBool)(D3DXHANDLE hParameter, BOOL b) PURE;
  STDMETHOD(GetBool)(D3DXHANDLE hParameter, BOOL* pb) PURE;
  STDMETHOD(SetBoolArray)(D3DXHANDLE hParameter, const BOOL* pb, UINT Count) PURE;
  STDMETHOD(GetBoolArray)(D3DXHANDLE hParameter, BOOL* pb, UINT Count) PURE;
  STDMETHOD(SetInt)(D3DXHANDLE hParameter, INT n) PURE;
  STDMETHOD(GetInt)(D3DXHANDLE hParameter, INT* pn) PURE;
  STDMETHOD(SetIntArray)(D3DXHANDLE hParameter, const INT* pn, UINT Count) PURE;
  STDMETHOD(GetIntArray)(D3DXHANDLE hParameter, INT* pn, UINT Count) PURE;
  STDMETHOD(SetFloat)(D3DXHANDLE hParameter, FLOAT f) PURE;
  STDMETHOD(GetFloat)(D3DXHANDLE hParameter, FLOAT* pf) PURE;
  STDMETHOD(SetFloatArray)(D3DXHANDLE hParameter, const FLOAT* pf, UINT Count) PURE;
  STDMETHOD(GetFloatArray)(D3DXHANDLE hParameter, FLOAT* pf, UINT Count) PURE;
  STDMETHOD(SetVector)(D3DXHANDLE hParameter, const D3DXVECTOR4* pVector) PURE;
  STDMETHOD(GetVector)(D3DXHANDLE hParameter, D3DXVECTOR4* pVector) PURE;
  STDMETHOD(SetVectorArray)(D3DXHANDLE hParameter, const D3DXVECTOR4* pVector, UINT Count) PURE;
  STDMETHOD(GetVectorArray)(D3DXHANDLE hParameter, D3DXVECTOR4* pVector, UINT Count) PURE;
  // The Transpose forms transpose the matrix on the way in or out. The Pointer forms take an array
  // of matrix pointers instead of a contiguous array.
  STDMETHOD(SetMatrix)(D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix) PURE;
  STDMETHOD(GetMatrix)(D3DXHANDLE hParameter, D3DXMATRIX* pMatrix) PURE;
  STDMETHOD(SetMatrixArray)(D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix, UINT Count) PURE;
  STDMETHOD(GetMatrixArray)(D3DXHANDLE hParameter, D3DXMATRIX* pMatrix, UINT Count) PURE;
  STDMETHOD(SetMatrixPointerArray)(D3DXHANDLE hParameter, const D3DXMATRIX** ppMatrix, UINT Count) PURE;
  STDMETHOD(GetMatrixPointerArray)(D3DXHANDLE hParameter, D3DXMATRIX** ppMatrix, UINT Count) PURE;
  STDMETHOD(SetMatrixTranspose)(D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix) PURE;
  STDMETHOD(GetMatrixTranspose)(D3DXHANDLE hParameter, D3DXMATRIX* pMatrix) PURE;
  STDMETHOD(SetMatrixTransposeArray)(D3DXHANDLE hParameter, const D3DXMATRIX* pMatrix, UINT Count) PURE;
  STDMETHOD(GetMatrixTransposeArray)(D3DXHANDLE hParameter, D3DXMATRIX* pMatrix, UINT Count) PURE;
  STDMETHOD(SetMatrixTransposePointerArray)(D3DXHANDLE hParameter, const D3DXMATRIX** ppMatrix, UINT Count) PURE;
  STDMETHOD(GetMatrixTransposePointerArray)(D3DXHANDLE hParameter, D3DXMATRIX** ppMatrix, UINT Count) PURE;
  STDMETHOD(SetString)(D3DXHANDLE hParameter, LPCSTR pString) PURE;
  STDMETHOD(GetString)(D3DXHANDLE hParameter, LPCSTR* ppString) PURE;
  STDMETHOD(SetTexture)(D3DXHANDLE hParameter, LPDIRECT3DBASETEXTURE9 pTexture) PURE;
  STDMETHOD(GetTexture)(D3DXHANDLE hParameter, LPDIRECT3DBASETEXTURE9* ppTexture) PURE;
  STDMETHOD(GetPixelShader)(D3DXHANDLE hParameter, LPDIRECT3DPIXELSHADER9* ppPShader) PURE;
  STDMETHOD(GetVertexShader)(D3DXHANDLE hParameter, LPDIRECT3DVERTEXSHADER9* ppVShader) PURE;
  // Limits the array range used from an array parameter to uStart through uEnd.
  STDMETHOD(SetArrayRange)(D3DXHANDLE hParameter, UINT uStart, UINT uEnd) PURE;
};

// Once installed with SetStateManager, this receives the effect's state changes in place of the
// device. Each method mirrors the device method of the same name.
struct ID3DXEffectStateManager : public IUnknown {
  STDMETHOD(SetTransform)(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) PURE;
  STDMETHOD(SetMaterial)(const D3DMATERIAL9* pMaterial) PURE;
  STDMETHOD(SetLight)(DWORD Index, const D3DLIGHT9* pLight) PURE;
  STDMETHOD(LightEnable)(DWORD Index, BOOL Enable) PURE;
  STDMETHOD(SetRenderState)(D3DRENDERSTATETYPE State, DWORD Value) PURE;
  STDMETHOD(SetTexture)(DWORD Stage, LPDIRECT3DBASETEXTURE9 pTexture) PURE;
  STDMETHOD(SetTextureStageState)(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) PURE;
  STDMETHOD(SetSamplerState)(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) PURE;
  STDMETHOD(SetNPatchMode)(FLOAT NumSegments) PURE;
  STDMETHOD(SetFVF)(DWORD FVF) PURE;
  STDMETHOD(SetVertexShader)(LPDIRECT3DVERTEXSHADER9 pShader) PURE;
  STDMETHOD(SetVertexShaderConstantF)(UINT RegisterIndex, const FLOAT* pConstantData, UINT RegisterCount) PURE;
  STDMETHOD(SetVertexShaderConstantI)(UINT RegisterIndex, const INT* pConstantData, UINT RegisterCount) PURE;
  STDMETHOD(SetVertexShaderConstantB)(UINT RegisterIndex, const BOOL* pConstantData, UINT RegisterCount) PURE;
  STDMETHOD(SetPixelShader)(LPDIRECT3DPIXELSHADER9 pShader) PURE;
  STDMETHOD(SetPixelShaderConstantF)(UINT RegisterIndex, const FLOAT* pConstantData, UINT RegisterCount) PURE;
  STDMETHOD(SetPixelShaderConstantI)(UINT RegisterIndex, const INT* pConstantData, UINT RegisterCount) PURE;
  STDMETHOD(SetPixelShaderConstantB)(UINT RegisterIndex, const BOOL* pConstantData, UINT RegisterCount) PURE;
};

struct ID3DXEffect : public ID3DXBaseEffect {
  STDMETHOD(GetPool)(LPD3DXEFFECTPOOL* ppPool) PURE;
  STDMETHOD(SetTechnique)(D3DXHANDLE hTechnique) PURE;
  STDMETHOD_(D3DXHANDLE, GetCurrentTechnique)() PURE;
  STDMETHOD(ValidateTechnique)(D3DXHANDLE hTechnique) PURE;
  STDMETHOD(FindNextValidTechnique)(D3DXHANDLE hTechnique, D3DXHANDLE* pTechnique) PURE;
  STDMETHOD_(BOOL, IsParameterUsed)(D3DXHANDLE hParameter, D3DXHANDLE hTechnique) PURE;
  // *pPasses receives the pass count. The call order is Begin, then BeginPass(i) for i from 0 to
  // count minus one, each closed by EndPass, and finally End. CommitChanges applies values set
  // between BeginPass and EndPass without restarting the pass.
  STDMETHOD(Begin)(UINT* pPasses, DWORD Flags) PURE;
  STDMETHOD(BeginPass)(UINT Pass) PURE;
  STDMETHOD(CommitChanges)() PURE;
  STDMETHOD(EndPass)() PURE;
  STDMETHOD(End)() PURE;
  STDMETHOD(GetDevice)(LPDIRECT3DDEVICE9* ppDevice) PURE;
  // OnLostDevice is called before the device is Reset, and OnResetDevice after.
  STDMETHOD(OnLostDevice)() PURE;
  STDMETHOD(OnResetDevice)() PURE;
  STDMETHOD(SetStateManager)(LPD3DXEFFECTSTATEMANAGER pManager) PURE;
  STDMETHOD(GetStateManager)(LPD3DXEFFECTSTATEMANAGER* ppManager) PURE;
  // Set calls made between BeginParameterBlock and EndParameterBlock are recorded under the
  // returned handle. ApplyParameterBlock replays them, and DeleteParameterBlock frees them.
  STDMETHOD(BeginParameterBlock)() PURE;
  STDMETHOD_(D3DXHANDLE, EndParameterBlock)() PURE;
  STDMETHOD(ApplyParameterBlock)(D3DXHANDLE hParameterBlock) PURE;
  STDMETHOD(DeleteParameterBlock)(D3DXHANDLE hParameterBlock) PURE;
  STDMETHOD(CloneEffect)(LPDIRECT3DDEVICE9 pDevice, LPD3DXEFFECT* ppEffect) PURE;
  // Writes Bytes bytes starting ByteOffset bytes into the parameter's storage.
  STDMETHOD(SetRawValue)(D3DXHANDLE hParameter, LPCVOID pData, UINT ByteOffset, UINT Bytes) PURE;
};

extern "C" {
HRESULT WINAPI D3DXCreateEffectPool(LPD3DXEFFECTPOOL* ppPool);
// Reads effect source from a file named by an ANSI string. ppCompilationErrors receives a buffer
// holding the compiler messages.
HRESULT WINAPI D3DXCreateEffectFromFileA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, const D3DXMACRO* pDefines,
                                         LPD3DXINCLUDE pInclude, DWORD Flags, LPD3DXEFFECTPOOL pPool,
                                         LPD3DXEFFECT* ppEffect, LPD3DXBUFFER* ppCompilationErrors);
// Compiles from SrcDataLen bytes at pSrcData rather than from a file. The remaining arguments work
// as in the file variant.
HRESULT WINAPI D3DXCreateEffect(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines,
                                LPD3DXINCLUDE pInclude, DWORD Flags, LPD3DXEFFECTPOOL pPool, LPD3DXEFFECT* ppEffect,
                                LPD3DXBUFFER* ppCompilationErrors);
}
