// Global declarations: variables with their semantics, annotations and initial values, and the
// dispatch to structs, typedefs, functions and techniques.
#include "Parser.h"
#include "TypeSystem.h"

namespace winsim::fx {
namespace {

// The name the compiler gives a slot's kind in conversion messages.
std::string SlotName(BaseType base) {
  // Numeric and string bases map to their own keywords. Object bases return the name BuiltinType
  // gives the first word in the list whose type has that base. When no word matches, the result is
  // "void".
  switch (base) {
    case BaseType::Bool: return "bool";
    case BaseType::Int: return "int";
    case BaseType::Float: return "float";
    case BaseType::String: return "string";
    default: {
      Type type;
      type.typeClass = TypeClass::Object;
      type.base = base;
      for (const char* word : {"texture", "texture1D", "texture2D", "texture3D", "textureCUBE",
                               "sampler", "sampler1D", "sampler2D", "sampler3D", "samplerCUBE",
                               "pixelshader", "vertexshader"}) {
        std::optional<Type> builtin = BuiltinType(word);
        if (builtin && builtin->base == base) return builtin->name;
      }
      return "void";
    }
  }
}

// One component of a flattened initializer: a number, a string or an object slot.
struct Atom {
  // base is the slot's kind. scalar is filled only for a numeric slot that still had a stored
  // component, and text only for a String slot. Object slots keep the defaults.
  BaseType base = BaseType::Float;
  Scalar scalar;
  std::string text;
};

// Makes one atom per slot that AppendSlots lists for the value's type. Value keeps numbers and
// strings in separate lists, so two cursors are needed: each numeric slot takes the next scalar
// and each String slot the next string. Slots with nothing left, and object slots, still get a
// default atom, so the atom count always equals the slot count.
void AppendAtoms(const ConstantValue& value, std::vector<Atom>& atoms) {
  std::vector<BaseType> slots;
  AppendSlots(value.type, slots);
  std::size_t number = 0;
  std::size_t string = 0;
  for (BaseType slot : slots) {
    Atom atom;
    atom.base = slot;
    if (IsNumeric(slot) && number < value.value.scalars.size()) {
      atom.scalar = value.value.scalars[number++];
    } else if (slot == BaseType::String && string < value.value.strings.size()) {
      atom.text = value.value.strings[string++];
    }
    atoms.push_back(std::move(atom));
  }
}

}  // namespace

// A lone ";" is an empty declaration. "struct {" or "struct Name {" starts a definition, while
// "struct Name x;" takes the ordinary type path.
void Parser::ParseGlobal() {
  if (Accept(";")) return;
  const Token& first = Peek();
  bool ok = true;
  if (AtTechniqueKeyword()) {
    ok = ParseTechnique();
  } else if (At("typedef")) {
    ok = ParseTypedef();
  } else if (At("struct") && (At("{", 1) || At("{", 2))) {
    Type type;
    ok = ParseStruct(type);
    // A definition may end at its ";" or go straight on to declarators. Those declarators get
    // empty modifiers.
    if (ok && !Accept(";")) {
      const Location where = Here();
      std::string name;
      ok = ExpectName(name) && ParseGlobalDeclarators(Modifiers(), type, name, where);
    }
  } else {
    Modifiers modifiers;
    ParseModifiers(modifiers, ModifierPlace::Global);
    Type type;
    ok = ParseType(type, modifiers);
    if (ok) {
      const Location where = Here();
      std::string name;
      ok = ExpectName(name);
      // A "(" right after the name makes this a function rather than a variable.
      if (ok && At("(")) {
        ok = ParseFunction(type, name, where);
      } else if (ok) {
        ok = ParseGlobalDeclarators(modifiers, type, name, where);
      }
    }
  }
  // No recovery once parsing has stopped, since there is nothing left to resynchronize to.
  if (!ok && !Stopped()) {
    // Nothing consumed at all means a stray token: skip it, or the loop would not move.
    if (&Peek() == &first) Next();
    RecoverDeclaration();
  }
}

// Each comma-separated declarator gets its own copy of the base type and storage. An array suffix
// therefore applies only to its own name: "float a, b[2];" gives a float and a float[2].
bool Parser::ParseGlobalDeclarators(const Modifiers& modifiers, const Type& type,
                                    std::string name, Location where) {
  if (type.base == BaseType::Void && type.typeClass == TypeClass::Object) {
    Error(where, ErrorCode::TypeMismatch, "'" + name + "': void variables are not allowed");
    return false;
  }
  const unsigned storage = modifiers.storage;
  // Only reported: the declaration still parses and is kept.
  if ((storage & kStorageStatic) &&
      (storage & (kStorageUniform | kStorageExtern | kStorageShared))) {
    Error(where, ErrorCode::InvalidModifier,
          "'" + name + "': static variables cannot be uniform, extern or shared");
  }
  while (true) {
    Variable variable;
    variable.name = name;
    variable.location = where;
    variable.type = type;
    variable.storage = storage;
    if (!ParseArraySuffix(variable.type) ||
        !ParseSemantics(variable.semantic, &variable.registerBinding) ||
        !ParseAnnotations(variable.annotations)) {
      return false;
    }
    if (Accept("=")) {
      if (!ParseInitializer(variable, false)) return false;
    }
    // The symbol records the index the variable is about to take in parameters. It is pushed only
    // when Declare succeeds, so a redefinition is reported and dropped while parsing continues.
    if (Declare(variable.name, Symbol{SymbolKind::Variable, effect_.parameters.size()},
                variable.location)) {
      effect_.parameters.push_back(std::move(variable));
    }
    if (!Accept(",")) break;
    where = Here();
    if (!ExpectName(name)) return false;
  }
  return Expect(";");
}

// Any number of ":" parts may follow. For register(...) or packoffset(...), the raw text between
// the parentheses is stored. Any other part is a semantic name. For both, a later part overwrites
// an earlier one.
bool Parser::ParseSemantics(std::string& semantic, std::string* registerBinding) {
  while (Accept(":")) {
    if ((At("register") || At("packoffset")) && At("(", 1)) {
      Next();
      Next();
      const std::size_t start = position_;
      SkipTo({")"});
      if (registerBinding != nullptr) *registerBinding = TextBetween(start, position_);
      if (!Expect(")")) return false;
      continue;
    }
    if (!ExpectName(semantic)) return false;
  }
  return true;
}

// No "<" means no annotations, which is success. After a failed annotation, tokens are skipped up
// to ";" or ">" and a ";" is consumed. If that made no progress the loop ends, since otherwise it
// would spin forever.
bool Parser::ParseAnnotations(std::vector<Annotation>& annotations) {
  if (!Accept("<")) return true;
  while (!At(">") && !AtEnd() && !Stopped()) {
    const std::size_t before = position_;
    if (!ParseAnnotation(annotations)) {
      SkipTo({";", ">"});
      Accept(";");
      if (position_ == before) break;  // a stray '}' or ')': let the caller recover
    }
  }
  return Expect(">");
}

// Only numeric non-struct types or strings are allowed, so textures and other objects are rejected
// at the type's position. A duplicate name is reported but returns true, so the caller does not
// skip tokens, and the first annotation's value is kept.
bool Parser::ParseAnnotation(std::vector<Annotation>& annotations) {
  Modifiers modifiers;
  ParseModifiers(modifiers, ModifierPlace::Member);
  const Location typeWhere = Here();
  Variable variable;
  if (!ParseType(variable.type, modifiers)) return false;
  variable.location = Here();
  if (!ExpectName(variable.name) || !ParseArraySuffix(variable.type)) return false;

  const Type& type = variable.type;
  const bool numeric = IsNumeric(type.base) && type.typeClass != TypeClass::Struct;
  const bool text = type.base == BaseType::String;
  if (!numeric && !text) {
    Error(typeWhere, ErrorCode::InvalidAnnotationType,
          "'" + variable.name + "': type '" + type.name + "' cannot be used in an annotation");
    return false;
  }
  if (At(";")) {
    Error(variable.location, ErrorCode::MissingValue,
          "annotation '" + variable.name + "' has no value");
    return false;
  }
  if (!Expect("=")) return false;
  if (!ParseInitializer(variable, true) || !Expect(";")) return false;
  for (const Annotation& other : annotations) {
    if (other.name == variable.name) {
      Error(variable.location, ErrorCode::Redefinition,
            "redefinition of '" + variable.name + "'");
      return true;
    }
  }
  annotations.push_back(Annotation{variable.name, variable.type, std::move(variable.initial),
                                   variable.location});
  return true;
}

// Samplers and shaders have their own initializer syntax. A texture accepts NULL and stores
// nothing for it. Only a static variable may take a run-time initializer that reads parameters.
bool Parser::ParseInitializer(Variable& variable, bool inAnnotation) {
  variable.hasInitializer = true;
  const BaseType base = variable.type.base;
  if (base >= BaseType::Sampler && base <= BaseType::SamplerCube) {
    return ParseSamplerInitializer(variable);
  }
  if (base == BaseType::PixelShader || base == BaseType::VertexShader) {
    return ParseShaderInitializer(variable);
  }
  if (base >= BaseType::Texture && base <= BaseType::TextureCube && At("NULL")) {
    Next();
    return true;
  }
  ValueContext context;
  context.name = variable.name;
  context.inAnnotation = inAnnotation;
  context.runtimeAllowed = (variable.storage & kStorageStatic) != 0;
  return ParseValue(variable.type, context, variable.initial);
}

bool Parser::ParseValue(const Type& type, ValueContext& context, Value& value) {
  const Location where = Here();
  const bool list = At("{");
  const std::string& name = context.name;
  std::vector<ConstantValue> items;
  if (!ParseValueItems(items, context)) return false;
  // A run-time initializer leaves value empty, which marks it as run-time for readers of
  // Variable::initial.
  if (context.runtime) return true;

  std::vector<Atom> atoms;
  for (const ConstantValue& item : items) AppendAtoms(item, atoms);
  std::vector<BaseType> slots;
  AppendSlots(type, slots);

  bool allNumeric = true;
  for (BaseType slot : slots) allNumeric = allNumeric && IsNumeric(slot);
  // The spread happens only without braces. For example, "float3 v = 2;" becomes three atoms of 2.
  if (!list && atoms.size() == 1 && IsNumeric(atoms[0].base) && allNumeric) {
    atoms.assign(slots.size(), atoms[0]);  // a scalar fills every component
  } else if (!list && atoms.size() > slots.size() && IsNumericType(type) &&
             IsNumericType(items[0].type) && !IsMatrix(items[0].type) && !IsMatrix(type)) {
    atoms.resize(slots.size());  // a longer vector is cut, as the compiler does with a warning
  }
  // Without braces ParseValueItems produced exactly one item, so items[0] exists here.
  if (atoms.size() != slots.size()) {
    if (list) {
      Error(where, ErrorCode::CannotConvert,
            "'" + name + "': initializer has " + std::to_string(atoms.size()) + " values, '" +
                TypeName(type) + "' needs " + std::to_string(slots.size()));
    } else {
      Error(where, ErrorCode::CannotConvert,
            "cannot convert from '" + TypeName(items[0].type) + "' to '" + TypeName(type) + "'");
    }
    return false;
  }
  // Numbers convert to the slot's base. Strings fit only string slots. An object slot fits
  // nothing, so any object component ends here with an error. Components are appended to value,
  // which is not cleared first.
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const BaseType slot = slots[i];
    const Atom& atom = atoms[i];
    const bool fits = (IsNumeric(slot) && IsNumeric(atom.base)) ||
                      (slot == BaseType::String && atom.base == BaseType::String);
    if (!fits) {
      Error(where, ErrorCode::CannotConvert,
            "cannot convert from '" + SlotName(atom.base) + "' to '" + SlotName(slot) + "'");
      return false;
    }
    if (IsNumeric(slot)) {
      value.scalars.push_back(ConvertScalar(atom.scalar, slot));
    } else {
      value.strings.push_back(atom.text);
    }
  }
  return true;
}

