// What vertex and pixel shaders add to the tree builder: structs, arrays and samplers as types,
// the entry point's semantics and uniform arguments, member access, and the intrinsics of those
// stages (texture reads, derivatives, clip, sincos, lit, ...).
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "InterpreterIntrinsics.h"
#include "InterpreterParser.h"
#include "StageIntrinsics.h"
#include "TypeSystem.h"

namespace winsim::fx::interp {
namespace {

// Aggregates may hold this many components: more than any shader's registers.
constexpr int kMaxAggregateComponents = 16384;

// Error code shared by every semantic rule failure in this file: a missing or unparseable
// semantic, one the stage does not allow, a sampler or unsupported type used as a stage value, and
// a vertex shader without a POSITION output.
constexpr ErrorCode kInvalidSemantic = static_cast<ErrorCode>(4502);

struct SemanticName {
  const char* name;
  Usage usage;
};

// Matched by prefix in ParseSemantic, so an entry whose name is followed by anything but up to two
// digits is skipped and later entries are tried; for example "POSITIONT" against POSITION leaves
// "T" and only matches at POSITIONT.
constexpr SemanticName kSemantics[] = {
    {"POSITIONT", Usage::PositionT},  {"POSITION", Usage::Position},     {"BLENDWEIGHT", Usage::BlendWeight},
    {"BLENDINDICES", Usage::BlendIndices}, {"NORMAL", Usage::Normal},    {"PSIZE", Usage::PSize},
    {"TEXCOORD", Usage::TexCoord},    {"TANGENT", Usage::Tangent},       {"BINORMAL", Usage::Binormal},
    {"TESSFACTOR", Usage::TessFactor}, {"COLOR", Usage::Color},          {"FOG", Usage::Fog},
    {"DEPTH", Usage::Depth},          {"SAMPLE", Usage::Sample},         {"VPOS", Usage::VPos},
    {"VFACE", Usage::VFace},
};

const char* const kSampleNames[4] = {"tex1D", "tex2D", "tex3D", "texCUBE"};
// FindStageIntrinsic adds a suffix's position to the id, so the plain form is offset 0 and
// ParseStageIntrinsic can turn a plain read into the grad form by adding the Grad mode's value.
const char* const kSampleSuffixes[5] = {"", "bias", "grad", "lod", "proj"};

struct Named {
  const char* name;
  int id;
};
// Non-sampling stage intrinsics, looked up by exact, case-sensitive name after the texture reads.
constexpr Named kOthers[] = {
    {"ddx", kDdx},           {"ddy", kDdy},         {"fwidth", kFwidth},
    {"clip", kClip},         {"lit", kLit},         {"faceforward", kFaceforward},
    {"refract", kRefract},   {"D3DCOLORtoUBYTE4", kColorToUByte4},
};

// Builds the count phrase of "no matching ... intrinsic function" messages: 1 gives "1 parameter",
// 3 gives "3 parameters".
std::string Arguments(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " parameter" : " parameters");
}

}  // namespace

