// Reading vertex elements of every D3DDECLTYPE, bounds-checked against their stream.
#include "raster/vertex_fetch.h"

#include <cstring>

#include "d3d9/formats.h"

namespace winsim::raster {
namespace {

// Size in bytes of one element, indexed by its declaration type; a type past the table's end gives
// 0, and Read then treats it as reading nothing.
int ElementBytes(BYTE type) {
  static const int kBytes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8, 0};
  return type < sizeof kBytes / sizeof kBytes[0] ? kBytes[type] : 0;
}

// Reads the i-th value of type T from p with memcpy, so stream data need not be aligned for T.
template <class T>
T Load(const std::uint8_t* p, int i) {
  T value;
  std::memcpy(&value, p + i * int(sizeof(T)), sizeof(T));
  return value;
}

}  // namespace

// Element indices used by Find and Read count only the kept elements, not positions in the
// declaration.
void VertexFetch::Bind(const std::vector<D3DVERTEXELEMENT9>& elements, const StreamData (&streams)[16]) {
  elements_.clear();
  for (const D3DVERTEXELEMENT9& e : elements) {
    // Skips the end marker (stream 0xFF), streams past the sixteen slots and types at or past
    // UNUSED.
    if (e.Stream == 0xFF || e.Stream >= 16 || e.Type >= D3DDECLTYPE_UNUSED) continue;
    elements_.push_back({Semantic{Usage(e.Usage), e.UsageIndex}, e.Stream, e.Offset, e.Type});
  }
  // Only the stream descriptors are kept, so the bytes they point at must stay valid until the
  // next Bind.
  for (int i = 0; i < 16; ++i) streams_[i] = streams[i];
}

int VertexFetch::Find(Semantic semantic) const {
  for (std::size_t i = 0; i < elements_.size(); ++i)
    if (elements_[i].semantic == semantic) return int(i);
  return -1;
}

std::int64_t VertexFetch::Capacity() const {
  std::int64_t capacity = 0;
  for (const Element& e : elements_) {
    const StreamData& s = streams_[e.stream];
    // A stream with no bytes, or an offset past its size, adds nothing to the count.
    if (!s.bytes || s.size < s.offset) continue;
    if (s.stride == 0) return std::int64_t(1) << 40;  // every vertex reads the same bytes
    capacity = std::max<std::int64_t>(capacity, std::int64_t((s.size - s.offset) / s.stride) + 1);
  }
  return capacity;
}

// Every early return leaves out as (0, 0, 0, 1); components a type does not fill keep those
// defaults.
void VertexFetch::Read(std::int64_t vertex, int index, float out[4]) const {
  out[0] = out[1] = out[2] = 0.0f;
  out[3] = 1.0f;
  const Element& e = elements_[std::size_t(index)];
  const StreamData& s = streams_[e.stream];
  const int bytes = ElementBytes(e.type);
  // Negative vertex numbers, which a base vertex can produce, read nothing.
  if (!s.bytes || vertex < 0) return;
  const std::uint64_t at = std::uint64_t(s.offset) + std::uint64_t(vertex) * s.stride + e.offset;
  // Written as a subtraction so the end check cannot overflow: with size 16 and at 12, a FLOAT2
  // needs 8 bytes but 4 remain, so nothing is read.
  if (at > s.size || s.size - at < std::uint64_t(bytes)) return;
  const std::uint8_t* p = s.bytes + at;
  switch (e.type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_FLOAT3:
    case D3DDECLTYPE_FLOAT4:
      // FLOAT1 to FLOAT4 are the declaration types 0 to 3, so type + 1 floats are read.
      for (int k = 0; k <= e.type; ++k) out[k] = Load<float>(p, k);
      break;
    case D3DDECLTYPE_D3DCOLOR:  // bytes B, G, R, A
      out[0] = p[2] / 255.0f, out[1] = p[1] / 255.0f, out[2] = p[0] / 255.0f, out[3] = p[3] / 255.0f;
      break;
    case D3DDECLTYPE_UBYTE4:
      for (int k = 0; k < 4; ++k) out[k] = float(p[k]);
      break;
    case D3DDECLTYPE_UBYTE4N:
      for (int k = 0; k < 4; ++k) out[k] = p[k] / 255.0f;
      break;
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT4:
      for (int k = 0; k < (e.type == D3DDECLTYPE_SHORT2 ? 2 : 4); ++k) out[k] = float(Load<std::int16_t>(p, k));
      break;
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_SHORT4N:
      for (int k = 0; k < (e.type == D3DDECLTYPE_SHORT2N ? 2 : 4); ++k)
        out[k] = std::max(float(Load<std::int16_t>(p, k)) / 32767.0f, -1.0f);
      break;
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_USHORT4N:
      for (int k = 0; k < (e.type == D3DDECLTYPE_USHORT2N ? 2 : 4); ++k) out[k] = float(Load<std::uint16_t>(p, k)) / 65535.0f;
      break;
    case D3DDECLTYPE_UDEC3: {
      const std::uint32_t word = Load<std::uint32_t>(p, 0);
      for (int k = 0; k < 3; ++k) out[k] = float((word >> (10 * k)) & 0x3FF);
      break;
    }
    case D3DDECLTYPE_DEC3N: {
      const std::uint32_t word = Load<std::uint32_t>(p, 0);
      for (int k = 0; k < 3; ++k) {
        int value = int((word >> (10 * k)) & 0x3FF);
        // Sign-extends the 10-bit field: 0x3FF becomes -1, and 0x200 becomes -512, which the clamp
        // below holds at -1.
        if (value & 0x200) value -= 0x400;
        out[k] = std::max(float(value) / 511.0f, -1.0f);
      }
      break;
    }
    case D3DDECLTYPE_FLOAT16_2:
    case D3DDECLTYPE_FLOAT16_4:
      for (int k = 0; k < (e.type == D3DDECLTYPE_FLOAT16_2 ? 2 : 4); ++k) out[k] = d3d9::HalfToFloat(Load<std::uint16_t>(p, k));
      break;
    default:
      break;
  }
}

void ReadIndices(const std::uint8_t* data, std::size_t bytes, D3DFORMAT format, UINT start, std::size_t count,
                 INT baseVertex, std::vector<std::int64_t>& out) {
  out.clear();
  const std::size_t size = format == D3DFMT_INDEX32 ? 4 : 2;
  if (!data) return;
  // Counts the whole indices after `start`: 10 bytes of 16-bit indices hold 5, so start 3 leaves
  // 2; a start past the end leaves 0.
  const std::size_t available = bytes / size > start ? bytes / size - start : 0;
  count = std::min(count, available);
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = data + (start + i) * size;
    const std::int64_t index = size == 4 ? std::int64_t(Load<std::uint32_t>(p, 0)) : std::int64_t(Load<std::uint16_t>(p, 0));
    // The base vertex may make an index negative; it is kept, and Read gives defaults for it.
    out.push_back(index + baseVertex);
  }
}

std::size_t VertexCountOf(D3DPRIMITIVETYPE type, UINT primitives) {
  const std::size_t n = primitives;
  if (n == 0) return 0;
  switch (type) {
    case D3DPT_POINTLIST: return n;
    case D3DPT_LINELIST: return 2 * n;
    case D3DPT_LINESTRIP: return n + 1;
    case D3DPT_TRIANGLELIST: return 3 * n;
    case D3DPT_TRIANGLESTRIP:
    // Each primitive after the first adds one vertex: 3 triangles of a strip or fan use 5.
    case D3DPT_TRIANGLEFAN: return n + 2;
    default: return 0;
  }
}

}  // namespace winsim::raster
