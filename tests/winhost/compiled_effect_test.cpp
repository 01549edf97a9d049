// The fx_2_0 writer: the layout D3DX reads (tag, pool, records, objects), read back field by field.
#include <gtest/gtest.h>

#include <cstring>

#include "CompiledEffect.h"
#include "StateTable.h"

namespace {

using namespace effect_binary;

// Reads a written effect: dwords of the record stream in order, and the pool by offset.
class Reader {
 public:
  // The header is two dwords and the second holds the pool's byte length, so the record stream
  // starts right after the pool, at 8 plus that length.
  explicit Reader(std::vector<uint8_t> file) : file_(std::move(file)) { at_ = 8 + Dword(4); }
  uint32_t Dword(size_t offset) const {
    uint32_t value = 0;
    std::memcpy(&value, file_.data() + offset, 4);
    return value;
  }
  uint32_t Next() {
    uint32_t value = Dword(at_);
    at_ += 4;
    return value;
  }
  // Pool offsets count from the end of the eight-byte header, and index picks the dword that many
  // places past the offset.
  uint32_t Pool(uint32_t offset, int index = 0) const { return Dword(8 + offset + 4 * index); }
  std::string PoolString(uint32_t offset) const {
    // A pool string is stored as its length including the terminator, followed by the characters,
    // so one is taken off the length to drop the terminator; offset 0 stands for no string.
    return offset == 0 ? "" : std::string(reinterpret_cast<const char*>(file_.data() + 8 + offset + 4), Pool(offset) - 1);
  }
  std::string Bytes(uint32_t length) {
    std::string text(reinterpret_cast<const char*>(file_.data() + at_), length);
    // Data is padded to whole dwords, so 9 bytes move the cursor by 12 and 6 bytes by 8.
    at_ += (length + 3) / 4 * 4;
    return text;
  }
  // True only once every padded record has been consumed, which is how the tests prove nothing
  // trails the last object.
  bool AtEnd() const { return at_ == file_.size(); }

 private:
  std::vector<uint8_t> file_;
  size_t at_ = 0;
};

// Each float is stored by its bit pattern, so 0.5f comes back through the pool unchanged.
Variable Float4(const std::string& name, std::vector<float> values) {
  Variable variable;
  variable.type.name = name;
  variable.type.typeClass = kVector;
  variable.type.columns = 4;
  for (float value : values) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    variable.numbers.push_back(bits);
  }
  return variable;
}

