// The constant table added to assembled shaders: the registers read from the token stream, the
// table laid out as D3DX reads it, and the effect's samplers bound by register(sN).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "AssembledShader.h"
#include "ShaderConstantTable.h"
#include "fx/FrontEnd.h"

namespace {

using namespace effect_binary;

// ps_2_0: def c0; dcl_2d s0; mov r1, c0; texld r0, r1, s0; mov oC0, r0; as the assembler
// writes it.
std::vector<uint32_t> SamplingShader(bool withDef = true, uint32_t samplerRegister = 0) {
  // samplerRegister is ORed into both the dcl token and the texld sampler operand, so both
  // instructions name the same sN.
  const uint32_t sampler = 0x00000800 | samplerRegister;
  std::vector<uint32_t> tokens = {0xFFFF0200};
  // Without the def, c0 is still read by the first mov but nothing sets it.
  if (withDef) tokens.insert(tokens.end(), {0x05000051, 0xA00F0000, 0x3F000000, 0x3F000000, 0, 0});
  tokens.insert(tokens.end(), {0x0200001F, 0x90000000, 0xA00F0000 | sampler,
                               0x02000001, 0x800F0001, 0xA0E40000,
                               0x03000042, 0x800F0000, 0x80E40001, 0xA0E40000 | sampler,
                               0x02000001, 0x800F0800, 0x80E40000,
                               0x0000FFFF});
  return tokens;
}

// Copies the tokens in host byte order, giving the byte form the reader and the table writer take.
std::vector<uint8_t> Bytes(const std::vector<uint32_t>& tokens) {
  std::vector<uint8_t> bytes(tokens.size() * 4);
  std::memcpy(bytes.data(), tokens.data(), bytes.size());
  return bytes;
}

// memcpy reads a value at any offset, so table offsets need not be aligned for the type.
uint32_t Dword(const std::vector<uint8_t>& bytes, size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}
uint16_t Word(const std::vector<uint8_t>& bytes, size_t offset) {
  uint16_t value = 0;
  std::memcpy(&value, bytes.data() + offset, 2);
  return value;
}

TEST(ShaderConstantTable, ReadsDeclaredSamplersAndConstantsNothingDefines) {
  ShaderRegisters registers;
  std::string error;
  // The same registers object is passed again below, so the expected {3} there shows that each
  // call replaces the earlier lists rather than adding to them.
  ASSERT_TRUE(ReadShaderRegisters(Bytes(SamplingShader()), registers, error)) << error;
  EXPECT_EQ(registers.samplers, std::vector<uint32_t>{0});
  EXPECT_TRUE(registers.unsetConstants.empty());

  ASSERT_TRUE(ReadShaderRegisters(Bytes(SamplingShader(false, 3)), registers, error)) << error;
  EXPECT_EQ(registers.samplers, std::vector<uint32_t>{3});
  // c0 is reported by its register name because the shader reads it and no def sets it.
  EXPECT_EQ(registers.unsetConstants, std::vector<std::string>{"c0"});
}

TEST(ShaderConstantTable, RefusesWhatIsNoShaderOfModelTwoOrIsCutShort) {
  std::vector<uint32_t> cut = SamplingShader();
  cut.pop_back();  // no end token
  std::vector<uint32_t> shortInstruction = {0xFFFF0200, 0x03000042, 0x800F0000};
  // The cases are: no bytes, a length that is not whole dwords, a version token of another model,
  // a first token that is no version, a stream with no end token, and an instruction whose
  // operands run past the end.
  const std::vector<std::vector<uint8_t>> cases = {
      {}, {1, 2, 3}, Bytes({0xFFFF0101, 0x0000FFFF}), Bytes({0x12345678, 0x0000FFFF}), Bytes(cut),
      Bytes(shortInstruction)};
  for (const std::vector<uint8_t>& bytecode : cases) {
    ShaderRegisters registers;
    std::string error;
    EXPECT_FALSE(ReadShaderRegisters(bytecode, registers, error));
    // Every refusal must also explain itself in error.
    EXPECT_FALSE(error.empty());
  }
}

TEST(ShaderConstantTable, TheTableNamesEachSamplerAfterTheVersionToken) {
  const std::vector<uint8_t> shader = Bytes(SamplingShader());
  // Each entry is a name, a sampler register and a type code, which the loop below reads back in
  // that order.
  const std::vector<uint8_t> out = WithConstantTable(shader, {{"GifSampler", 0, 12}, {"Cube", 5, 14}});
  ASSERT_EQ(Dword(out, 0), 0xFFFF0200u);
  const uint32_t comment = Dword(out, 4);
  // A comment token has 0xFFFE in its low word and its length in dwords in its high word.
  ASSERT_EQ(comment & 0xFFFF, 0xFFFEu);
  // The length counts the CTAB dword together with the table after it.
  const size_t length = comment >> 16;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data() + 8), 4), "CTAB");
  // The original tokens follow the comment unchanged.
  ASSERT_EQ(out.size(), shader.size() + 4 + 4 * length);
  // The version token stays first, then the comment token and its length dwords, so the original
  // tokens after the version start at 8 + 4 * length.
  EXPECT_TRUE(std::equal(shader.begin() + 4, shader.end(), out.begin() + 8 + 4 * length));

  // The table starts after the CTAB dword and its offsets count from there, so it spans length - 1
  // dwords.
  const std::vector<uint8_t> table(out.begin() + 12, out.begin() + 8 + 4 * length);
  auto text = [&](uint32_t offset) { return std::string(reinterpret_cast<const char*>(table.data() + offset)); };
  // The header's first dword is its own size, 28; the creator, version, count and info offsets
  // follow, with the target name's offset at 24.
  EXPECT_EQ(Dword(table, 0), 28u);
  EXPECT_EQ(text(Dword(table, 4)), "fennivar-fxc");
  EXPECT_EQ(Dword(table, 8), 0xFFFF0200u);
  ASSERT_EQ(Dword(table, 12), 2u);
  const uint32_t infos = Dword(table, 16);
  EXPECT_EQ(text(Dword(table, 24)), "ps_2_0");
  const struct { const char* name; uint16_t index, type; } expected[] = {{"GifSampler", 0, 12}, {"Cube", 5, 14}};
  for (size_t i = 0; i < 2; ++i) {
    // Each constant info is 20 bytes: a name offset, then register set, index and count as words,
    // then at 12 the offset of its type info.
    const size_t info = infos + 20 * i;
    EXPECT_EQ(text(Dword(table, info)), expected[i].name);
    EXPECT_EQ(Word(table, info + 4), 3);  // D3DXRS_SAMPLER
    EXPECT_EQ(Word(table, info + 6), expected[i].index);
    EXPECT_EQ(Word(table, info + 8), 1);
    const uint32_t type = Dword(table, info + 12);
    // Each type info starts with class and type words, and its element count is at byte 8.
    EXPECT_EQ(Word(table, type), 4);  // D3DXPC_OBJECT
    EXPECT_EQ(Word(table, type + 2), expected[i].type);
    EXPECT_EQ(Word(table, type + 8), 1);  // elements
  }

  // The result is still a shader whose registers read as before.
  ShaderRegisters registers;
  std::string error;
  // The reader must step over the inserted comment, so the sampler register is still found as s0.
  ASSERT_TRUE(ReadShaderRegisters(out, registers, error)) << error;
  EXPECT_EQ(registers.samplers, std::vector<uint32_t>{0});
}

