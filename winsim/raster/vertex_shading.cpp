// Vertex shading by lane code or by the fixed-function pipeline (world, view and projection
// transforms; directional lighting with the material; colours and texture coordinates through).
#include "raster/vertex_shading.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "d3d9/formats.h"
#include "d3d9/state.h"

namespace winsim::raster {
namespace {

// Output targets that are not varyings, kept negative so they never equal a varying index.
constexpr int kOutPosition = -1, kOutPointSize = -2, kOutNone = -3;

// out = a * b, in the row-vector order Direct3D matrices use.
void Multiply(const D3DMATRIX& a, const D3DMATRIX& b, float out[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[r][k] * b.m[k][c];
      out[r][c] = sum;
    }
}

// Row vector v times m, so a point is moved by the last row.
void Transform(const float v[4], const float m[4][4], float out[4]) {
  for (int c = 0; c < 4; ++c) out[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c] + v[3] * m[3][c];
}

}  // namespace

void VertexStage::Prepare(std::shared_ptr<const fx::lane::Program> program, const VertexFetch& fetch,
                          const d3d9::DeviceState& state) {
  program_ = std::move(program);
  fetch_ = &fetch;
  state_ = &state;
  // Everything is reset first so nothing from the previous draw's program or declaration remains.
  layout_ = VaryingLayout();
  inputElements_.clear();
  outputVaryings_.clear();
  pretransformed_ = false;
  if (program_) {
    // Each input finds its declaration element by semantic; -1 makes Shade feed it (0, 0, 0, 1).
    for (const fx::lane::StageRegisters& input : program_->inputs) inputElements_.push_back(fetch.Find(input.semantic));
    for (const fx::lane::StageRegisters& output : program_->outputs) {
      const Semantic s = output.semantic;
      // Only position 0 is the clip-space position; other position indices become ordinary
      // varyings.
      if (s.usage == Usage::Position && s.index == 0) {
        outputVaryings_.push_back(kOutPosition);
      } else if (s.usage == Usage::PSize) {
        outputVaryings_.push_back(kOutPointSize);
      } else if (int found = layout_.Find(s); found >= 0) {
        outputVaryings_.push_back(found);
      } else if (layout_.count < kMaxVaryings) {
        layout_.semantics[layout_.count] = s;
        outputVaryings_.push_back(layout_.count++);
      } else {
        // Outputs past kMaxVaryings varyings are computed but dropped.
        outputVaryings_.push_back(kOutNone);
      }
    }
    for (int i = 0; i < 4; ++i)
      BindTexture(state.textures[17 + i].get(), state.samplerStates[17 + i], textures_[i]);
    return;
  }
  // Fixed function: colours and texture coordinates by semantic.
  position_ = fetch.Find({Usage::PositionT, 0});
  // An XYZRHW position means the vertices are already in screen space, so they skip transform and
  // lighting.
  pretransformed_ = position_ >= 0;
  if (!pretransformed_) position_ = fetch.Find({Usage::Position, 0});
  normal_ = fetch.Find({Usage::Normal, 0});
  // Fixed layout: varyings 0 and 1 are the two colours, 2 to 9 the eight texture coordinates.
  layout_.count = 10;
  for (int i = 0; i < 2; ++i) {
    color_[i] = fetch.Find({Usage::Color, i});
    layout_.semantics[i] = {Usage::Color, i};
  }
  for (int i = 0; i < 8; ++i) {
    texcoord_[i] = fetch.Find({Usage::TexCoord, i});
    layout_.semantics[2 + i] = {Usage::TexCoord, i};
  }
  D3DMATRIX viewProjection;
  float vp[4][4];
  Multiply(state.transforms[d3d9::TransformSlot(D3DTS_VIEW)], state.transforms[d3d9::TransformSlot(D3DTS_PROJECTION)], vp);
  std::memcpy(viewProjection.m, vp, sizeof vp);
  const D3DMATRIX& world = state.transforms[d3d9::TransformSlot(D3DTS_WORLD)];
  // World * view * projection, taking a model-space point to clip space in one transform.
  Multiply(world, viewProjection, worldViewProjection_);
  // The world matrix alone is kept for turning normals.
  std::memcpy(world_, world.m, sizeof world_);
}

void VertexStage::FixedFunction(std::int64_t vertex, ShadedVertex& out) const {
  const d3d9::DeviceState& state = *state_;
  float position[4] = {0, 0, 0, 1};
  if (position_ >= 0) fetch_->Read(vertex, position_, position);
  if (pretransformed_) {
    // Screen coordinates back to clip space: the viewport transform then gives them again.
    const D3DVIEWPORT9& vp = state.viewport;
    // w is 1 / RHW, and x, y and z are scaled by it so the divide by w gives them back: RHW 0.5
    // gives w 2.
    const float w = position[3] != 0.0f ? 1.0f / position[3] : 1.0f;
    const float range = vp.MaxZ - vp.MinZ;
    // Pixel x back to -1..1: with viewport X 0 and width 640, pixel 320 gives 0.
    const float x = (position[0] - float(vp.X)) / float(std::max<DWORD>(vp.Width, 1)) * 2.0f - 1.0f;
    // Screen y grows downward and clip y upward, hence the flip.
    const float y = 1.0f - (position[1] - float(vp.Y)) / float(std::max<DWORD>(vp.Height, 1)) * 2.0f;
    // A zero depth range keeps z as given rather than dividing by zero.
    const float z = range != 0.0f ? (position[2] - vp.MinZ) / range : position[2];
    out.position[0] = x * w, out.position[1] = y * w, out.position[2] = z * w, out.position[3] = w;
  } else {
    // w is forced to 1 whatever the element held, so positions are transformed as points.
    position[3] = 1.0f;
    Transform(position, worldViewProjection_, out.position);
  }
  out.pointSize = 1.0f;
  // Defaults when the vertex has no colours: diffuse white, specular zero.
  float colors[2][4] = {{1, 1, 1, 1}, {0, 0, 0, 0}};
  for (int i = 0; i < 2; ++i)
    if (color_[i] >= 0) fetch_->Read(vertex, color_[i], colors[i]);
  // Lighting needs an untransformed vertex, lighting enabled and a normal; otherwise the vertex
  // colours pass through.
  if (!pretransformed_ && state.renderStates[D3DRS_LIGHTING] && normal_ >= 0) {
    float normal[4];
    fetch_->Read(vertex, normal_, normal);
    float n[3];
    // The normal is turned by the world matrix's upper 3x3 only, so translation does not move it.
    for (int c = 0; c < 3; ++c) n[c] = normal[0] * world_[0][c] + normal[1] * world_[1][c] + normal[2] * world_[2][c];
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length > 0) for (float& c : n) c /= length;
    const D3DMATERIAL9& m = state.material;
    float ambient[4], diffuse[3] = {0, 0, 0};  // ColorToFloats writes all four channels
    d3d9::ColorToFloats(state.renderStates[D3DRS_AMBIENT], ambient);
    for (const auto& [index, slot] : state.lights) {
      if (!slot.enabled) continue;
      const D3DLIGHT9& light = slot.light;
      // Every enabled light is used as a directional light: the vector toward it is its negated
      // direction.
      float l[3] = {-light.Direction.x, -light.Direction.y, -light.Direction.z};
      const float ll = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
      // Dividing by the light vector's length normalizes it; surfaces facing away give 0, not
      // negative light.
      const float lambert = ll > 0 ? std::max(0.0f, (n[0] * l[0] + n[1] * l[1] + n[2] * l[2]) / ll) : 0.0f;
      const float* lightDiffuse = &light.Diffuse.r;
      const float* lightAmbient = &light.Ambient.r;
      // Ambient starts from the ambient render state, and each enabled light adds its own ambient.
      for (int c = 0; c < 3; ++c) diffuse[c] += lightDiffuse[c] * lambert, ambient[c] += lightAmbient[c];
    }
    // The vertex's first colour replaces the material's diffuse only when colour vertex is on, the
    // vertex has that colour and the diffuse source is COLOR1.
    const bool vertexDiffuse = state.renderStates[D3DRS_COLORVERTEX] && color_[0] >= 0 &&
                               state.renderStates[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
    const float* materialDiffuse = vertexDiffuse ? colors[0] : &m.Diffuse.r;
    float lit[4];
    for (int c = 0; c < 3; ++c)
      lit[c] = std::clamp((&m.Emissive.r)[c] + (&m.Ambient.r)[c] * ambient[c] + materialDiffuse[c] * diffuse[c], 0.0f, 1.0f);
    lit[3] = materialDiffuse[3];
    std::memcpy(colors[0], lit, sizeof lit);
    // A lit vertex's second colour is zero.
    colors[1][0] = colors[1][1] = colors[1][2] = colors[1][3] = 0.0f;
  }
  std::memcpy(out.varyings[0], colors[0], sizeof colors[0]);
  std::memcpy(out.varyings[1], colors[1], sizeof colors[1]);
  for (int i = 0; i < 8; ++i) {
    float* t = out.varyings[2 + i];
    t[0] = t[1] = t[2] = 0.0f, t[3] = 1.0f;
    if (texcoord_[i] >= 0) fetch_->Read(vertex, texcoord_[i], t);
  }
}

bool VertexStage::Shade(const std::int64_t* vertices, std::size_t count, ShadedVertex* out,
                        fx::lane::LaneMachine& machine, TextureSampler& textures, std::string& error) const {
  if (!program_) {
    // Without a program each vertex takes the fixed-function path on its own.
    for (std::size_t i = 0; i < count; ++i) FixedFunction(vertices[i], out[i]);
    return true;
  }
  const fx::lane::Program& program = *program_;
  machine.Load(program_, state_->vertexConstantsF, d3d9::kVertexConstantsF);
  textures.Use(textures_, 4);
  // Vertices go through the machine in batches of kLanes; the last batch may be partial.
  for (std::size_t first = 0; first < count; first += kLanes) {
    const int lanes = int(std::min<std::size_t>(kLanes, count - first));
    for (std::size_t i = 0; i < program.inputs.size(); ++i) {
      const fx::lane::StageRegisters& input = program.inputs[i];
      float* regs[4];
      for (int k = 0; k < input.count; ++k) regs[k] = machine.Reg(input.regs[k]);
      for (int l = 0; l < kLanes; ++l) {
        float value[4] = {0, 0, 0, 1};
        // Lanes past the batch's end, and inputs with no element, get (0, 0, 0, 1), so every
        // register lane holds a known value.
        if (inputElements_[i] >= 0 && l < lanes) fetch_->Read(vertices[first + std::size_t(l)], inputElements_[i], value);
        for (int k = 0; k < input.count; ++k) regs[k][l] = value[k];
      }
    }
    // Only real vertices run: 5 lanes give the mask 0b11111.
    const fx::lane::Mask valid = lanes == kLanes ? fx::lane::kAllLanes : (fx::lane::Mask{1} << lanes) - 1;
    if (!machine.Run(valid, &textures)) {
      error = machine.Error();
      return false;
    }
    for (int l = 0; l < lanes; ++l) {
      ShadedVertex& v = out[first + std::size_t(l)];
      v.position[0] = v.position[1] = v.position[2] = 0.0f, v.position[3] = 1.0f;
      // Defaults before the outputs are written: position (0, 0, 0, 1), point size from the
      // point-size render state's bits read as a float, varyings (0, 0, 0, 1).
      v.pointSize = std::bit_cast<float>(state_->renderStates[D3DRS_POINTSIZE]);
      for (int k = 0; k < layout_.count; ++k) v.varyings[k][0] = v.varyings[k][1] = v.varyings[k][2] = 0.0f, v.varyings[k][3] = 1.0f;
    }
    for (std::size_t i = 0; i < program.outputs.size(); ++i) {
      const fx::lane::StageRegisters& output = program.outputs[i];
      const int target = outputVaryings_[i];
      if (target == kOutNone) continue;
      for (int k = 0; k < output.count; ++k) {
        const float* reg = machine.Reg(output.regs[k]);
        for (int l = 0; l < lanes; ++l) {
          ShadedVertex& v = out[first + std::size_t(l)];
          // Register k of an output is component k of its target.
          if (target == kOutPosition) v.position[k] = reg[l];
          else if (target == kOutPointSize) v.pointSize = reg[l];
          else v.varyings[target][k] = reg[l];
        }
      }
    }
  }
  return true;
}

}  // namespace winsim::raster