TEST(CompiledEffectTest, ParameterWithValueSemanticAndStringAnnotation) {
  CompiledEffect effect;
  Variable color = Float4("Color", {1, 0.5f, 0, 1});
  color.type.semantic = "DIFFUSE";
  Variable annotation;
  annotation.type.name = "Object";
  annotation.type.type = kString;
  annotation.type.typeClass = kObject;
  annotation.strings = {"Geometry"};
  color.annotations.push_back(annotation);
  effect.parameters.push_back(color);
  effect.techniques.emplace_back().name = "Main";

  Reader reader(WriteCompiledEffect(effect));
  EXPECT_EQ(reader.Dword(0), 0xFEFF0901u);
  EXPECT_EQ(reader.Dword(4) % 4, 0u) << "the pool keeps dwords aligned";
  EXPECT_EQ(reader.Next(), 1u);  // parameters
  EXPECT_EQ(reader.Next(), 1u);  // techniques
  EXPECT_EQ(reader.Next(), 0u);  // passes with shaders
  EXPECT_EQ(reader.Next(), 2u);  // objects: 0 is never used, 1 the annotation's string

  // Each parameter record starts with an offset to its type and an offset to its value, both in
  // the pool.
  const uint32_t type = reader.Next(), value = reader.Next();
  EXPECT_EQ(reader.Pool(type, 0), kFloat);
  EXPECT_EQ(reader.Pool(type, 1), kVector);
  EXPECT_EQ(reader.PoolString(reader.Pool(type, 2)), "Color");
  EXPECT_EQ(reader.PoolString(reader.Pool(type, 3)), "DIFFUSE");
  EXPECT_EQ(reader.Pool(type, 4), 0u);  // not an array
  EXPECT_EQ(reader.Pool(type, 5), 4u);  // a vector gives its columns first
  EXPECT_EQ(reader.Pool(type, 6), 1u);
  float second;
  // Index 1 is the second of the four floats stored in the value.
  uint32_t bits = reader.Pool(value, 1);
  std::memcpy(&second, &bits, 4);
  EXPECT_EQ(second, 0.5f);
  EXPECT_EQ(reader.Next(), 0u);  // flags
  EXPECT_EQ(reader.Next(), 1u);  // annotations
  const uint32_t annotationType = reader.Next(), annotationValue = reader.Next();
  EXPECT_EQ(reader.Pool(annotationType, 0), kString);
  // An object-typed value holds the index of its object rather than the data itself.
  EXPECT_EQ(reader.Pool(annotationValue), 1u) << "the string is object 1";

  EXPECT_EQ(reader.PoolString(reader.Next()), "Main");
  EXPECT_EQ(reader.Next(), 0u);  // annotations
  EXPECT_EQ(reader.Next(), 0u);  // passes
  // Each small object follows as its index, its byte length and its bytes padded to a dword.
  EXPECT_EQ(reader.Next(), 1u);  // small objects
  EXPECT_EQ(reader.Next(), 0u);  // large objects
  EXPECT_EQ(reader.Next(), 1u);  // object 1
  EXPECT_EQ(reader.Next(), 9u);  // "Geometry" and its terminator
  EXPECT_EQ(reader.Bytes(9), std::string("Geometry", 9));
  EXPECT_TRUE(reader.AtEnd());
}