// Nested braces add to the same flat list, so "{ {1,2}, {3,4} }" gives the same items as
// "{1,2,3,4}". A trailing comma before "}" is accepted, and "{}" adds nothing. LeaveNesting runs
// on every path after a successful EnterNesting.
bool Parser::ParseValueItems(std::vector<ConstantValue>& items, ValueContext& context) {
  if (At("{")) {
    if (!EnterNesting()) return false;
    Next();
    bool ok = true;
    while (ok && !At("}")) {
      ok = ParseValueItems(items, context);
      if (ok && !Accept(",")) break;
    }
    LeaveNesting();
    return ok && Expect("}");
  }
  const Location where = Here();
  ExpressionOptions options;
  // Inside an annotation the expression stops at ">", so the closing ">" of the block is not read
  // as greater-than.
  options.stopAtGreater = context.inAnnotation;
  std::optional<Operand> operand = ParseExpression(options);
  if (!operand) return false;
  // An operand marked failed ends the value without a further error here.
  if (operand->failed) return false;
  if (!operand->value) {
    // Once marked run-time, the whole initializer is treated as run-time, and the remaining items'
    // values are not needed.
    if (context.runtimeAllowed) {
      context.runtime = true;
      return true;
    }
    Error(where, ErrorCode::NotConstant,
          "'" + context.name + "': initial value must be a literal expression");
    return false;
  }
  items.push_back(std::move(*operand->value));
  return true;
}

}  // namespace winsim::fx
