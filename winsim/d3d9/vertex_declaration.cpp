// Vertex declarations and the FVF-to-declaration conversion.
#include "d3d9/vertex_declaration.h"

#include <cstring>

#include "d3d9/device.h"

namespace winsim::d3d9 {
namespace {

constexpr D3DVERTEXELEMENT9 kEnd = D3DDECL_END();

// Appends an element on stream 0 at the running offset, then advances the offset by the element's
// byte size.
void Add(std::vector<D3DVERTEXELEMENT9>& out, WORD& offset, BYTE type, BYTE usage, BYTE index, WORD size) {
  out.push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
  offset = WORD(offset + size);
}

}  // namespace

// Device-owned declarations take ParentOwned lifetime with the device as parent; all others own
// their reference count.
VertexDeclaration::VertexDeclaration(Device* device, std::vector<D3DVERTEXELEMENT9> elements, DWORD fvf,
                                     bool deviceOwned, std::string name)
    : com::ComObject<IDirect3DVertexDeclaration9>(deviceOwned ? com::Lifetime::ParentOwned : com::Lifetime::Own,
                                                  DeviceUnknown(device), nullptr),
      DeviceChild(device, std::move(name)),
      elements_(std::move(elements)),
      fvf_(fvf) {}

std::string VertexDeclaration::Details() const {
  // The count excludes the end marker, which elements_ is expected to hold.
  return Name() + " elements=" + std::to_string(elements_.size() - 1);
}

// The count written includes the end marker. With a null array only the count is returned, so a
// caller can size its buffer before a second call.
HRESULT STDMETHODCALLTYPE VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) {
  if (HRESULT hr = Fault("IDirect3DVertexDeclaration9::GetDeclaration")) return hr;
  if (!count) return D3DERR_INVALIDCALL;
  *count = UINT(elements_.size());
  if (elements) std::memcpy(elements, elements_.data(), elements_.size() * sizeof(D3DVERTEXELEMENT9));
  return D3D_OK;
}

bool ElementsFromFvf(DWORD fvf, std::vector<D3DVERTEXELEMENT9>* out) {
  // Elements are laid out in FVF order: position, blend weights and indices, normal, point size,
  // diffuse, specular, then texture coordinates. With
  // D3DFVF_XYZ|D3DFVF_NORMAL|D3DFVF_DIFFUSE|D3DFVF_TEX1 the offsets are 0, 12, 24 and 28.
  out->clear();
  WORD offset = 0;
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  int blendWeights = 0;
  switch (position) {
    case 0: break;
    case D3DFVF_XYZ: Add(*out, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12); break;
    case D3DFVF_XYZW: Add(*out, offset, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0, 16); break;
    case D3DFVF_XYZRHW: Add(*out, offset, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0, 16); break;
    case D3DFVF_XYZB1: case D3DFVF_XYZB2: case D3DFVF_XYZB3: case D3DFVF_XYZB4: case D3DFVF_XYZB5:
      Add(*out, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
      blendWeights = int((position - D3DFVF_XYZ) / 2);
      break;
    // Position bits that match no case make the code invalid. On any false return, `out` may hold
    // a partial list with no end marker.
    default: return false;
  }
  if (blendWeights) {
    // With a LASTBETA flag, the last beta becomes blend indices, typed UBYTE4 or D3DCOLOR, and the
    // remaining betas stay float weights.
    const bool lastIsIndices = fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR);
    const int weights = blendWeights - (lastIsIndices ? 1 : 0);
    // The types FLOAT1 to FLOAT4 are consecutive, so two weights give FLOAT2 of 8 bytes.
    if (weights > 0) Add(*out, offset, BYTE(D3DDECLTYPE_FLOAT1 + weights - 1), D3DDECLUSAGE_BLENDWEIGHT, 0, WORD(4 * weights));
    if (lastIsIndices) {
      const BYTE type = (fvf & D3DFVF_LASTBETA_UBYTE4) ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR;
      Add(*out, offset, type, D3DDECLUSAGE_BLENDINDICES, 0, 4);
    }
  }
  if (fvf & D3DFVF_NORMAL) Add(*out, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
  if (fvf & D3DFVF_PSIZE) Add(*out, offset, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, 4);
  if (fvf & D3DFVF_DIFFUSE) Add(*out, offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
  if (fvf & D3DFVF_SPECULAR) Add(*out, offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
  const UINT texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // More than eight coordinate sets is rejected.
  if (texCount > 8) return false;
  for (UINT i = 0; i < texCount; ++i) {
    // Each set's 2-bit format sits at bit 16+2i. TEXTUREFORMAT1, 3 and 4 give that many floats;
    // any other code, including TEXTUREFORMAT2, gives two.
    const DWORD format = (fvf >> (16 + 2 * i)) & 3;
    int components = format == D3DFVF_TEXTUREFORMAT1 ? 1 : format == D3DFVF_TEXTUREFORMAT3 ? 3
                   : format == D3DFVF_TEXTUREFORMAT4 ? 4 : 2;
    Add(*out, offset, BYTE(D3DDECLTYPE_FLOAT1 + components - 1), D3DDECLUSAGE_TEXCOORD, BYTE(i), WORD(4 * components));
  }
  out->push_back(kEnd);
  return true;
}

// Walks at most MAXD3DDECLLENGTH+1 entries of a non-null array. It stops at the first element with
// stream 0xFF, the stream of D3DDECL_END.
bool ValidElements(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>* copy) {
  copy->clear();
  for (int i = 0; i < MAXD3DDECLLENGTH + 1; ++i) {
    const D3DVERTEXELEMENT9& e = elements[i];
    if (e.Stream == 0xFF) {
      // The end marker is stored as the canonical D3DDECL_END, whatever its other fields held.
      copy->push_back(kEnd);
      return true;
    }
    // The first element with a stream of 16 or more, an unknown type, usage or usage index, or an
    // offset that is not a multiple of 4 fails the whole list and leaves `copy` partial.
    if (e.Stream >= 16 || e.Type >= D3DDECLTYPE_UNUSED || e.Usage > MAXD3DDECLUSAGE ||
        e.UsageIndex > MAXD3DDECLUSAGEINDEX || (e.Offset & 3))
      return false;
    copy->push_back(e);
  }
  return false;  // no end marker within the longest declaration
}

}  // namespace winsim::d3d9
