// Reading a shader's token stream and writing its constant table.
#include "ShaderConstantTable.h"

#include <cstring>
#include <set>

namespace effect_binary {

namespace {

constexpr uint32_t kCommentOpcode = 0xFFFE;
constexpr uint32_t kEndToken = 0x0000FFFF;
constexpr uint32_t kDcl = 0x1F, kDef = 0x51, kDefI = 0x30, kDefB = 0x2F;
// Set on a source parameter token when an address register token follows it, which the scan in
// ReadShaderRegisters must step over.
constexpr uint32_t kRelativeAddressing = 0x2000;
// D3DSHADER_PARAM_REGISTER_TYPE values.
constexpr uint32_t kConst = 2, kConstInt = 7, kSamplerRegister = 10, kConstBool = 14;
constexpr uint16_t kRegisterSetSampler = 3, kClassObject = 4;

// The register type is split across the token: bits 28-30 give its low three bits and bits 11-12
// its upper two, so kConstBool (14) has 6 in bits 28-30 and bit 11 set.
uint32_t RegisterType(uint32_t token) { return ((token >> 28) & 0x7) | ((token >> 8) & 0x18); }
uint32_t RegisterNumber(uint32_t token) { return token & 0x7FF; }

std::string RegisterName(uint32_t type, uint32_t number) {
  const char* prefix = type == kConst ? "c" : type == kConstInt ? "i" : "b";
  return prefix + std::to_string(number);
}

std::vector<uint32_t> Tokens(const std::vector<uint8_t>& bytecode) {
  std::vector<uint32_t> tokens(bytecode.size() / 4);
  if (!tokens.empty()) std::memcpy(tokens.data(), bytecode.data(), tokens.size() * 4);
  return tokens;
}

void Append(std::vector<uint8_t>& out, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
}
void AppendDword(std::vector<uint8_t>& out, uint32_t value) { Append(out, &value, 4); }
void AppendWord(std::vector<uint8_t>& out, uint16_t value) { Append(out, &value, 2); }

}  // namespace

// Resets registers first, so a failed read leaves them empty, then walks each instruction up to
// the end token, collecting declared sampler registers and the constant registers read as sources,
// and reports those no def, defi or defb sets.
bool ReadShaderRegisters(const std::vector<uint8_t>& bytecode, ShaderRegisters& registers, std::string& error) {
  registers = ShaderRegisters{};
  const std::vector<uint32_t> tokens = Tokens(bytecode);
  // The high word must be 0xFFFE or 0xFFFF (the two WithConstantTable names v and p) and the major
  // version in bits 8-15 at least 2.
  if (tokens.empty() || bytecode.size() % 4 != 0 || (tokens[0] >> 16) < 0xFFFE || ((tokens[0] >> 8) & 0xFF) < 2) {
    error = "not the byte code of a shader of model 2 or later";
    return false;
  }
  std::set<std::string> defined, read;
  std::set<uint32_t> samplers;
  size_t at = 1;
  for (;;) {
    if (at >= tokens.size()) {
      error = "the shader's byte code ends without its end token";
      return false;
    }
    const uint32_t instruction = tokens[at++];
    if (instruction == kEndToken) break;
    const uint32_t opcode = instruction & 0xFFFF;
    // A comment's length is its token count in bits 16-30; any other instruction carries its
    // parameter count in bits 24-27.
    const size_t length = opcode == kCommentOpcode ? (instruction >> 16) & 0x7FFF : (instruction >> 24) & 0xF;
    if (tokens.size() - at < length) {
      error = "the shader's byte code is cut short";
      return false;
    }
    const uint32_t* params = tokens.data() + at;
    at += length;
    if (opcode == kCommentOpcode || length == 0) continue;
    if (opcode == kDcl) {
      // The second token of dcl is the declared register; only sampler registers are kept.
      if (length >= 2 && RegisterType(params[1]) == kSamplerRegister) samplers.insert(RegisterNumber(params[1]));
      continue;
    }
    if (opcode == kDef || opcode == kDefI || opcode == kDefB) {
      // Only the destination matters: it marks the constant as set, so a later read of it is not
      // reported.
      defined.insert(RegisterName(RegisterType(params[0]), RegisterNumber(params[0])));
      continue;
    }
    for (size_t i = 0; i < length; ++i) {
      const uint32_t type = RegisterType(params[i]);
      // The first parameter is the destination; constants are only ever sources.
      if (i > 0 && (type == kConst || type == kConstInt || type == kConstBool)) {
        read.insert(RegisterName(type, RegisterNumber(params[i])));
      }
      if (i > 0 && (params[i] & kRelativeAddressing)) ++i;  // the address register's token
    }
  }
  // The sets keep both lists sorted and free of duplicates: samplers ascend, and constant names
  // come in string order, e.g. c10 before c2.
  registers.samplers.assign(samplers.begin(), samplers.end());
  for (const std::string& name : read) {
    if (!defined.count(name)) registers.unsetConstants.push_back(name);
  }
  return true;
}

// Builds one sampler constant per entry, each one register of the sampler set with its own type
// record, and splices the table in as a comment right after the version token.
std::vector<uint8_t> WithConstantTable(const std::vector<uint8_t>& bytecode,
                                       const std::vector<SamplerConstant>& samplers) {
  const uint32_t version = Tokens(bytecode).at(0);
  // E.g. version 0xFFFF0300 gives ps_3_0; each digit is one character made from one byte.
  const char target[] = {(version >> 16) == 0xFFFF ? 'p' : 'v', 's', '_',
                         char('0' + ((version >> 8) & 0xFF)), '_', char('0' + (version & 0xFF)), 0};
  const std::string creator = "fennivar-fxc";

  // The table: header, constant infos, type infos, then the strings; offsets count from the
  // header's first byte.
  constexpr uint32_t kHeaderSize = 28, kInfoSize = 20, kTypeSize = 16;
  const uint32_t count = static_cast<uint32_t>(samplers.size());
  // With two samplers the type records start at 28 + 2 x 20 = 68 and the strings at 68 + 2 x 16 =
  // 100.
  const uint32_t typesAt = kHeaderSize + count * kInfoSize;
  uint32_t stringsAt = typesAt + count * kTypeSize;
  std::vector<uint8_t> strings;
  auto addString = [&](const std::string& text) {
    const uint32_t offset = stringsAt + static_cast<uint32_t>(strings.size());
    Append(strings, text.c_str(), text.size() + 1);
    return offset;
  };
  const uint32_t creatorAt = addString(creator);
  const uint32_t targetAt = addString(target);
  std::vector<uint32_t> namesAt;
  for (const SamplerConstant& sampler : samplers) namesAt.push_back(addString(sampler.name));

  std::vector<uint8_t> table;
  for (uint32_t value : {kHeaderSize, creatorAt, version, count, kHeaderSize, 0u, targetAt}) AppendDword(table, value);
  for (uint32_t i = 0; i < count; ++i) {
    AppendDword(table, namesAt[i]);
    AppendWord(table, kRegisterSetSampler);
    AppendWord(table, static_cast<uint16_t>(samplers[i].registerIndex));
    AppendWord(table, 1);  // register count
    AppendWord(table, 0);
    AppendDword(table, typesAt + i * kTypeSize);
    AppendDword(table, 0);  // no default value
  }
  for (const SamplerConstant& sampler : samplers) {
    // Each type record: object class, the sampler's type, one row, one column, one element, no
    // struct members.
    for (uint16_t value : {kClassObject, sampler.type, uint16_t(1), uint16_t(1), uint16_t(1), uint16_t(0)}) {
      AppendWord(table, value);
    }
    AppendDword(table, 0);  // no struct members
  }
  Append(table, strings.data(), strings.size());
  // Padded to whole dwords because the comment's length counts tokens; e.g. 133 bytes become 136,
  // and the comment length is 1 + 34 = 35.
  table.resize((table.size() + 3) / 4 * 4, 0);

  std::vector<uint8_t> out(bytecode.begin(), bytecode.begin() + 4);
  const uint32_t commentLength = 1 + static_cast<uint32_t>(table.size() / 4);  // 'CTAB' and the table
  AppendDword(out, kCommentOpcode | (commentLength << 16));
  Append(out, "CTAB", 4);
  Append(out, table.data(), table.size());
  out.insert(out.end(), bytecode.begin() + 4, bytecode.end());
  return out;
}

}  // namespace effect_binary
