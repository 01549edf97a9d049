// Parameter values: the setters and getters of numbers, vectors, matrices, strings, textures and
// raw bytes, with D3DX's conversions between bool, int and float.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "com/fault.h"
#include "d3dx9/effect.h"
#include "d3d9/texture.h"
#include "d3d9/trace.h"

namespace winsim::d3dx9 {
namespace {

// Converts the four stored bytes to a float according to the parameter's type: a float is returned
// as it is and an int is converted, so INT 7 reads as 7.0f. Any other type is read as a bool, so
// any nonzero word (raw 2, for example) reads as 1.0f. memcpy keeps the read free of alignment and
// aliasing assumptions.
float ReadFloat(const BYTE* data, D3DXPARAMETER_TYPE type) {
  switch (type) {
    case D3DXPT_FLOAT: { float f; std::memcpy(&f, data, 4); return f; }
    case D3DXPT_INT: { INT i; std::memcpy(&i, data, 4); return float(i); }
    default: { DWORD b; std::memcpy(&b, data, 4); return b ? 1.0f : 0.0f; }
  }
}

// Stores a float as the parameter's type. An int is truncated toward zero, so 2.7 stores 2 and
// -2.7 stores -2. Any other type stores TRUE for any value that does not compare equal to 0.0f, so
// -0.0f stores FALSE.
void WriteFloat(BYTE* data, D3DXPARAMETER_TYPE type, float value) {
  switch (type) {
    case D3DXPT_FLOAT: std::memcpy(data, &value, 4); break;
    case D3DXPT_INT: { INT i = INT(value); std::memcpy(data, &i, 4); break; }
    default: { BOOL b = value != 0.0f ? TRUE : FALSE; std::memcpy(data, &b, 4); break; }
  }
}

// A float parameter is read through ReadFloat and then truncated, so 3.9f reads as 3. A bool reads
// as 0 or 1, and an int is reinterpreted bit for bit.
INT ReadInt(const BYTE* data, D3DXPARAMETER_TYPE type) {
  if (type == D3DXPT_FLOAT) return INT(ReadFloat(data, type));
  DWORD raw;
  std::memcpy(&raw, data, 4);
  return type == D3DXPT_BOOL ? (raw ? 1 : 0) : INT(raw);
}

// A float parameter receives the converted value. A bool is normalised to TRUE or FALSE, so 5
// stores TRUE. An int takes the value's bits unchanged.
void WriteInt(BYTE* data, D3DXPARAMETER_TYPE type, INT value) {
  if (type == D3DXPT_FLOAT) return WriteFloat(data, type, float(value));
  const DWORD raw = type == D3DXPT_BOOL ? (value ? TRUE : FALSE) : DWORD(value);
  std::memcpy(data, &raw, 4);
}

// A float reads TRUE only when it compares unequal to 0.0f, so -0.0f reads FALSE. For every other
// type, any nonzero word reads TRUE.
BOOL ReadBool(const BYTE* data, D3DXPARAMETER_TYPE type) {
  DWORD raw;
  std::memcpy(&raw, data, 4);
  if (type == D3DXPT_FLOAT) return ReadFloat(data, type) != 0.0f;
  return raw ? TRUE : FALSE;
}

bool IsMatrix(const ParameterRecord& r) {
  return r.parameterClass == D3DXPC_MATRIX_ROWS || r.parameterClass == D3DXPC_MATRIX_COLUMNS;
}
// Admits numeric scalars, vectors and matrices of either order, so structs and non-numeric classes
// fail the array calls.
bool IsNumberShaped(const ParameterRecord& r) {
  return r.Numeric() && (r.parameterClass == D3DXPC_SCALAR || r.parameterClass == D3DXPC_VECTOR || IsMatrix(r));
}
// Only a non-array 1x1 numeric value passes, which includes a 1x1 matrix; elements of 0 means the
// parameter is not an array.
bool IsSingleNumber(const ParameterRecord& r) {
  return r.Numeric() && !r.elements && r.rows == 1 && r.columns == 1 && r.parameterClass != D3DXPC_STRUCT;
}
// Gives the number of 4-byte slots the flat array calls may touch. A float4x4[3], for example, has
// 4*4*3 = 48.
UINT NumberCount(const ParameterRecord& r) { return r.rows * r.columns * (r.elements ? r.elements : 1); }

// Storage index of (row, column): matrices of rows are stored row by row, matrices of columns
// column by column.
UINT Slot(const ParameterRecord& r, UINT row, UINT column, bool transpose) {
  // Row order is used when the class is rows XOR transpose is requested. For a 3x2 matrix, cell
  // (1,0) is slot 1*2+0 = 2 in row order and slot 0*3+1 = 1 in column order; asking for the
  // transpose swaps the two.
  const bool byRows = (r.parameterClass == D3DXPC_MATRIX_ROWS) != transpose;
  return byRows ? row * r.columns + column : column * r.rows + row;
}

// Only the parameter's rows x columns cells of the 4x4 input are written, each converted to the
// parameter's type; the rest of the input is ignored.
void StoreMatrix(ParameterRecord& r, const D3DXMATRIX& m, bool transpose) {
  for (UINT row = 0; row < r.rows; ++row)
    for (UINT column = 0; column < r.columns; ++column)
      WriteFloat(r.data + 4 * Slot(r, row, column, transpose), r.type, m.m[row][column]);
}

void LoadMatrix(const ParameterRecord& r, D3DXMATRIX& m, bool transpose) {
  // Clears the whole 4x4 first, so cells beyond a smaller matrix come back as 0; a float3x3
  // therefore yields m[3][3] = 0, not 1.
  std::memset(&m, 0, sizeof m);
  for (UINT row = 0; row < r.rows; ++row)
    for (UINT column = 0; column < r.columns; ++column)
      m.m[row][column] = ReadFloat(r.data + 4 * Slot(r, row, column, transpose), r.type);
}

// A scalar counts as a vector here, so SetVector on a float stores only x.
bool IsVectorShaped(const ParameterRecord& r) {
  return r.Numeric() && (r.parameterClass == D3DXPC_SCALAR || r.parameterClass == D3DXPC_VECTOR);
}

// D3DX carries colours between ints and float vectors: an int scalar set through a vector holds
// it as a D3DCOLOR (components clamped to [0, 1] and scaled by 255, truncated), and reads back as
// a vector; a float vector of 3 or 4 components (or such a row-major column) set through an int
// takes the colour's components times 1/255 and reads back as a D3DCOLOR the same way.
constexpr float kColorScale = 255.0f;
// Unpacking multiplies by this constant rather than dividing by 255 for each component.
constexpr float kColorInverse = 1.0f / 255.0f;

// The int's parameter class is not checked here; callers reach this only after IsVectorShaped has
// accepted the parameter.
bool IsColorInt(const ParameterRecord& r) { return r.type == D3DXPT_INT && r.rows * r.columns == 1; }

// Matches a non-array float vector with more than two columns, or a row-order matrix that is a
// single column of more than two rows, i.e. shapes that can hold RGB or RGBA.
bool IsColorVector(const ParameterRecord& r) {
  return r.type == D3DXPT_FLOAT && !r.elements &&
         ((r.parameterClass == D3DXPC_VECTOR && r.columns > 2) ||
          (r.parameterClass == D3DXPC_MATRIX_ROWS && r.rows > 2 && r.columns == 1));
}

// Clamps and then truncates: 0.5 gives 127 (127.5 truncated), 1.2 gives 255 and -0.3 gives 0.
DWORD ColorByte(float f) { return DWORD(std::clamp(f, 0.0f, 1.0f) * kColorScale); }

// Red goes in bits 16-23, green in 8-15 and blue in 0-7. Alpha fills bits 24-31 only when asked,
// otherwise that byte stays 0. For example, (1, 0.5, 0, 1) with alpha gives 0xFFFF7F00, which is
// negative as an INT.
INT PackColor(const float (&v)[4], bool alpha) {
  DWORD color = (ColorByte(v[0]) << 16) | (ColorByte(v[1]) << 8) | ColorByte(v[2]);
  if (alpha) color |= ColorByte(v[3]) << 24;
  return INT(color);
}

// Alpha is always decoded from the top byte; callers that hold three components simply ignore
// v[3]. For example, 0x80FF0000 gives (1, 0, 0, 128/255).
void UnpackColor(INT value, float (&v)[4]) {
  const DWORD color = DWORD(value);
  v[0] = float((color >> 16) & 0xff) * kColorInverse;
  v[1] = float((color >> 8) & 0xff) * kColorInverse;
  v[2] = float(color & 0xff) * kColorInverse;
  v[3] = float((color >> 24) & 0xff) * kColorInverse;
}

// `color`: an int scalar takes the vector as a colour (SetVector; not the array setters).
void StoreVector(ParameterRecord& r, const D3DXVECTOR4& v, bool color) {
  // The packed colour overwrites the int's single 4-byte slot, so all four vector components,
  // alpha included, are kept.
  if (color && IsColorInt(r)) {
    const float parts[4] = {v.x, v.y, v.z, v.w};
    const INT packed = PackColor(parts, true);
    std::memcpy(r.data, &packed, 4);
    return;
  }
  // Writes at most four components, and no more than the parameter's columns; components beyond
  // those are left untouched.
  for (UINT i = 0; i < r.columns && i < 4; ++i) WriteFloat(r.data + 4 * i, r.type, (&v.x)[i]);
}

void LoadVector(const ParameterRecord& r, D3DXVECTOR4& v, bool color) {
  // Clearing first means components past the parameter's columns read back as 0.
  v = D3DXVECTOR4(0, 0, 0, 0);
  if (color && IsColorInt(r)) {
    INT packed;
    std::memcpy(&packed, r.data, 4);
    float parts[4];
    UnpackColor(packed, parts);
    v = D3DXVECTOR4(parts[0], parts[1], parts[2], parts[3]);
    return;
  }
  for (UINT i = 0; i < r.columns && i < 4; ++i) (&v.x)[i] = ReadFloat(r.data + 4 * i, r.type);
}

}  // namespace

// ---- raw values -----------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE Effect::SetValue(D3DXHANDLE parameter, LPCVOID data, UINT bytes) {
  // A nonzero HRESULT from Fault ends the call before the parameter is looked up or changed; every
  // setter and getter here begins the same way, except the shader getters and SetArrayRange.
  if (HRESULT hr = Fault("ID3DXEffect::SetValue")) return hr;
  ParameterRecord* r = FindForWrite(parameter);
  if (!r) return D3DERR_INVALIDCALL;
  // Samplers fail with E_FAIL rather than D3DERR_INVALIDCALL, so callers can tell the two refusals
  // apart.
  if (r->type >= D3DXPT_SAMPLER && r->type <= D3DXPT_SAMPLERCUBE) return E_FAIL;
  // Strings cannot be set from raw bytes; SetString is the way to change them.
  if (!data || r->type == D3DXPT_STRING) return D3DERR_INVALIDCALL;
  if (r->object) {  // a texture or shader: the value is the interface pointer
    if (bytes < sizeof(IUnknown*)) return D3DERR_INVALIDCALL;
    IUnknown* object = *static_cast<IUnknown* const*>(data);
    // The new object gains its reference before the old one is released, so setting the pointer
    // already stored never drops it to zero in between.
    if (object) object->AddRef();
    if (*r->object) (*r->object)->Release();
    *r->object = object;
    return D3D_OK;
  }
  // D3DX takes the parameter's whole size from a buffer at least that large.
  if (bytes < r->bytes || !r->data) return D3DERR_INVALIDCALL;
  std::memcpy(r->data, data, r->bytes);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::GetValue(D3DXHANDLE parameter, LPVOID data, UINT bytes) {
  if (HRESULT hr = Fault("ID3DXEffect::GetValue")) return hr;
  ParameterRecord* r = FindParameter(parameter);
  if (!r || !data) return D3DERR_INVALIDCALL;
  // Gives out a pointer into the stored string. It stays usable only until the string is next
  // assigned, for example by SetString.
  if (r->text) {
    if (bytes < sizeof(LPCSTR)) return D3DERR_INVALIDCALL;
    const LPCSTR text = r->text->c_str();
    std::memcpy(data, &text, sizeof text);
    return D3D_OK;
  }
  if (r->object) {
    if (bytes < sizeof(IUnknown*)) return D3DERR_INVALIDCALL;
    // The caller receives its own reference and must release it; a null object is copied out as
    // null.
    if (*r->object) (*r->object)->AddRef();
    std::memcpy(data, r->object, sizeof(IUnknown*));
    return D3D_OK;
  }
  if (bytes < r->bytes || !r->data) return D3DERR_INVALIDCALL;
  std::memcpy(data, r->data, r->bytes);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::SetRawValue(D3DXHANDLE parameter, LPCVOID data, UINT offset, UINT bytes) {
  if (HRESULT hr = Fault("ID3DXEffect::SetRawValue")) return hr;
  ParameterRecord* r = FindForWrite(parameter);
  // The sum is taken in 64 bits so a huge offset cannot wrap: 0xFFFFFFF0 + 0x20 would wrap to 0x10
  // in 32 bits and pass the check. The bytes are copied with no type conversion.
  if (!r || !data || !r->data || uint64_t(offset) + bytes > r->bytes) return D3DERR_INVALIDCALL;
  std::memcpy(r->data + offset, data, bytes);
  return D3D_OK;
}

// ---- bool, int and float ---------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE Effect::SetBool(D3DXHANDLE parameter, BOOL value) {
  if (HRESULT hr = Fault("ID3DXEffect::SetBool")) return hr;
  ParameterRecord* r = FindForWrite(parameter);
  if (!r || !IsSingleNumber(*r)) return D3DERR_INVALIDCALL;
  // The BOOL is normalised first, so a float parameter receives 1.0f or 0.0f and an int receives 1
  // or 0.
  WriteInt(r->data, r->type, value ? TRUE : FALSE);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::GetBool(D3DXHANDLE parameter, BOOL* value) {
  if (HRESULT hr = Fault("ID3DXEffect::GetBool")) return hr;
  ParameterRecord* r = FindParameter(parameter);
  if (!r || !value || !IsSingleNumber(*r)) return D3DERR_INVALIDCALL;
  *value = ReadBool(r->data, r->type);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::SetBoolArray(D3DXHANDLE parameter, const BOOL* values, UINT count) {
  if (HRESULT hr = Fault("ID3DXEffect::SetBoolArray")) return hr;
  ParameterRecord* r = FindForWrite(parameter);
  if (!r || !values || !IsNumberShaped(*r)) return D3DERR_INVALIDCALL;
  // Walks the flat storage from r->data in storage order, so a column-order matrix takes the
  // values column by column. Counts beyond NumberCount are ignored, and slots past count keep
  // their old values.
  for (UINT i = 0; i < std::min(count, NumberCount(*r)); ++i) WriteInt(r->data + 4 * i, r->type, values[i] ? 1 : 0);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::GetBoolArray(D3DXHANDLE parameter, BOOL* values, UINT count) {
  if (HRESULT hr = Fault("ID3DXEffect::GetBoolArray")) return hr;
  ParameterRecord* r = FindParameter(parameter);
  if (!r || !values || !IsNumberShaped(*r)) return D3DERR_INVALIDCALL;
  for (UINT i = 0; i < std::min(count, NumberCount(*r)); ++i) values[i] = ReadBool(r->data + 4 * i, r->type);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::SetInt(D3DXHANDLE parameter, INT value) {
  if (HRESULT hr = Fault("ID3DXEffect::SetInt")) return hr;
  ParameterRecord* r = FindForWrite(parameter);
  if (!r) return D3DERR_INVALIDCALL;
  // A colour-shaped float vector takes the int as a packed colour. For example, 0x00FF8000 sets
  // (1, 128/255, 0), and a fourth component, if present, takes the alpha byte.
  if (IsColorVector(*r)) {
    float parts[4];
    UnpackColor(value, parts);
    for (UINT i = 0; i < r->rows * r->columns && i < 4; ++i) WriteFloat(r->data + 4 * i, r->type, parts[i]);
    return D3D_OK;
  }
  // Any other parameter must be a single number; the int is then converted to its type.
  if (!IsSingleNumber(*r)) return D3DERR_INVALIDCALL;
  WriteInt(r->data, r->type, value);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::GetInt(D3DXHANDLE parameter, INT* value) {
  if (HRESULT hr = Fault("ID3DXEffect::GetInt")) return hr;
  ParameterRecord* r = FindParameter(parameter);
  if (!r || !value) return D3DERR_INVALIDCALL;
  // Reads up to four components and packs them. Alpha is included only when there are four, so a
  // float3 (1, 0.5, 0) returns 0x00FF7F00.
  if (IsColorVector(*r)) {
    float parts[4] = {0, 0, 0, 0};
    for (UINT i = 0; i < r->rows * r->columns && i < 4; ++i) parts[i] = ReadFloat(r->data + 4 * i, r->type);
    *value = PackColor(parts, r->rows * r->columns > 3);
    return D3D_OK;
  }
  // The value is converted from the stored type, so a float 2.9 reads as 2.
  if (!IsSingleNumber(*r)) return D3DERR_INVALIDCALL;
  *value = ReadInt(r->data, r->type);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::SetIntArray(D3DXHANDLE parameter, const INT* values, UINT count) {
  if (HRESULT hr = Fault("ID3DXEffect::SetIntArray")) return hr;
  ParameterRecord* r = FindForWrite(parameter);
  if (!r || !values || !IsNumberShaped(*r)) return D3DERR_INVALIDCALL;
  // Each value is converted to the parameter's type per slot, with the same truncation to
  // NumberCount as the bool array.
  for (UINT i = 0; i < std::min(count, NumberCount(*r)); ++i) WriteInt(r->data + 4 * i, r->type, values[i]);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::GetIntArray(D3DXHANDLE parameter, INT* values, UINT count) {
  if (HRESULT hr = Fault("ID3DXEffect::GetIntArray")) return hr;
  ParameterRecord* r = FindParameter(parameter);
  if (!r || !values || !IsNumberShaped(*r)) return D3DERR_INVALIDCALL;
  // Values come out in storage order, at most NumberCount of them; entries past that in the
  // caller's buffer are left as they were.
  for (UINT i = 0; i < std::min(count, NumberCount(*r)); ++i) values[i] = ReadInt(r->data + 4 * i, r->type);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::SetFloat(D3DXHANDLE parameter, FLOAT value) {
  if (HRESULT hr = Fault("ID3DXEffect::SetFloat")) return hr;
  ParameterRecord* r = FindForWrite(parameter);
  if (!r || !IsSingleNumber(*r)) return D3DERR_INVALIDCALL;
  // A float written to an int parameter is truncated, and one written to a bool becomes TRUE or
  // FALSE.
  WriteFloat(r->data, r->type, value);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::GetFloat(D3DXHANDLE parameter, FLOAT* value) {
  if (HRESULT hr = Fault("ID3DXEffect::GetFloat")) return hr;
  ParameterRecord* r = FindParameter(parameter);
  if (!r || !value || !IsSingleNumber(*r)) return D3DERR_INVALIDCALL;
  *value = ReadFloat(r->data, r->type);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::SetFloatArray(D3DXHANDLE parameter, const FLOAT* values, UINT count) {
  if (HRESULT hr = Fault("ID3DXEffect::SetFloatArray")) return hr;
  ParameterRecord* r = FindForWrite(parameter);
  if (!r || !values || !IsNumberShaped(*r)) return D3DERR_INVALIDCALL;
  // For a float parameter the values are copied unchanged into consecutive slots; other types are
  // converted slot by slot.
  for (UINT i = 0; i < std::min(count, NumberCount(*r)); ++i) WriteFloat(r->data + 4 * i, r->type, values[i]);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::GetFloatArray(D3DXHANDLE parameter, FLOAT* values, UINT count) {
  if (HRESULT hr = Fault("ID3DXEffect::GetFloatArray")) return hr;
  ParameterRecord* r = FindParameter(parameter);
  if (!r || !values || !IsNumberShaped(*r)) return D3DERR_INVALIDCALL;
  // A float4x4 read with count 16 yields the matrix in its storage order; no transpose is applied
  // here.
  for (UINT i = 0; i < std::min(count, NumberCount(*r)); ++i) values[i] = ReadFloat(r->data + 4 * i, r->type);
  return D3D_OK;
}

// ---- vectors ---------------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE Effect::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) {
  if (HRESULT hr = Fault("ID3DXEffect::SetVector")) return hr;
  ParameterRecord* r = FindForWrite(parameter);
  // Arrays are refused here and must go through SetVectorArray; scalars are accepted and take only
  // x.
  if (!r || !vector || !IsVectorShaped(*r) || r->elements) return D3DERR_INVALIDCALL;
  // Passing true lets an int scalar receive the vector as a packed colour.
  StoreVector(*r, *vector, true);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) {
  if (HRESULT hr = Fault("ID3DXEffect::GetVector")) return hr;
  ParameterRecord* r = FindParameter(parameter);
  if (!r || !vector || !IsVectorShaped(*r) || r->elements) return D3DERR_INVALIDCALL;
  LoadVector(*r, *vector, true);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* vectors, UINT count) {
  if (HRESULT hr = Fault("ID3DXEffect::SetVectorArray")) return hr;
  ParameterRecord* r = FindForWrite(parameter);
  // Count must not exceed the element count, and a count of 0 succeeds without writing. Each
  // element is written through its own record in elementRecords.
  if (!r || !vectors || !IsVectorShaped(*r) || !r->elements || count > r->elements) return D3DERR_INVALIDCALL;
  // Without the colour flag, an int element stores the vector's x truncated rather than a packed
  // colour.
  for (UINT i = 0; i < count; ++i) StoreVector(*r->elementRecords[i], vectors[i], false);
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::GetVectorArray(D3DXHANDLE parameter, D3DXVECTOR4* vectors, UINT count) {
  if (HRESULT hr = Fault("ID3DXEffect::GetVectorArray")) return hr;
  ParameterRecord* r = FindParameter(parameter);
  if (!r || !vectors || !IsVectorShaped(*r) || !r->elements || count > r->elements) return D3DERR_INVALIDCALL;
  // Elements past count are left unread; components beyond each element's columns come back as 0.
  for (UINT i = 0; i < count; ++i) LoadVector(*r->elementRecords[i], vectors[i], false);
  return D3D_OK;
}

// ---- matrices --------------------------------------------------------------------------------------
// One pattern for the eight matrix calls: a single matrix needs a matrix parameter that is not an
// array; arrays take at most their element count. The transpose calls store the transpose.

#define WINSIM_MATRIX_PAIR(Set, Get, Transpose)                                                    \
  HRESULT STDMETHODCALLTYPE Effect::Set(D3DXHANDLE parameter, const D3DXMATRIX* matrix) {         \
    if (HRESULT hr = Fault("ID3DXEffect::" #Set)) return hr;                                       \
    ParameterRecord* r = FindForWrite(parameter);                                                  \
    if (!r || !matrix || !IsMatrix(*r) || !r->Numeric() || r->elements) return D3DERR_INVALIDCALL; \
    StoreMatrix(*r, *matrix, Transpose);                                                           \
    return D3D_OK;                                                                                 \
  }                                                                                                \
  HRESULT STDMETHODCALLTYPE Effect::Get(D3DXHANDLE parameter, D3DXMATRIX* matrix) {               \
    if (HRESULT hr = Fault("ID3DXEffect::" #Get)) return hr;                                       \
    ParameterRecord* r = FindParameter(parameter);                                                 \
    if (!r || !matrix || !IsMatrix(*r) || !r->Numeric() || r->elements) return D3DERR_INVALIDCALL; \
    LoadMatrix(*r, *matrix, Transpose);                                                            \
    return D3D_OK;                                                                                 \
  }

// The pointer variants dereference each entry of the caller's array and store or load one element
// per pointer, with the same count limit as the contiguous ones.
#define WINSIM_MATRIX_ARRAYS(Set, Get, SetPointers, GetPointers, Transpose)                                     \
  HRESULT STDMETHODCALLTYPE Effect::Set(D3DXHANDLE parameter, const D3DXMATRIX* matrices, UINT count) {        \
    if (HRESULT hr = Fault("ID3DXEffect::" #Set)) return hr;                                                    \
    ParameterRecord* r = FindForWrite(parameter);                                                               \
    if (!r || !matrices || !IsMatrix(*r) || !r->Numeric() || !r->elements || count > r->elements)               \
      return D3DERR_INVALIDCALL;                                                                                \
    for (UINT i = 0; i < count; ++i) StoreMatrix(*r->elementRecords[i], matrices[i], Transpose);               \
    return D3D_OK;                                                                                              \
  }                                                                                                             \
  HRESULT STDMETHODCALLTYPE Effect::Get(D3DXHANDLE parameter, D3DXMATRIX* matrices, UINT count) {              \
    if (HRESULT hr = Fault("ID3DXEffect::" #Get)) return hr;                                                    \
    ParameterRecord* r = FindParameter(parameter);                                                              \
    if (!r || !matrices || !IsMatrix(*r) || !r->Numeric() || !r->elements || count > r->elements)               \
      return D3DERR_INVALIDCALL;                                                                                \
    for (UINT i = 0; i < count; ++i) LoadMatrix(*r->elementRecords[i], matrices[i], Transpose);                \
    return D3D_OK;                                                                                              \
  }                                                                                                             \
  HRESULT STDMETHODCALLTYPE Effect::SetPointers(D3DXHANDLE parameter, const D3DXMATRIX** matrices, UINT count) { \
    if (HRESULT hr = Fault("ID3DXEffect::" #SetPointers)) return hr;                                            \
    ParameterRecord* r = FindForWrite(parameter);                                                               \
    if (!r || !matrices || !IsMatrix(*r) || !r->Numeric() || !r->elements || count > r->elements)               \
      return D3DERR_INVALIDCALL;                                                                                \
    for (UINT i = 0; i < count; ++i) StoreMatrix(*r->elementRecords[i], *matrices[i], Transpose);              \
    return D3D_OK;                                                                                              \
  }                                                                                                             \
  HRESULT STDMETHODCALLTYPE Effect::GetPointers(D3DXHANDLE parameter, D3DXMATRIX** matrices, UINT count) {     \
    if (HRESULT hr = Fault("ID3DXEffect::" #GetPointers)) return hr;                                            \
    ParameterRecord* r = FindParameter(parameter);                                                              \
    if (!r || !matrices || !IsMatrix(*r) || !r->Numeric() || !r->elements || count > r->elements)               \
      return D3DERR_INVALIDCALL;                                                                                \
    for (UINT i = 0; i < count; ++i) LoadMatrix(*r->elementRecords[i], *matrices[i], Transpose);               \
    return D3D_OK;                                                                                              \
  }

// Together these four expansions define twelve methods: four single-matrix calls and eight array
// calls.
WINSIM_MATRIX_PAIR(SetMatrix, GetMatrix, false)
WINSIM_MATRIX_PAIR(SetMatrixTranspose, GetMatrixTranspose, true)
WINSIM_MATRIX_ARRAYS(SetMatrixArray, GetMatrixArray, SetMatrixPointerArray, GetMatrixPointerArray, false)
WINSIM_MATRIX_ARRAYS(SetMatrixTransposeArray, GetMatrixTransposeArray, SetMatrixTransposePointerArray,
                     GetMatrixTransposePointerArray, true)
#undef WINSIM_MATRIX_PAIR
#undef WINSIM_MATRIX_ARRAYS

// ---- strings, textures, shaders ------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE Effect::SetString(D3DXHANDLE parameter, LPCSTR text) {
  if (HRESULT hr = Fault("ID3DXEffect::SetString")) return hr;
  ParameterRecord* r = FindForWrite(parameter);
  // Only records with a string slot accept text; numeric and object parameters are refused.
  if (!r || !text || !r->text) return D3DERR_INVALIDCALL;
  *r->text = text;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::GetString(D3DXHANDLE parameter, LPCSTR* text) {
  if (HRESULT hr = Fault("ID3DXEffect::GetString")) return hr;
  ParameterRecord* r = FindParameter(parameter);
  if (!r || !text || !r->text) return D3DERR_INVALIDCALL;
  *text = r->text->c_str();
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::SetTexture(D3DXHANDLE parameter, LPDIRECT3DBASETEXTURE9 texture) {
  if (HRESULT hr = Fault("ID3DXEffect::SetTexture")) return hr;
  ParameterRecord* r = FindForWrite(parameter);
  // Only the texture types from D3DXPT_TEXTURE to D3DXPT_TEXTURECUBE are accepted; samplers and
  // shaders fail even though they may hold an object.
  if (!r || !r->object || r->type < D3DXPT_TEXTURE || r->type > D3DXPT_TEXTURECUBE) return D3DERR_INVALIDCALL;
  // The new texture gains its reference before the old one is released, so setting the same
  // texture twice never frees it.
  if (texture) texture->AddRef();
  if (*r->object) (*r->object)->Release();
  *r->object = texture;
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::GetTexture(D3DXHANDLE parameter, LPDIRECT3DBASETEXTURE9* texture) {
  // The out pointer is cleared before anything else, so every failure, including one from Fault,
  // leaves it null.
  if (texture) *texture = nullptr;
  if (HRESULT hr = Fault("ID3DXEffect::GetTexture")) return hr;
  ParameterRecord* r = FindParameter(parameter);
  if (!r || !texture || !r->object || r->type < D3DXPT_TEXTURE || r->type > D3DXPT_TEXTURECUBE)
    return D3DERR_INVALIDCALL;
  *texture = static_cast<IDirect3DBaseTexture9*>(*r->object);
  // The caller owns the added reference; a parameter holding no texture succeeds and returns null.
  if (*texture) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::GetPixelShader(D3DXHANDLE parameter, LPDIRECT3DPIXELSHADER9* shader) {
  // The out pointer is cleared first, so a wrong type or a missing parameter returns null.
  if (shader) *shader = nullptr;
  ParameterRecord* r = FindParameter(parameter);
  if (!r || !shader || !r->object || r->type != D3DXPT_PIXELSHADER) return D3DERR_INVALIDCALL;
  *shader = static_cast<IDirect3DPixelShader9*>(*r->object);
  if (*shader) (*shader)->AddRef();
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::GetVertexShader(D3DXHANDLE parameter, LPDIRECT3DVERTEXSHADER9* shader) {
  if (shader) *shader = nullptr;
  ParameterRecord* r = FindParameter(parameter);
  // Only a vertex-shader parameter matches; a pixel shader is refused. The caller owns the
  // reference taken below.
  if (!r || !shader || !r->object || r->type != D3DXPT_VERTEXSHADER) return D3DERR_INVALIDCALL;
  *shader = static_cast<IDirect3DVertexShader9*>(*r->object);
  if (*shader) (*shader)->AddRef();
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE Effect::SetArrayRange(D3DXHANDLE parameter, UINT, UINT) {
  // D3DX keeps the range only as an upload hint; winsim uploads nothing.
  return FindParameter(parameter) ? D3D_OK : D3DERR_INVALIDCALL;
}

// Numbers as %g joined by commas; a matrix row by row, whatever its storage order; a texture as
// the trace names it with its size, format, pool and levels.
static std::string FormatValues(const ParameterRecord& r) {
  // Textures are described by the trace helper instead of by their bytes.
  if (r.object && r.type >= D3DXPT_TEXTURE && r.type <= D3DXPT_TEXTURECUBE) return d3d9::TextureTraceText(*r.object);
  // Strings, shaders, samplers and anything without data print as the word "object".
  if (!r.Numeric() || !r.data) return "object";
  std::string text;
  auto add = [&](float value) {
    char number[32];
    // %g keeps short numbers short: 0.5 prints as "0.5" and 0.0000001 as "1e-07".
    std::snprintf(number, sizeof number, "%g", value);
    if (!text.empty()) text += ',';
    text += number;
  };
  // Array elements are formatted one after another, each assumed to occupy rows*columns
  // consecutive slots after the one before.
  const UINT count = r.elements ? r.elements : 1;
  const UINT perElement = r.rows * r.columns;
  for (UINT e = 0; e < count; ++e) {
    const BYTE* base = r.data + 4 * perElement * e;
    for (UINT row = 0; row < r.rows; ++row)
      for (UINT column = 0; column < r.columns; ++column)
        add(ReadFloat(base + 4 * (IsMatrix(r) ? Slot(r, row, column, false) : row * r.columns + column), r.type));
  }
  return text;
}

void Effect::TraceParameterValues() const {
  // Visits every parameter in order, emitting a line only for those the trace filter selects by
  // name, in the form "Parameter <effect> <name>=<values>".
  for (const ParameterRecord* parameter : parameters_) {
    if (d3d9::TracesParameter(parameter->name))
      d3d9::TraceLine("Parameter " + name_ + " " + parameter->name + "=" + FormatValues(*parameter));
  }
}

}  // namespace winsim::d3dx9
