// Lays a CompiledEffect out as an fx_2_0 binary. The file is a header (the fx_2_0 tag and the
// size of the data pool), the pool (type descriptions, names and values, found by offsets from
// the pool's start), then the records read in order: counts, parameters, techniques with their
// passes and states, and last the objects (strings, textures, shaders) that values refer to by
// object number.
#include "CompiledEffect.h"

#include <cstring>

namespace effect_binary {

namespace {

constexpr uint32_t kTag = 0xFEFF0901;
constexpr uint32_t kNone = 0xFFFFFFFF;

// A large object: data that a state's value points to, found again through the state.
struct LargeObject {
  uint32_t technique;  // kNone: a sampler state of parameter `index`
  uint32_t index;      // the pass, or the parameter
  uint32_t element;
  uint32_t state;
  uint32_t usage;      // 0 byte code, 1 the name of a parameter
  std::vector<uint8_t> data;
};

struct SmallObject {
  uint32_t id;
  std::vector<uint8_t> data;
};

class Writer {
 public:
  std::vector<uint8_t> Write(const CompiledEffect& effect) {
    pool_.clear();
    Dword(pool_, 0);  // offset 0 is "no name"
    std::vector<uint8_t> records;
    std::vector<uint8_t> parameters, techniques;
    uint32_t shaderCount = 0;
    for (size_t p = 0; p < effect.parameters.size(); ++p) {
      WriteVariable(parameters, effect.parameters[p], static_cast<uint32_t>(p), true);
    }
    for (size_t t = 0; t < effect.techniques.size(); ++t) {
      const Technique& technique = effect.techniques[t];
      // A technique and a pass give their counts first, then their annotations.
      Dword(techniques, String(technique.name));
      Dword(techniques, static_cast<uint32_t>(technique.annotations.size()));
      Dword(techniques, static_cast<uint32_t>(technique.passes.size()));
      WriteAnnotationRecords(techniques, technique.annotations);
      for (size_t p = 0; p < technique.passes.size(); ++p) {
        const Pass& pass = technique.passes[p];
        ++shaderCount;
        Dword(techniques, String(pass.name));
        Dword(techniques, static_cast<uint32_t>(pass.annotations.size()));
        Dword(techniques, static_cast<uint32_t>(pass.states.size()));
        WriteAnnotationRecords(techniques, pass.annotations);
        for (size_t s = 0; s < pass.states.size(); ++s) {
          WriteState(techniques, pass.states[s], static_cast<uint32_t>(t), static_cast<uint32_t>(p), 0,
                     static_cast<uint32_t>(s));
        }
      }
    }
    Dword(records, static_cast<uint32_t>(effect.parameters.size()));
    Dword(records, static_cast<uint32_t>(effect.techniques.size()));
    Dword(records, shaderCount);
    Dword(records, nextObject_);
    Append(records, parameters);
    Append(records, techniques);
    Dword(records, static_cast<uint32_t>(small_.size()));
    Dword(records, static_cast<uint32_t>(large_.size()));
    for (const SmallObject& object : small_) {
      Dword(records, object.id);
      Dword(records, static_cast<uint32_t>(object.data.size()));
      Padded(records, object.data);
    }
    for (const LargeObject& object : large_) {
      Dword(records, object.technique);
      Dword(records, object.index);
      Dword(records, object.element);
      Dword(records, object.state);
      Dword(records, object.usage);
      Dword(records, static_cast<uint32_t>(object.data.size()));
      Padded(records, object.data);
    }

    std::vector<uint8_t> file;
    Dword(file, kTag);
    Dword(file, static_cast<uint32_t>(pool_.size()));
    Append(file, pool_);
    Append(file, records);
    return file;
  }

 private:
  static void Dword(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  static void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& data) {
    out.insert(out.end(), data.begin(), data.end());
  }
  static void Padded(std::vector<uint8_t>& out, const std::vector<uint8_t>& data) {
    Append(out, data);
    while (out.size() % 4) out.push_back(0);
  }
  static std::vector<uint8_t> Terminated(const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
  }

  uint32_t Offset() const { return static_cast<uint32_t>(pool_.size()); }

  // A name in the pool: its length with the terminator, then the bytes. 0 for no name.
  uint32_t String(const std::string& text) {
    if (text.empty()) return 0;
    uint32_t offset = Offset();
    Dword(pool_, static_cast<uint32_t>(text.size() + 1));
    Padded(pool_, Terminated(text));
    return offset;
  }

  // The offsets of a type's name and semantic, and of its members' (recursively).
  struct TypeNames {
    uint32_t name = 0, semantic = 0;
    std::vector<TypeNames> members;
  };

  TypeNames Names(const TypeDesc& type) {
    TypeNames names{String(type.name), String(type.semantic), {}};
    for (const TypeDesc& member : type.members) names.members.push_back(Names(member));
    return names;
  }

  // A type description is contiguous in the pool, struct members inline, so every name is
  // written before it.
  uint32_t TypeRecord(const TypeDesc& type) {
    TypeNames names = Names(type);
    uint32_t offset = Offset();
    WriteType(type, names);
    return offset;
  }

  void WriteType(const TypeDesc& type, const TypeNames& names) {
    Dword(pool_, type.type);
    Dword(pool_, type.typeClass);
    Dword(pool_, names.name);
    Dword(pool_, names.semantic);
    Dword(pool_, type.elements);
    switch (type.typeClass) {
      case kVector:
        Dword(pool_, type.columns);
        Dword(pool_, type.rows);
        break;
      case kScalar:
      case kMatrixRows:
      case kMatrixColumns:
        Dword(pool_, type.rows);
        Dword(pool_, type.columns);
        break;
      case kStruct:
        Dword(pool_, static_cast<uint32_t>(type.members.size()));
        for (size_t i = 0; i < type.members.size(); ++i) WriteType(type.members[i], names.members[i]);
        break;
      case kObject:
        break;
    }
  }

