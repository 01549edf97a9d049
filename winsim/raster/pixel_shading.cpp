// Interpolation at pixel centres and the pixel shader's run over a block, or the fixed-function
// texture stages (the first two, with the common operations and arguments).
#include "raster/pixel_shading.h"

#include <algorithm>
#include <cstring>

#include "d3d9/formats.h"
#include "d3d9/image.h"
#include "d3d9/state.h"

namespace winsim::raster {

// Lane l is pixel (kLaneX[l], kLaneY[l]) of the 4x4 block. Lanes 0-3 are the top-left quad, 4-7
// the top-right, 8-11 the bottom-left and 12-15 the bottom-right, each quad in row order. For
// example, lane 6 is (2, 1) and lane 9 is (1, 2).
const int kLaneX[kLanes] = {0, 1, 0, 1, 2, 3, 2, 3, 0, 1, 0, 1, 2, 3, 2, 3};
const int kLaneY[kLanes] = {0, 0, 1, 1, 0, 0, 1, 1, 2, 2, 3, 3, 2, 2, 3, 3};

namespace {

// Sixteen varyings of four components each give at most 64 interpolated values. Prepare leaves any
// program input that would pass this as a constant.
constexpr int kMaxComponents = 4 * kMaxVaryings;

// The (varying, component) pairs' index in the list, added when new; -1 when the varying is none.
int Component(std::vector<std::pair<int, int>>& components, int varying, int component) {
  // The search returns the index a pair already has, so a varying component read twice is
  // interpolated once. New pairs go at the end, so pairs added in a row get consecutive indices;
  // FixedFunction reads diffuse_ + k and stageCoordinates_ + 1 on that basis.
  if (varying < 0) return -1;
  const std::pair<int, int> wanted{varying, component};
  auto found = std::find(components.begin(), components.end(), wanted);
  if (found != components.end()) return int(found - components.begin());
  components.push_back(wanted);
  return int(components.size() - 1);
}

void StageArgument(DWORD argument, const float* diffuse, const float* specular, const float* current,
                   const float* texture, const float* factor, float out[4]) {
  // Any selector not listed below, D3DTA_CURRENT among them, reads the running result of the
  // earlier stages.
  const float* source = current;
  switch (argument & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: source = diffuse; break;
    case D3DTA_TEXTURE: source = texture; break;
    case D3DTA_TFACTOR: source = factor; break;
    case D3DTA_SPECULAR: source = specular; break;
    default: break;
  }
  // Alpha replicate copies component 3 into all four before the complement, so a complemented
  // replicated argument is 1 - alpha in every component.
  for (int k = 0; k < 4; ++k) out[k] = source[(argument & D3DTA_ALPHAREPLICATE) ? 3 : k];
  if (argument & D3DTA_COMPLEMENT)
    for (int k = 0; k < 4; ++k) out[k] = 1.0f - out[k];
}

// The scaling and adding operations clamp to [0, 1]. MODULATE2X of 0.75 and 0.8 gives min(1.2, 1)
// = 1, and ADDSIGNED of 0.3 and 0.4 gives 0.3 + 0.4 - 0.5 = 0.2.
float StageOperation(DWORD op, float a, float b) {
  switch (op) {
    case D3DTOP_SELECTARG1: return a;
    case D3DTOP_SELECTARG2: return b;
    case D3DTOP_MODULATE2X: return std::min(a * b * 2.0f, 1.0f);
    case D3DTOP_MODULATE4X: return std::min(a * b * 4.0f, 1.0f);
    case D3DTOP_ADD: return std::min(a + b, 1.0f);
    case D3DTOP_ADDSIGNED: return std::clamp(a + b - 0.5f, 0.0f, 1.0f);
    case D3DTOP_SUBTRACT: return std::max(a - b, 0.0f);
    default: return a * b;  // MODULATE, and what the fixed-function path here does not know
  }
}

}  // namespace

void PixelStage::Prepare(std::shared_ptr<const fx::lane::Program> program, const VaryingLayout& layout,
                         const d3d9::DeviceState& state, std::vector<std::pair<int, int>>& components) {
  program_ = std::move(program);
  state_ = &state;
  // Everything the previous draw left is reset, so a fixed-function draw keeps no program inputs
  // or targets from it.
  inputs_.clear();
  writesDepth_ = false;
  targets_ = 0;
  components.clear();
  if (program_) {
    for (const fx::lane::StageRegisters& in : program_->inputs) {
      Input input;
      const Semantic s = in.semantic;
      // VPos and VFace are not interpolated; Shade makes them from the block's position and the
      // triangle's facing.
      if (s.usage == Usage::VPos) {
        input.kind = Input::Kind::VPos;
      } else if (s.usage == Usage::VFace) {
        input.kind = Input::Kind::VFace;
      } else {
        const int varying = layout.Find(s);
        // An input whose semantic the vertex stage does not write, or that would pass
        // kMaxComponents, stays Kind::Constant and reads (0, 0, 0, 1).
        if (varying >= 0 && int(components.size()) + in.count <= kMaxComponents) {
          input.kind = Input::Kind::Planes;
          for (int k = 0; k < in.count; ++k) input.plane[k] = Component(components, varying, k);
        }
      }
      inputs_.push_back(input);
    }
    // Only the first eight outputs are mapped, as many as outputTarget_ holds; Shade walks the
    // same bound.
    for (std::size_t i = 0; i < program_->outputs.size() && i < 8; ++i) {
      const Semantic s = program_->outputs[i].semantic;
      // Depth goes to 4, colour 0-3 to its target, and anything else to -1, which Shade skips.
      // targets_ is a bit mask: outputs to colour 0 and 2 give 0b101 = 5.
      outputTarget_[i] = s.usage == Usage::Depth ? 4 : s.usage == Usage::Color && s.index < 4 ? s.index : -1;
      if (outputTarget_[i] == 4) writesDepth_ = true;
      else if (outputTarget_[i] >= 0) targets_ |= 1 << outputTarget_[i];
    }
    for (const fx::lane::SamplerBinding& sampler : program_->samplers) {
      // A binding's index is its position in the samplers vector, and it reads device texture slot
      // i with that slot's sampler states.
      const std::size_t i = std::size_t(&sampler - program_->samplers.data());
      BindTexture(state.textures[i].get(), state.samplerStates[i], textures_[i]);
    }
  } else {
    // Diffuse, specular and the coordinates of the first two stages.
    targets_ = 1;
    const int diffuse = layout.Find({Usage::Color, 0}), specular = layout.Find({Usage::Color, 1});
    // The four diffuse components are added together, so they sit at diffuse_ to diffuse_ + 3.
    diffuse_ = diffuse >= 0 ? Component(components, diffuse, 0) : -1;
    for (int k = 1; k < 4 && diffuse >= 0; ++k) Component(components, diffuse, k);
    // Specular is interpolated only when D3DRS_SPECULARENABLE is set; otherwise specular_ is -1
    // and FixedFunction neither reads nor adds it.
    specular_ = specular >= 0 && state.renderStates[D3DRS_SPECULARENABLE] ? Component(components, specular, 0) : -1;
    for (int k = 1; k < 4 && specular_ >= 0; ++k) Component(components, specular, k);
    for (int stage = 0; stage < 2; ++stage) {
      stageCoordinates_[stage] = -1;
      BindTexture(state.textures[stage].get(), state.samplerStates[stage], textures_[stage]);
      // Only the low three bits of TEXCOORDINDEX choose the coordinate set, TEXCOORD0 to
      // TEXCOORD7.
      const int coordinates = layout.Find({Usage::TexCoord, int(state.stageStates[stage][D3DTSS_TEXCOORDINDEX] & 7)});
      if (coordinates < 0) continue;
      // u and v are consecutive, so FixedFunction reads u at stageCoordinates_ and v at the next
      // index.
      stageCoordinates_[stage] = Component(components, coordinates, 0);
      Component(components, coordinates, 1);
      fx::lane::SampleOp& op = stageSamples_[stage];
      op = fx::lane::SampleOp();
      op.sampler = stage;
      op.dimension = 1;
      op.coordCount = 2;
    }
  }
  // Setup interpolates these values as planes 2 + c, after 1/w (plane 0) and depth (plane 1).
  interpolated_ = int(components.size());
}

void PixelStage::FixedFunction(const float (*values)[kLanes], TextureSampler& textures, PixelResult& out) const {
  const d3d9::DeviceState& state = *state_;
  float sampled[2][4][kLanes];
  // Each stage samples all sixteen lanes at once, with quads set so that the sampler can take
  // differences within each 2x2 quad.
  for (int stage = 0; stage < 2; ++stage) {
    // The sampled values of a stage skipped here are never written; the loop below reads them only
    // under the same condition.
    if (textures_[stage].kind == BoundTexture::Kind::None || stageCoordinates_[stage] < 0) continue;
    fx::lane::SampleInput input;
    input.op = &stageSamples_[stage];
    input.coord[0] = values[stageCoordinates_[stage]];
    input.coord[1] = values[stageCoordinates_[stage] + 1];
    input.quads = true;
    float* channels[4] = {sampled[stage][0], sampled[stage][1], sampled[stage][2], sampled[stage][3]};
    textures.Sample(input, fx::lane::kAllLanes, channels);
  }
  float factor[4];
  d3d9::ColorToFloats(state.renderStates[D3DRS_TEXTUREFACTOR], factor);
  for (int l = 0; l < kLanes; ++l) {
    // Without a diffuse varying the colour starts as opaque white; without specular nothing is
    // added.
    float diffuse[4] = {1, 1, 1, 1}, specular[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
      if (diffuse_ >= 0) diffuse[k] = values[diffuse_ + k][l];
      if (specular_ >= 0) specular[k] = values[specular_ + k][l];
    }
    float current[4];
    // current starts as diffuse, so D3DTA_CURRENT in stage 0 reads diffuse.
    std::memcpy(current, diffuse, sizeof current);
    for (int stage = 0; stage < 2; ++stage) {
      const DWORD* s = state.stageStates[stage];
      // A disabled colour operation ends the chain, so stage 1 never runs after a disabled stage
      // 0.
      if (s[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
      float texture[4] = {1, 1, 1, 1};  // a stage without a texture reads white
      if (textures_[stage].kind != BoundTexture::Kind::None && stageCoordinates_[stage] >= 0)
        for (int k = 0; k < 4; ++k) texture[k] = sampled[stage][k][l];
      float a[4], b[4], result[4];
      StageArgument(s[D3DTSS_COLORARG1], diffuse, specular, current, texture, factor, a);
      StageArgument(s[D3DTSS_COLORARG2], diffuse, specular, current, texture, factor, b);
      for (int k = 0; k < 3; ++k) result[k] = StageOperation(s[D3DTSS_COLOROP], a[k], b[k]);
      StageArgument(s[D3DTSS_ALPHAARG1], diffuse, specular, current, texture, factor, a);
      StageArgument(s[D3DTSS_ALPHAARG2], diffuse, specular, current, texture, factor, b);
      // A disabled alpha operation keeps the alpha of the previous result, which for stage 0 is
      // diffuse alpha.
      result[3] = s[D3DTSS_ALPHAOP] == D3DTOP_DISABLE ? current[3] : StageOperation(s[D3DTSS_ALPHAOP], a[3], b[3]);
      std::memcpy(current, result, sizeof current);
    }
    // Specular is added to RGB after all stages and clamps at 1; alpha is untouched.
    if (specular_ >= 0)
      for (int k = 0; k < 3; ++k) current[k] = std::min(current[k] + specular[k], 1.0f);
    for (int k = 0; k < 4; ++k) out.color[0][k][l] = current[k];
  }
}

void PixelStage::Load(fx::lane::LaneMachine& machine) const {
  // Without a program the machine is left as it is; the fixed-function path does not run it.
  if (program_) machine.Load(program_, state_->pixelConstantsF, d3d9::kPixelConstantsF);
}

// Prepare must have bound the textures first. The previous draw's copies are dropped before any
// level is compared.
void PixelStage::DetachFrom(d3d9::Image* const (&targets)[4]) {
  for (BoundTexture& texture : textures_) {
    texture.copies.clear();
    for (TextureLevel& level : texture.levels) {
      for (const d3d9::Image* target : targets) {
        // A level matches a target when it starts at the same bytes. It is then pointed at a copy
        // of the target's ByteSize bytes taken now.
        if (!target || !level.bytes || level.bytes != target->Bytes()) continue;
        const std::size_t bytes = target->ByteSize();
        texture.copies.emplace_back(level.bytes, level.bytes + bytes);
        level.bytes = texture.copies.back().data();
      }
    }
  }
}

// Planes hold 1/w, depth and each value divided by w. Dividing the interpolated value/w by the
// interpolated 1/w gives the perspective-correct value: 0.25 over 0.5 gives 0.5.
bool PixelStage::Shade(const Triangle& t, const Plane* planes, int x, int y, fx::lane::LaneMachine& machine,
                       TextureSampler& textures, PixelResult& out, std::string& error) const {
  float values[kMaxComponents][kLanes];
  float inverseW[kLanes];
  auto at = [&](const Plane& p, int l) {
    // Pixel centres are whole coordinates, so lane l is evaluated at (x + kLaneX[l], y +
    // kLaneY[l]) relative to the triangle's anchor.
    return p.at + p.dx * (float(x + kLaneX[l]) - t.anchorX) + p.dy * (float(y + kLaneY[l]) - t.anchorY);
  };
  for (int l = 0; l < kLanes; ++l) {
    inverseW[l] = at(planes[0], l);
    out.depth[l] = at(planes[1], l);
  }
  for (int c = 0; c < interpolated_; ++c)
    for (int l = 0; l < kLanes; ++l) values[c][l] = at(planes[2 + c], l) / inverseW[l];
  // The fixed-function path never kills a pixel, so killed stays 0 for it.
  out.killed = 0;
  textures.Use(textures_, 16);
  if (!program_) {
    FixedFunction(values, textures, out);
    return true;
  }
  const fx::lane::Program& program = *program_;
  for (std::size_t i = 0; i < program.inputs.size(); ++i) {
    const fx::lane::StageRegisters& in = program.inputs[i];
    const Input& input = inputs_[i];
    for (int k = 0; k < in.count; ++k) {
      float* reg = machine.Reg(in.regs[k]);
      for (int l = 0; l < kLanes; ++l) {
        switch (input.kind) {
          case Input::Kind::Planes: reg[l] = values[input.plane[k]][l]; break;
          // VPos gives the pixel's whole x and y, with z and w as 0.
          case Input::Kind::VPos: reg[l] = k == 0 ? float(x + kLaneX[l]) : k == 1 ? float(y + kLaneY[l]) : 0.0f; break;
          case Input::Kind::VFace: reg[l] = t.frontFacing ? 1.0f : -1.0f; break;
          case Input::Kind::Constant: reg[l] = input.constant[k]; break;
        }
      }
    }
  }
  // On failure the colours of out are left unwritten, and error carries the machine's message.
  if (!machine.Run(fx::lane::kAllLanes, &textures)) {
    error = machine.Error();
    return false;
  }
  out.killed = machine.Killed();
  for (std::size_t i = 0; i < program.outputs.size() && i < 8; ++i) {
    const fx::lane::StageRegisters& o = program.outputs[i];
    const int target = outputTarget_[i];
    if (target < 0) continue;
    if (target == 4) {
      // A depth output's first component replaces the interpolated depth for every lane.
      std::memcpy(out.depth, machine.Reg(o.regs[0]), sizeof out.depth);
      continue;
    }
    for (int k = 0; k < 4; ++k) {
      if (k < o.count) std::memcpy(out.color[target][k], machine.Reg(o.regs[k]), sizeof out.color[target][k]);
      else std::fill_n(out.color[target][k], kLanes, k == 3 ? 1.0f : 0.0f);
    }
  }
  return true;
}

}  // namespace winsim::raster