// Matching ignores case, and the text after the usage name is read as a decimal index of at most
// two digits: "texcoord3" gives TexCoord index 3, "COLOR" gives Color index 0, and "TEXCOORD123"
// or "NORMAL_X" match no entry and return false, leaving semantic untouched.
bool ParseSemantic(const std::string& text, Semantic& semantic) {
  std::string upper;
  for (char c : text) upper += char(std::toupper(static_cast<unsigned char>(c)));
  for (const SemanticName& entry : kSemantics) {
    const std::string name = entry.name;
    if (upper.compare(0, name.size(), name) != 0) continue;
    const std::string digits = upper.substr(name.size());
    if (digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    semantic.usage = entry.usage;
    semantic.index = digits.empty() ? 0 : std::atoi(digits.c_str());
    return true;
  }
  return false;
}

// Sampling names are built from dimension and suffix, so "tex2Dlod" is dimension 1, mode 3 and
// returns kSampleBase + 1 * 5 + 3. The others come from kOthers, and any unknown name returns -1.
int FindStageIntrinsic(const std::string& name) {
  for (int dimension = 0; dimension < 4; ++dimension) {
    for (int mode = 0; mode < 5; ++mode) {
      if (name == std::string(kSampleNames[dimension]) + kSampleSuffixes[mode]) return kSampleBase + dimension * 5 + mode;
    }
  }
  for (const Named& other : kOthers)
    if (name == other.name) return other.id;
  return -1;
}

// Suffix for "not supported" messages; any kind other than Vertex or Pixel reads as a texture
// shader.
std::string ProgramBuilder::In() const {
  switch (kind_) {
    case ShaderKind::Vertex: return " in vertex shaders";
    case ShaderKind::Pixel: return " in pixel shaders";
    default: return " in texture shaders";
  }
}

// Returns null for scalars, vectors and matrices; otherwise the shape's aggregate field indexes
// program_->types.
const AggregateType* ProgramBuilder::Aggregate(const Shape& shape) const {
  if (!shape.IsAggregate()) return nullptr;
  return &program_->types[shape.aggregate];
}

// Aggregates print their registered name, such as a struct name or "float4[3]"; other shapes use
// ShapeName.
std::string ProgramBuilder::TypeText(const Shape& shape) const {
  if (const AggregateType* aggregate = Aggregate(shape)) return aggregate->name;
  return ShapeName(shape);
}

// The key holds the struct name and each member's type, name and semantic, so an identical
// redeclaration reuses its table entry while a same-named struct with different members gets a new
// one. Members are packed in order, each starting where the previous one ends: {float4 p; float2
// uv;} puts p at 0 and uv at 4, for 6 components. A void or sampler member, an unknown member
// type, more than kMaxAggregateComponents components or a full type table gives nullopt, and
// nothing is registered.
std::optional<Shape> ProgramBuilder::StructShape(const Type& type) {
  std::string key = "struct " + type.name + "{";
  for (const Variable& member : type.members) key += TypeName(member.type) + " " + member.name + ":" + member.semantic + ";";
  if (auto found = typeKeys_.find(key); found != typeKeys_.end()) {
    const AggregateType& known = program_->types[found->second];
    Shape shape;
    shape.aggregate = std::int16_t(found->second);
    shape.components = std::uint16_t(known.count);
    return shape;
  }
  AggregateType aggregate;
  aggregate.kind = AggregateType::Kind::Struct;
  aggregate.name = type.name;
  for (const Variable& member : type.members) {
    const std::optional<Shape> shape = ShapeOf(member.type);
    if (!shape || shape->isVoid || IsSampler(*shape)) return std::nullopt;
    aggregate.members.push_back({member.name, *shape, member.semantic, aggregate.count});
    aggregate.count += shape->Count();
    // Checked after each member, so the running total is bounded before the next member is added.
    if (aggregate.count > kMaxAggregateComponents) return std::nullopt;
  }
  // Type indices are stored in an int16_t, so the table stops at 0x7FFF entries.
  if (program_->types.size() >= 0x7FFF) return std::nullopt;
  Shape shape;
  shape.aggregate = std::int16_t(program_->types.size());
  shape.components = std::uint16_t(aggregate.count);
  typeKeys_[key] = shape.aggregate;
  program_->types.push_back(std::move(aggregate));
  return shape;
}

std::optional<Shape> ProgramBuilder::ArrayShape(const Shape& element, int length) {
  // The component total is element count times length, so float4[3] has 12; totals above
  // kMaxAggregateComponents, lengths below 1 and empty elements are refused.
  if (length < 1 || element.Count() < 1 || element.Count() * length > kMaxAggregateComponents) return std::nullopt;
  // The key includes the element's aggregate index as well as its printed name and base, so arrays
  // of two different structs that print alike still get distinct entries.
  const std::string key = "array " + std::to_string(element.aggregate) + " " + ShapeName(element) + " " +
                          std::to_string(int(element.base)) + "[" + std::to_string(length) + "]";
  Shape shape;
  shape.components = std::uint16_t(element.Count() * length);
  if (auto found = typeKeys_.find(key); found != typeKeys_.end()) {
    shape.aggregate = std::int16_t(found->second);
    return shape;
  }
  if (program_->types.size() >= 0x7FFF) return std::nullopt;
  AggregateType aggregate;
  aggregate.kind = AggregateType::Kind::Array;
  aggregate.name = TypeText(element) + "[" + std::to_string(length) + "]";
  aggregate.element = element;
  aggregate.length = length;
  aggregate.count = shape.components;
  shape.aggregate = std::int16_t(program_->types.size());
  typeKeys_[key] = shape.aggregate;
  program_->types.push_back(std::move(aggregate));
  return shape;
}

// One table entry per sampler name, reused afterwards; kNames is indexed by the enum value, so its
// order must follow SamplerDimension.
Shape ProgramBuilder::SamplerShape(SamplerDimension dimension) {
  static const char* const kNames[] = {"sampler", "sampler1D", "sampler2D", "sampler3D", "samplerCUBE"};
  const std::string key = kNames[int(dimension)];
  Shape shape;
  shape.rows = 0;  // marks a sampler
  if (auto found = typeKeys_.find(key); found != typeKeys_.end()) {
    shape.aggregate = std::int16_t(found->second);
    return shape;
  }
  AggregateType aggregate;
  aggregate.kind = AggregateType::Kind::Sampler;
  aggregate.name = key;
  aggregate.sampler = dimension;
  shape.aggregate = std::int16_t(program_->types.size());
  typeKeys_[key] = shape.aggregate;
  program_->types.push_back(std::move(aggregate));
  return shape;
}

// Picks the first overload of the entry point, in functionsByName_ order, with at least as many
// uniform parameters as the compile statement has arguments; two arguments need two or more
// uniform parameters. The return value becomes an output in slot -1, non-uniform parameters become
// inputs, outputs or both by direction, uniform ones take the arguments in order, and a vertex
// shader must end up with a POSITION output. Each Fail stops the build, so found and chosen are
// valid past their checks.
void ProgramBuilder::BindStageEntry() {
  const Location start{source_.files.empty() ? std::string() : source_.files[0], 1, 1};
  auto found = functionsByName_.find(source_.entry);
  if (found == functionsByName_.end()) Fail(start, ErrorCode::EntryPointNotFound, "'" + source_.entry + "': entrypoint not found");
  const std::size_t argumentCount = arguments_ ? arguments_->size() : 0;
  // The overload whose uniform parameters take the compile statement's arguments.
  int chosen = -1;
  for (int candidate : found->second) {
    std::size_t uniforms = 0;
    for (const FunctionParameter& parameter : source_.functions[candidate].declaration.parameters)
      uniforms += parameter.isUniform ? 1 : 0;
    if (uniforms >= argumentCount) {
      chosen = candidate;
      break;
    }
  }
  if (chosen < 0)
    Fail(start, ErrorCode::NoMatchingFunction,
         "'" + source_.entry + "': no matching " + std::to_string(argumentCount) + " parameter function");
  const Function& declaration = source_.functions[chosen].declaration;
  program_->entry = UseFunction(chosen, declaration.location);
  const FunctionCode code = [&] {
    FunctionCode copy;
    copy.returnShape = program_->functions[program_->entry].returnShape;
    copy.parameters = program_->functions[program_->entry].parameters;
    return copy;
  }();
  if (!code.returnShape.isVoid)
    BindStageValue(code.returnShape, declaration.semantic, -1, 0, true, declaration.location, declaration.name);
  std::size_t argument = 0;
  for (std::size_t i = 0; i < declaration.parameters.size(); ++i) {
    const FunctionParameter& parameter = declaration.parameters[i];
    const ParameterCode& p = code.parameters[i];
    if (parameter.isUniform) {
      // Arguments are counted separately from parameters, so only uniform parameters consume them;
      // a uniform beyond the argument list is passed null and gets zeros.
      BindUniform(p, int(i), argument < argumentCount ? &(*arguments_)[argument] : nullptr, parameter.location);
      ++argument;
      continue;
    }
    // An inout parameter passes both tests and is bound twice with the same slot, once as input
    // and once as output.
    if (p.direction != Direction::Out)
      BindStageValue(p.shape, parameter.semantic, int(i), 0, false, parameter.location, parameter.name);
    if (p.direction != Direction::In)
      BindStageValue(p.shape, parameter.semantic, int(i), 0, true, parameter.location, parameter.name);
  }
  bool position = false;
  // Only Usage::Position counts, so a POSITIONT output alone does not satisfy a vertex shader.
  for (const StageValue& output : program_->stageOutputs) position = position || output.semantic.usage == Usage::Position;
  if (kind_ == ShaderKind::Vertex && !position)
    Fail(declaration.location, kInvalidSemantic, "'" + declaration.name + "': a vertex shader must output POSITION");
}

// A struct is flattened recursively: each member is bound with its own semantic at the struct's
// offset plus the member offset, and its name grows for messages. A returned struct {float4 pos :
// POSITION; float2 uv : TEXCOORD0;} yields (Position 0, slot -1, offset 0, 4 components) and
// (TexCoord 0, offset 4, 2 components); the semantic given to the struct itself is not consulted.
void ProgramBuilder::BindStageValue(const Shape& shape, const std::string& semanticText, int slot, int offset,
                                    bool output, const Location& where, const std::string& name) {
  const AggregateType* aggregate = Aggregate(shape);
  if (aggregate && aggregate->kind == AggregateType::Kind::Struct) {
    for (const AggregateType::Member& member : aggregate->members)
      BindStageValue(member.shape, member.semantic, slot, offset + member.offset, output, where, name + "." + member.name);
    return;
  }
  if (aggregate && aggregate->kind == AggregateType::Kind::Sampler)
    Fail(where, kInvalidSemantic, "'" + name + "': a sampler cannot be a shader " + (output ? "output" : "input"));
  const std::string direction = output ? "output" : "input";
  Semantic semantic;
  if (semanticText.empty()) Fail(where, kInvalidSemantic, "'" + name + "': missing " + direction + " semantic");
  if (!ParseSemantic(semanticText, semantic))
    Fail(where, kInvalidSemantic, "invalid " + direction + " semantic '" + semanticText + "'");
  const Usage usage = semantic.usage;
  bool allowed = true;
  // Vertex shaders refuse VPOS, VFACE and DEPTH either way; other kinds may output only COLOR0 to
  // COLOR3 or DEPTH0, and may read anything but DEPTH.
  if (kind_ == ShaderKind::Vertex) {
    allowed = usage != Usage::VPos && usage != Usage::VFace && usage != Usage::Depth;
  } else if (output) {
    allowed = (usage == Usage::Color && semantic.index < 4) || (usage == Usage::Depth && semantic.index == 0);
  } else {
    allowed = usage != Usage::Depth;
  }
  if (!allowed) Fail(where, kInvalidSemantic, "invalid " + direction + " semantic '" + semanticText + "'");
  // An array or matrix takes one semantic index per element or row.
  int parts = 1, each = shape.Count();
  if (aggregate) {
    parts = aggregate->length;
    each = aggregate->element.Count();
    if (aggregate->element.IsAggregate() || each > 4)
      Fail(where, kInvalidSemantic, "'" + name + "': type cannot be a shader " + direction);
  } else if (shape.matrix) {
    parts = shape.rows;
    each = shape.columns;
  }
  for (int part = 0; part < parts; ++part) {
    StageValue value;
    value.semantic = {semantic.usage, semantic.index + part};
    value.slot = slot;
    value.offset = offset + part * each;
    value.count = each;
    (output ? program_->stageOutputs : program_->stageInputs).push_back(value);
  }
}

// Aggregate uniforms are refused. A constant argument with one value is copied to every component,
// so 0.5 for a float3 gives (0.5, 0.5, 0.5); otherwise it needs at least as many values as
// components, extra ones are ignored, and {1, 2} for a float3 fails. Each value is converted to
// the parameter's base type. A non-constant argument must name a global whose shape converts
// implicitly, and that global supplies the value at run time. With no argument the value is all
// zeros.
void ProgramBuilder::BindUniform(const ParameterCode& parameter, int slot, const CompileArgument* argument,
                                 const Location& where) {
  UniformArgument uniform;
  uniform.slot = slot;
  if (parameter.shape.IsAggregate())
    Fail(where, ErrorCode::SyntaxError, "'" + parameter.name + "': uniform parameters of this type are not supported");
  const int count = parameter.shape.Count();
  if (argument && argument->constant) {
    if (argument->value.size() != 1 && int(argument->value.size()) < count)
      Fail(where, ErrorCode::CannotConvert, "'" + parameter.name + "': the compile argument '" + argument->text +
                                                "' does not fit the parameter");
    for (int k = 0; k < count; ++k) {
      const Scalar& scalar = argument->value.size() == 1 ? argument->value[0] : argument->value[k];
      uniform.value.push_back(ConvertComponent(scalar.number, parameter.shape.base));
    }
  } else if (argument) {
    // A global named by the argument gives its value when the shader runs.
    auto global = globalsByName_.find(argument->text);
    if (global == globalsByName_.end())
      Fail(where, ErrorCode::NotConstant, "'" + parameter.name + "': the compile argument '" + argument->text +
                                              "' is not a constant or a parameter");
    uniform.global = UseGlobal(global->second);
    const Shape& shape = program_->globals[uniform.global].shape;
    if (!CanConvert(shape, parameter.shape, false))
      Fail(where, ErrorCode::CannotConvert, "cannot implicitly convert from '" + TypeText(shape) + "' to '" +
                                                TypeText(parameter.shape) + "'");
  } else {
    uniform.value.assign(std::size_t(count), 0.0);
  }
  program_->uniforms.push_back(std::move(uniform));
}

// Only struct operands have members; the node's single child is the operand and its index is the
// member's component offset, so uv in {float4 p; float2 uv;} reads from offset 4. A non-struct
// operand or unknown name fails with InvalidSubscript.
ProgramBuilder::ExprPtr ProgramBuilder::ParseMember(ExprPtr operand, const std::string& name, const Location& where) {
  const AggregateType* aggregate = Aggregate(operand->shape);
  if (!aggregate || aggregate->kind != AggregateType::Kind::Struct)
    Fail(where, ErrorCode::InvalidSubscript, "invalid subscript '" + name + "'");
  for (const AggregateType::Member& member : aggregate->members) {
    if (member.name != name) continue;
    std::vector<ExprPtr> args;
    args.push_back(std::move(operand));
    ExprPtr node = Node(ExprKind::Member, member.shape, std::move(args), where);
    node->index = member.offset;
    return node;
  }
  Fail(where, ErrorCode::InvalidSubscript, "invalid subscript '" + name + "'");
}

// Void arguments are refused first, and numeric refuses structs, arrays and samplers where a
// number is needed. Every texture read yields a float4. ddx, ddy and fwidth return their
// argument's shape as float, and clip returns void. lit takes three float scalars and returns a
// float4. faceforward and refract work on a common non-matrix float shape, and D3DCOLORtoUBYTE4
// maps four components to int4. The node's index keeps the id, which may have become the grad
// form.
ProgramBuilder::ExprPtr ProgramBuilder::ParseStageIntrinsic(int id, const std::string& name, std::vector<ExprPtr> args,
                                                            const Location& where) {
  const std::string mismatch = "'" + name + "': no matching " + Arguments(args.size()) + " intrinsic function";
  for (const ExprPtr& arg : args)
    if (arg->shape.isVoid) Fail(where, ErrorCode::TypeMismatch, "void value used in an expression");
  auto numeric = [&](std::size_t i) {
    if (args[i]->shape.IsAggregate()) Fail(where, ErrorCode::NoMatchingFunction, mismatch);
  };
  Shape result;
  if (IsSample(id)) {
    const int dimension = SampleDimension(id);
    SampleMode mode = SampleModeOf(id);
    // A plain read given four arguments is treated as its grad form, so tex2D(s, uv, dx, dy)
    // becomes tex2Dgrad; the grad form takes four arguments and every other form two.
    if (mode == SampleMode::Plain && args.size() == 4) mode = SampleMode::Grad, id += int(SampleMode::Grad);
    const std::size_t expected = mode == SampleMode::Grad ? 4 : 2;
    if (args.size() != expected) Fail(where, ErrorCode::NoMatchingFunction, mismatch);
    const AggregateType* sampler = Aggregate(args[0]->shape);
    if (!sampler || sampler->kind != AggregateType::Kind::Sampler) Fail(where, ErrorCode::NoMatchingFunction, mismatch);
    const SamplerDimension wanted[4] = {SamplerDimension::Tex1D, SamplerDimension::Tex2D, SamplerDimension::Tex3D,
                                        SamplerDimension::Cube};
    // A plain "sampler" registers as SamplerDimension::Any and fits every read; a typed sampler
    // must match the read's dimension, so tex3D on a sampler2D fails.
    if (sampler->sampler != SamplerDimension::Any && sampler->sampler != wanted[dimension])
      Fail(where, ErrorCode::NoMatchingFunction, mismatch);
    // Vertex shaders accept only the lod form of each read.
    if (kind_ == ShaderKind::Vertex && mode != SampleMode::Lod)
      Fail(where, ErrorCode::SyntaxError, "'" + name + "': not supported in vertex shaders (use " + kSampleNames[dimension] +
                                              "lod)");
    const int coordinates = SampleCoordinates(id);
    // The bias, lod and proj forms take a four-component coordinate; the others, and the gradient
    // arguments of the grad form, use SampleCoordinates(id). For tex2D a float3 coordinate is cut
    // to float2, a scalar is accepted, and tex3D with a float2 fails.
    const bool fourWide = mode == SampleMode::Bias || mode == SampleMode::Lod || mode == SampleMode::Proj;
    for (std::size_t i = 1; i < args.size(); ++i) {
      numeric(i);
      const int width = i == 1 && fourWide ? 4 : coordinates;
      // A shorter coordinate is an error; a longer one loses its tail, as the compiler allows.
      if (args[i]->shape.Count() != 1 && args[i]->shape.Count() < width) Fail(where, ErrorCode::NoMatchingFunction, mismatch);
      args[i] = Converted(std::move(args[i]), VectorShape(Base::Float, width), where);
    }
    result = VectorShape(Base::Float, 4);
  } else {
    for (std::size_t i = 0; i < args.size(); ++i) numeric(i);
    // Derivatives and clip are refused outside pixel shaders.
    const bool pixelOnly = id == kDdx || id == kDdy || id == kFwidth || id == kClip;
    if (pixelOnly && kind_ != ShaderKind::Pixel) Fail(where, ErrorCode::SyntaxError, "'" + name + "': not supported" + In());
    auto floats = [&](const Shape& shape) {
      Shape out = shape;
      out.base = Base::Float;
      return out;
    };
    switch (id) {
      case kDdx:
      case kDdy:
      case kFwidth:
      case kClip:
        if (args.size() != 1) Fail(where, ErrorCode::NoMatchingFunction, mismatch);
        args[0] = Converted(std::move(args[0]), floats(args[0]->shape), where);
        if (id == kClip) result.isVoid = true;
        else result = args[0]->shape;
        break;
      case kLit:
        if (args.size() != 3) Fail(where, ErrorCode::NoMatchingFunction, mismatch);
        for (ExprPtr& arg : args) arg = Converted(std::move(arg), ScalarShape(Base::Float), where);
        result = VectorShape(Base::Float, 4);
        break;
      case kFaceforward:
      case kRefract: {
        if (args.size() != 3) Fail(where, ErrorCode::NoMatchingFunction, mismatch);
        // faceforward needs one common shape for all three arguments; refract uses one for the
        // first two and converts the third to a float scalar.
        std::optional<Shape> common = CommonShape(args[0]->shape, args[1]->shape);
        if (id == kFaceforward && common) common = CommonShape(*common, args[2]->shape);
        if (!common || common->matrix) Fail(where, ErrorCode::NoMatchingFunction, mismatch);
        const Shape vector = floats(*common);
        args[0] = Converted(std::move(args[0]), vector, where);
        args[1] = Converted(std::move(args[1]), vector, where);
        args[2] = Converted(std::move(args[2]), id == kRefract ? ScalarShape(Base::Float) : vector, where);
        result = vector;
        break;
      }
      case kColorToUByte4:
        // Needs exactly four components in a vector or scalar arrangement, so a float2x2 is
        // refused though it has four.
        if (args.size() != 1 || args[0]->shape.Count() != 4 || args[0]->shape.matrix)
          Fail(where, ErrorCode::NoMatchingFunction, mismatch);
        args[0] = Converted(std::move(args[0]), VectorShape(Base::Float, 4), where);
        result = VectorShape(Base::Int, 4);
        break;
      default:
        Fail(where, ErrorCode::NoMatchingFunction, mismatch);
    }
  }
  ExprPtr node = Node(ExprKind::Intrinsic, result, std::move(args), where);
  node->index = id;
  return node;
}

// sincos(x, s, c): s = sin(x), c = cos(x), with x computed once into a hidden local.
ProgramBuilder::ExprPtr ProgramBuilder::ParseSinCos(std::vector<ExprPtr> args, const Location& where) {
  // Building the temporary before the assignments evaluates x once, so sincos(a, a, b) gives b the
  // cosine of a's old value even though s overwrites a. The whole comma expression is void.
  if (args.size() != 3 || args[0]->shape.IsAggregate())
    Fail(where, ErrorCode::NoMatchingFunction, "'sincos': no matching " + Arguments(args.size()) + " intrinsic function");
  // function_ below zero means no function body is open, and the temporary needs a local slot.
  if (function_ < 0) Fail(where, ErrorCode::SyntaxError, "'sincos': not supported in initializers");
  Shape shape = args[0]->shape;
  shape.base = Base::Float;
  // mayShadow is true, so several sincos calls in one scope each get a fresh slot without a
  // redefinition error.
  const int slot = DeclareLocal("$sincos", shape, false, true, where);
  auto local = [&] {
    ExprPtr node = Node(ExprKind::Local, shape, {}, where);
    node->index = slot;
    return node;
  };
  auto intrinsic = [&](const char* name) {
    std::vector<ExprPtr> one;
    one.push_back(local());
    ExprPtr node = Node(ExprKind::Intrinsic, shape, std::move(one), where);
    node->index = FindIntrinsic(name);
    return node;
  };
  ExprPtr keep = MakeAssign(Op::Assign, local(), std::move(args[0]), where);
  ExprPtr sine = MakeAssign(Op::Assign, std::move(args[1]), intrinsic("sin"), where);
  ExprPtr cosine = MakeAssign(Op::Assign, std::move(args[2]), intrinsic("cos"), where);
  std::vector<ExprPtr> last;
  last.push_back(std::move(sine));
  last.push_back(std::move(cosine));
  const Shape shape2 = last.back()->shape;
  ExprPtr tail = Node(ExprKind::Comma, shape2, std::move(last), where);
  std::vector<ExprPtr> all;
  all.push_back(std::move(keep));
  all.push_back(std::move(tail));
  Shape none;
  none.isVoid = true;
  return Node(ExprKind::Comma, none, std::move(all), where);
}

// strtol with base 0 also accepts hex and octal, so "0x10" gives 16; lengths outside 1 to
// kMaxAggregateComponents, including values too large for long, are refused.
int ProgramBuilder::ParseArraySize() {
  Expect("[");
  const Token& size = Peek();
  if (size.kind != TokenKind::Integer) Fail(Here(), ErrorCode::SyntaxError, "array sizes must be whole numbers");
  const long length = std::strtol(size.text.c_str(), nullptr, 0);
  if (length < 1 || length > kMaxAggregateComponents)
    Fail(Here(), ErrorCode::InvalidArrayDimension, "array dimension must be between 1 and 65536");
  Next();
  Expect("]");
  return int(length);
}

}  // namespace winsim::fx::interp
