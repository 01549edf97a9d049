// Vertex fetch: the elements of a vertex declaration read from the bound streams (or the
// caller's memory of a UP draw) as four floats each, and the vertex numbers a draw uses from
// its indices. Reads past a stream's end give (0, 0, 0, 1), as do elements no stream holds.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/pipeline.h"

namespace winsim::raster {

struct StreamData {
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;  // bytes from `bytes`
  UINT offset = 0;
  UINT stride = 0;
};

class VertexFetch {
 public:
  // The declaration's elements (ending with D3DDECL_END) over the streams.
  void Bind(const std::vector<D3DVERTEXELEMENT9>& elements, const StreamData (&streams)[16]);

  int ElementCount() const { return int(elements_.size()); }
  Semantic ElementSemantic(int i) const { return elements_[std::size_t(i)].semantic; }
  // The element of a semantic, or -1.
  int Find(Semantic semantic) const;
  // Element `element` of vertex `vertex` (the base vertex already added).
  void Read(std::int64_t vertex, int element, float out[4]) const;
  // How many vertices from 0 the streams in use hold (the largest stream's count).
  std::int64_t Capacity() const;

 private:
  struct Element {
    Semantic semantic;
    int stream;
    UINT offset;
    BYTE type;
  };
  std::vector<Element> elements_;
  StreamData streams_[16];
};

// The indices of a draw: `count` of them from the index data, as vertex numbers (base vertex
// added). Indices past the data's end are not read: the list is cut there.
void ReadIndices(const std::uint8_t* data, std::size_t bytes, D3DFORMAT format, UINT start, std::size_t count,
                 INT baseVertex, std::vector<std::int64_t>& out);

// Vertices a primitive list of `primitives` of `type` uses.
std::size_t VertexCountOf(D3DPRIMITIVETYPE type, UINT primitives);

}  // namespace winsim::raster