// EXPECT rather than ASSERT lets the function still return the effect, so a failed parse also
// shows up in the calling test's later checks.
winsim::fx::Effect Parse(const std::string& text) {
  winsim::fx::ParseResult result = winsim::fx::ParseEffectText("test.fx", text, {});
  EXPECT_TRUE(result.succeeded);
  return result.effect;
}

// Only Bound declares a register; Unbound uses the same texture with none.
constexpr char kEffect[] =
    "texture T;\n"
    "sampler Bound : register(s1) = sampler_state { Texture = <T>; };\n"
    "sampler Unbound = sampler_state { Texture = <T>; };\n"
    "float4 PS() : COLOR { return tex2D(Bound, float2(0.5, 0.5)); }\n"
    "technique t { pass p { PixelShader = compile ps_2_0 PS(); } }\n";

TEST(AssembledShader, SamplersAreBoundByTheirRegisterAndNothingElseCanBe) {
  const winsim::fx::Effect effect = Parse(kEffect);
  std::string error;
  std::vector<uint8_t> bound = Bytes(SamplingShader(true, 1));
  // bound is changed in place: on success a comment token follows the version, as the next check
  // reads.
  ASSERT_TRUE(effect_compiler::BindAssembledShader(effect, bound, error)) << error;
  EXPECT_EQ(Dword(bound, 4) & 0xFFFF, 0xFFFEu);

  std::vector<uint8_t> unbound = Bytes(SamplingShader(true, 0));
  // Unbound has no register, so it cannot stand in for s0, and the error names the register.
  EXPECT_FALSE(effect_compiler::BindAssembledShader(effect, unbound, error));
  EXPECT_EQ(error, "the assembled shader samples s0, and no sampler of the effect has register(s0)");

  std::vector<uint8_t> readsConstant = Bytes(SamplingShader(false, 1));
  EXPECT_FALSE(effect_compiler::BindAssembledShader(effect, readsConstant, error));
  // A constant read with no def makes binding fail even though the sampler register matches.
  EXPECT_EQ(error, "the assembled shader reads c0, which no def sets (only samplers can be bound to an assembled shader)");
}

TEST(AssembledShader, TheAssemblyIsInTheCompileStatementsProfileAndTakesNoArguments) {
  const winsim::fx::Effect effect = Parse(kEffect);
  const winsim::fx::CompiledShader& shader = effect.techniques.at(0).passes.at(0).states.at(0).value.shader;
  // The path keeps the directory and the effect's base name and puts the compiled function's name
  // before .asm.
  EXPECT_EQ(effect_compiler::AssemblyPath("dir/Name.fx", shader), "dir/Name.PS.asm");
  std::string error;
  // Comment lines and blank lines are skipped and the version is matched without regard to case,
  // so PS_2_0 passes.
  EXPECT_TRUE(effect_compiler::CheckAssembly("// the middle texel\n\n  PS_2_0\nmov oC0, c0\n", shader, error)) << error;
  EXPECT_FALSE(effect_compiler::CheckAssembly("ps_3_0\n", shader, error));
  EXPECT_EQ(error, "PS: the assembly is ps_3_0, the compile statement asks for ps_2_0");
  // A line starting with a semicolon counts as a comment too, which leaves nothing.
  EXPECT_FALSE(effect_compiler::CheckAssembly("; nothing\n", shader, error));
  EXPECT_EQ(error, "PS: the assembly is empty");
  winsim::fx::CompiledShader withArgument = shader;
  // Any argument is refused, even a default-constructed one.
  withArgument.arguments.emplace_back();
  EXPECT_FALSE(effect_compiler::CheckAssembly("ps_2_0\n", withArgument, error));
  EXPECT_EQ(error, "PS: an assembled shader takes no arguments");
}

}  // namespace