TEST(CompiledEffectTest, ShaderStatesAndSamplerTextureAreLargeObjectsFoundThroughTheirState) {
  CompiledEffect effect;
  Variable texture;
  texture.type.name = "Tex";
  texture.type.type = kTexture;
  texture.type.typeClass = kObject;
  effect.parameters.push_back(texture);
  Variable sampler;
  sampler.type.name = "Sampler";
  sampler.type.type = kSampler2D;
  sampler.type.typeClass = kObject;
  State textureState;
  textureState.operation = kSamplerTextureOperation;
  textureState.type = kTexture;
  textureState.texture = "Tex";
  State filter;
  filter.operation = *FindSamplerStateOperation("minfilter");
  filter.number = 2;
  sampler.samplers = {{textureState, filter}};
  effect.parameters.push_back(sampler);
  Pass& pass = effect.techniques.emplace_back().passes.emplace_back();
  pass.name = "P";
  State shader;
  shader.operation = kPixelShaderOperation;
  shader.type = kPixelShader;
  shader.bytecode = {0x00, 0x02, 0xFF, 0xFF, 0xFF, 0xFF};  // six bytes: the record pads them
  pass.states.push_back(shader);

  Reader reader(WriteCompiledEffect(effect));
  // The parameter and technique counts are skipped.
  reader.Next();
  reader.Next();
  EXPECT_EQ(reader.Next(), 1u);  // one pass
  EXPECT_EQ(reader.Next(), 4u);  // objects 1 (texture), 2 (sampler's texture), 3 (shader)
  // The texture parameter's type, value, flags and annotation count take four dwords.
  reader.Next();
  reader.Next();
  reader.Next();
  reader.Next();  // the texture parameter
  reader.Next();
  // The sampler parameter has the same four-dword layout; only its value offset is kept.
  const uint32_t samplerValue = reader.Next();
  reader.Next();
  reader.Next();
  // Each sampler state takes four dwords in the value, so the first state's operation is at index
  // 1 and the second's at index 5; 164 and 170 are the sampler Texture and MinFilter operations
  // the state table test also finds.
  EXPECT_EQ(reader.Pool(samplerValue, 0), 2u) << "two sampler states";
  EXPECT_EQ(reader.Pool(samplerValue, 1), 164u);
  EXPECT_EQ(reader.Pool(samplerValue, 5), 170u) << "MinFilter";
  // Index 8 is the second state's last dword, an offset to its value, which holds the filter
  // number 2 set above.
  EXPECT_EQ(reader.Pool(reader.Pool(samplerValue, 8)), 2u) << "LINEAR";

  reader.Next();  // technique name
  // The technique's annotation and pass counts are skipped; the pass count was already checked in
  // the header.
  reader.Next();
  reader.Next();
  EXPECT_EQ(reader.PoolString(reader.Next()), "P");
  reader.Next();
  EXPECT_EQ(reader.Next(), 1u);
  // The pass's one state gives its operation, then 0, then offsets to its type and its value.
  EXPECT_EQ(reader.Next(), kPixelShaderOperation);
  EXPECT_EQ(reader.Next(), 0u);
  const uint32_t shaderType = reader.Next();
  EXPECT_EQ(reader.Pool(shaderType, 0), kPixelShader);
  EXPECT_EQ(reader.Pool(shaderType, 1), kObject);
  EXPECT_EQ(reader.Pool(reader.Next()), 3u) << "the shader is object 3";

  EXPECT_EQ(reader.Next(), 1u);  // small: the texture, no data
  EXPECT_EQ(reader.Next(), 2u);  // large: the sampler's texture name, the shader
  // The small object is index 1 and carries zero bytes.
  EXPECT_EQ(reader.Next(), 1u);
  EXPECT_EQ(reader.Next(), 0u);
  // The last dword of each large-object header is its byte length: 4 for "Tex" with its
  // terminator, 6 for the bytecode.
  const uint32_t expectedSampler[] = {0xFFFFFFFF, 1, 0xFFFFFFFF, 0, 1, 4};
  for (uint32_t expected : expectedSampler) EXPECT_EQ(reader.Next(), expected);
  EXPECT_EQ(reader.Bytes(4), std::string("Tex", 4));
  const uint32_t expectedShader[] = {0, 0, 0, 0, 0, 6};
  for (uint32_t expected : expectedShader) EXPECT_EQ(reader.Next(), expected);
  // The six bytes are padded to eight, so only after this read does the cursor reach the end of
  // the file.
  EXPECT_EQ(reader.Bytes(6).size(), 6u);
  EXPECT_TRUE(reader.AtEnd());
}

TEST(StateTableTest, OperationsByNameIgnoringCase) {
  struct Case {
    const char* name;
    uint32_t operation;
  } const kPass[] = {{"ZEnable", 0},        {"cullmode", 8},         {"Wrap7", 38},
                     {"Wrap8", 39},         {"DebugMonitorToken", 70}, {"PointSize_Max", 71},
                     {"BlendOpAlpha", 102}, {"VertexShader", 146},   {"PIXELSHADER", 147}};
  // Lookups ignore case, as "cullmode" and "PIXELSHADER" show.
  for (const Case& c : kPass) {
    ASSERT_TRUE(FindPassStateOperation(c.name).has_value()) << c.name;
    EXPECT_EQ(*FindPassStateOperation(c.name), c.operation) << c.name;
  }
  // Pass and sampler states are separate tables: Texture is found only as a sampler state and
  // ZEnable only as a pass state.
  EXPECT_FALSE(FindPassStateOperation("Texture").has_value());
  EXPECT_EQ(*FindSamplerStateOperation("Texture"), 164u);
  EXPECT_EQ(*FindSamplerStateOperation("addressu"), 165u);
  EXPECT_EQ(*FindSamplerStateOperation("DMapOffset"), 177u);
  EXPECT_FALSE(FindSamplerStateOperation("ZEnable").has_value());
}

}  // namespace