  static uint32_t ElementCount(const TypeDesc& type) { return type.elements ? type.elements : 1; }

  static uint32_t NumericSize(const TypeDesc& type) {
    if (type.typeClass == kStruct) {
      uint32_t size = 0;
      for (const TypeDesc& member : type.members) size += NumericSize(member);
      return size * ElementCount(type);
    }
    return type.rows * type.columns * ElementCount(type);
  }

  uint32_t NewObject() { return nextObject_++; }

  // The value of a variable: numbers inline, objects by number.
  uint32_t ValueRecord(const Variable& variable, uint32_t parameter, bool isParameter) {
    const TypeDesc& type = variable.type;
    if (type.typeClass != kObject) {
      uint32_t offset = Offset();
      uint32_t size = NumericSize(type);
      for (uint32_t i = 0; i < size; ++i) Dword(pool_, i < variable.numbers.size() ? variable.numbers[i] : 0);
      return offset;
    }
    if (type.type >= kSampler && type.type <= kSamplerCube) {
      // Each element's sampler states, whose values need their own records first.
      std::vector<std::vector<std::pair<uint32_t, uint32_t>>> states(ElementCount(type));
      for (uint32_t e = 0; e < ElementCount(type); ++e) {
        if (e >= variable.samplers.size()) continue;
        for (size_t s = 0; s < variable.samplers[e].size(); ++s) {
          const State& state = variable.samplers[e][s];
          states[e].push_back(StateRecords(state, kNone, parameter,
                                           type.elements ? e : kNone, static_cast<uint32_t>(s),
                                           isParameter));
        }
      }
      uint32_t offset = Offset();
      for (uint32_t e = 0; e < ElementCount(type); ++e) {
        Dword(pool_, static_cast<uint32_t>(states[e].size()));
        for (size_t s = 0; s < states[e].size(); ++s) {
          Dword(pool_, e < variable.samplers.size() ? variable.samplers[e][s].operation : 0);
          Dword(pool_, e < variable.samplers.size() ? variable.samplers[e][s].index : 0);
          Dword(pool_, states[e][s].first);
          Dword(pool_, states[e][s].second);
        }
      }
      return offset;
    }
    std::vector<uint32_t> ids;
    for (uint32_t e = 0; e < ElementCount(type); ++e) {
      uint32_t id = NewObject();
      ids.push_back(id);
      if (type.type == kString) {
        small_.push_back({id, Terminated(e < variable.strings.size() ? variable.strings[e] : "")});
      } else if (type.type >= kTexture && type.type <= kTextureCube) {
        small_.push_back({id, {}});
      }
    }
    uint32_t offset = Offset();
    for (uint32_t id : ids) Dword(pool_, id);
    return offset;
  }

  // The type and value records of a state; objects it carries become large objects found
  // again through (technique, index, element, state).
  std::pair<uint32_t, uint32_t> StateRecords(const State& state, uint32_t technique, uint32_t index,
                                             uint32_t element, uint32_t stateIndex, bool recordObjects) {
    TypeDesc type;
    type.type = state.type;
    if (state.type == kVertexShader || state.type == kPixelShader ||
        (state.type >= kTexture && state.type <= kTextureCube)) {
      type.typeClass = kObject;
      type.rows = type.columns = 0;
    }
    uint32_t typeOffset = TypeRecord(type);
    uint32_t valueOffset = Offset();
    if (type.typeClass == kObject) {
      uint32_t id = NewObject();
      Dword(pool_, id);
      if (recordObjects) {
        if (state.type == kVertexShader || state.type == kPixelShader) {
          large_.push_back({technique, index, element, stateIndex, 0, state.bytecode});
        } else {
          large_.push_back({technique, index, element, stateIndex, 1, Terminated(state.texture)});
        }
      }
    } else {
      Dword(pool_, state.number);
    }
    return {typeOffset, valueOffset};
  }

  void WriteAnnotations(std::vector<uint8_t>& out, const std::vector<Variable>& annotations) {
    Dword(out, static_cast<uint32_t>(annotations.size()));
    WriteAnnotationRecords(out, annotations);
  }

  void WriteAnnotationRecords(std::vector<uint8_t>& out, const std::vector<Variable>& annotations) {
    for (const Variable& annotation : annotations) {
      Dword(out, TypeRecord(annotation.type));
      Dword(out, ValueRecord(annotation, 0, false));
    }
  }

  void WriteVariable(std::vector<uint8_t>& out, const Variable& variable, uint32_t parameter, bool isParameter) {
    Dword(out, TypeRecord(variable.type));
    Dword(out, ValueRecord(variable, parameter, isParameter));
    Dword(out, variable.flags);
    WriteAnnotations(out, variable.annotations);
  }

  void WriteState(std::vector<uint8_t>& out, const State& state, uint32_t technique, uint32_t pass,
                  uint32_t element, uint32_t index) {
    auto [type, value] = StateRecords(state, technique, pass, element, index, true);
    Dword(out, state.operation);
    Dword(out, state.index);
    Dword(out, type);
    Dword(out, value);
  }

  std::vector<uint8_t> pool_;
  std::vector<SmallObject> small_;
  std::vector<LargeObject> large_;
  uint32_t nextObject_ = 1;  // object 0 is never used
};

}  // namespace

std::vector<uint8_t> WriteCompiledEffect(const CompiledEffect& effect) { return Writer().Write(effect); }

}  // namespace effect_binary
