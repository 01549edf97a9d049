// The intrinsics only vertex and pixel shaders have: texture sampling in its forms, derivatives,
// clip and the lighting helpers. Their ids follow the texture-shader intrinsics' (from 1000), so
// that one Intrinsic node names either.
#pragma once

#include <string>

namespace winsim::fx::interp {

// How a texture is read: tex2D, tex2Dbias, tex2Dgrad, tex2Dlod, tex2Dproj.
enum class SampleMode { Plain = 0, Bias = 1, Grad = 2, Lod = 3, Proj = 4 };

enum StageIntrinsic : int {
  kStageIntrinsicBase = 1000,
  // Texture reads: kSampleBase + dimension * 5 + mode, dimensions 1D, 2D, 3D, CUBE.
  kSampleBase = 1000,
  kSampleEnd = 1020,
  kDdx = 1020,
  kDdy,
  kFwidth,
  kClip,
  kLit,
  kFaceforward,
  kRefract,
  kColorToUByte4,
};

inline bool IsSample(int id) { return id >= kSampleBase && id < kSampleEnd; }
// 0 1D, 1 2D, 2 3D, 3 CUBE: the number of coordinates is this plus one, three for CUBE.
inline int SampleDimension(int id) { return (id - kSampleBase) / 5; }
inline SampleMode SampleModeOf(int id) { return SampleMode((id - kSampleBase) % 5); }
inline int SampleCoordinates(int id) { return SampleDimension(id) == 3 ? 3 : SampleDimension(id) + 1; }

// The id of a vertex- or pixel-shader intrinsic, or -1.
int FindStageIntrinsic(const std::string& name);

}  // namespace winsim::fx::interp
