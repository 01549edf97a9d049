// Types in declarations: storage classes and modifiers, built-in and templated types, structs,
// typedefs and array sizes.
#include <cstring>

#include "Parser.h"
#include "TypeSystem.h"

namespace winsim::fx {
namespace {

// Each storage word maps to a bit that is ORed into Modifiers::storage, so several storage words
// can combine.
struct StorageWord {
  const char* word;
  unsigned flag;
};

constexpr StorageWord kStorageWords[] = {
    {"shared", kStorageShared}, {"static", kStorageStatic},   {"const", kStorageConst},
    {"uniform", kStorageUniform}, {"extern", kStorageExtern}, {"volatile", kStorageVolatile},
};

// Interpolation and other modifiers that change nothing the effect object reports.
constexpr const char* kIgnoredModifiers[] = {
    "linear", "centroid", "nointerpolation", "noperspective", "sample", "precise",
    "point",  "line",     "triangle",        "lineadj",       "triangleadj",
};

}  // namespace

// Consumes identifiers for as long as each one is a modifier valid at this place, in any order.
// The first word that is not a modifier ends the loop unconsumed, leaving it for ParseType. Every
// consumed word is also kept in modifiers.words in source order.
void Parser::ParseModifiers(Modifiers& modifiers, ModifierPlace place) {
  while (Peek().kind == TokenKind::Identifier) {
    const std::string& word = Peek().text;
    bool known = false;
    for (const StorageWord& storage : kStorageWords) {
      if (word == storage.word) {
        modifiers.storage |= storage.flag;
        known = true;
      }
    }
    // Both row_major and column_major can end up set; ParseType gives row_major priority.
    if (word == "row_major") modifiers.rowMajor = known = true;
    if (word == "column_major") modifiers.columnMajor = known = true;
    if (word == "inline" && place == ModifierPlace::Global) modifiers.isInline = known = true;
    // Direction words count only for parameters, and when several are given the last one wins.
    if (place == ModifierPlace::Parameter) {
      if (word == "in") modifiers.direction = ParameterDirection::In, known = true;
      if (word == "out") modifiers.direction = ParameterDirection::Out, known = true;
      if (word == "inout") modifiers.direction = ParameterDirection::InOut, known = true;
    }
    // Interpolation words are skipped everywhere except at global scope, and only when another
    // identifier follows; so "point" followed by "=" or ";" is left to be read as a name.
    if (place != ModifierPlace::Global) {
      for (const char* ignored : kIgnoredModifiers) {
        // "point" and friends are also plain names; they are modifiers only before a type.
        if (word == ignored && Peek(1).kind == TokenKind::Identifier) known = true;
      }
    }
    if (!known) return;
    modifiers.words.push_back(word);
    Next();
  }
}

bool Parser::AtTypeStart() const {
  const Token& token = Peek();
  return token.kind == TokenKind::Identifier && (token.text == "struct" || IsTypeName(token.text));
}

bool Parser::ParseType(Type& type, const Modifiers& modifiers) {
  const Token& token = Peek();
  if (token.kind != TokenKind::Identifier) {
    Unexpected(token);
    return false;
  }
  bool builtin = false;
  // The template forms, such as vector<half, 2> and matrix<float, 3, 4>, need a scalar built-in
  // and single-digit sizes from 1 to 4, so "0" and "10" are both rejected. vector<half, 2> becomes
  // "half2", and matrix<float, 3, 4> has 3 rows and 4 columns.
  if ((token.text == "vector" || token.text == "matrix") && At("<", 1)) {
    const bool isMatrix = token.text == "matrix";
    Next();
    Next();
    const Token& scalarToken = Next();
    std::optional<Type> scalar = BuiltinType(scalarToken.text);
    if (!scalar || scalar->typeClass != TypeClass::Scalar) {
      Unexpected(scalarToken);
      return false;
    }
    int sizes[2] = {1, 1};
    for (int i = 0; i < (isMatrix ? 2 : 1); ++i) {
      if (!Expect(",")) return false;
      const Token& size = Peek();
      if (size.kind != TokenKind::Integer || size.text.size() != 1 || size.text[0] < '1' ||
          size.text[0] > '4') {
        Unexpected(size);
        return false;
      }
      sizes[i] = size.text[0] - '0';
      Next();
    }
    if (!Expect(">")) return false;
    type = isMatrix ? NumericType(scalar->base, TypeClass::MatrixColumns, sizes[0], sizes[1],
                                  scalarToken.text)
                    : NumericType(scalar->base, TypeClass::Vector, 1, sizes[0], scalarToken.text);
    builtin = true;
  } else if (token.text == "struct" && Peek(1).kind == TokenKind::Identifier && !At("{", 2) &&
             IsTypeName(Peek(1).text)) {
    Next();  // "struct S v;" names a struct declared before
    return ParseType(type, modifiers);
  } else if (token.text == "struct") {
    if (!ParseStruct(type)) return false;
  } else if (auto found = globals_.find(token.text);
             found != globals_.end() && found->second.kind == SymbolKind::Struct) {
    type = structs_[found->second.index];
    Next();
  } else if (found != globals_.end() && found->second.kind == SymbolKind::Typedef) {
    type = typedefs_[found->second.index];
    Next();
  } else if (std::optional<Type> known = BuiltinType(token.text)) {
    type = *known;
    builtin = true;
    Next();
  } else {
    Error(LocationOf(token), ErrorCode::SyntaxError,
          "unrecognized identifier '" + token.text + "'");
    return false;
  }

  // An explicit modifier wins, with row_major taking priority over column_major. Without one,
  // built-in matrices take the default order, while struct and typedef types keep the order they
  // were stored with.
  if (IsMatrix(type)) {
    if (modifiers.rowMajor) {
      type.typeClass = TypeClass::MatrixRows;
    } else if (modifiers.columnMajor) {
      type.typeClass = TypeClass::MatrixColumns;
    } else if (builtin) {
      type.typeClass = DefaultRowMajor() ? TypeClass::MatrixRows : TypeClass::MatrixColumns;
    }
  }
  return true;
}

// Parses a struct definition and returns it through type. Only named structs are registered, so
// anonymous ones exist only in the declaration that uses them.
bool Parser::ParseStruct(Type& type) {
  const Location where = Here();
  Next();  // struct
  std::string name;
  if (Peek().kind == TokenKind::Identifier) name = Next().text;
  if (!Expect("{")) return false;

  type = Type();
  type.typeClass = TypeClass::Struct;
  type.base = BaseType::Void;
  type.rows = type.columns = 0;
  // Anonymous structs are named "struct".
  type.name = name.empty() ? "struct" : name;

  while (!At("}") && !AtEnd() && !Stopped()) {
    Modifiers modifiers;
    ParseModifiers(modifiers, ModifierPlace::Member);
    Type memberType;
    bool ok = ParseType(memberType, modifiers);
    // One declaration can list several comma-separated members. They share the parsed type and
    // storage, but each gets its own array suffix and semantic.
    while (ok) {
      Variable member;
      member.location = Here();
      member.type = memberType;
      member.storage = modifiers.storage;
      ok = ExpectName(member.name) && ParseArraySuffix(member.type) &&
           ParseSemantics(member.semantic, nullptr);
      if (!ok) break;
      // A duplicate member name is reported, but the member is still added.
      for (const Variable& other : type.members) {
        if (other.name == member.name) {
          Error(member.location, ErrorCode::Redefinition, "redefinition of '" + member.name + "'");
        }
      }
      type.members.push_back(std::move(member));
      if (!Accept(",")) break;
    }
    // A bad member declaration is skipped through its ";" so the next one can be read.
    if (ok && Expect(";")) continue;
    SkipTo({";"});
    Accept(";");
  }
  if (!Expect("}")) return false;
  if (!name.empty()) {
    // The symbol records structs_.size() before the push, so its index names this entry. structs_
    // grows even when Declare fails, but the effect lists the struct only when the declaration
    // succeeds.
    if (Declare(name, Symbol{SymbolKind::Struct, structs_.size()}, where)) effect_.structs.push_back(type);
    structs_.push_back(type);
  }
  return true;
}

bool Parser::ParseTypedef() {
  Next();  // typedef
  Modifiers modifiers;
  ParseModifiers(modifiers, ModifierPlace::Member);
  Type type;
  if (!ParseType(type, modifiers)) return false;
  while (true) {
    const Location where = Here();
    std::string name;
    Type named = type;
    // Each name gets its own copy of the type with its own suffix; for example, "typedef float
    // T2[2], T3[3];" gives float[2] and float[3].
    if (!ExpectName(name) || !ParseArraySuffix(named)) return false;
    // The typedef is stored only when it is declared, so indices in typedefs_ match the symbols
    // that point to them.
    if (Declare(name, Symbol{SymbolKind::Typedef, typedefs_.size()}, where)) {
      typedefs_.push_back(named);
    }
    if (!Accept(",")) break;
  }
  return Expect(";");
}

bool Parser::ParseArraySuffix(Type& type) {
  while (At("[")) {
    const Location where = Here();
    Next();
    if (At("]")) {
      Error(where, ErrorCode::InvalidArrayDimension,
            "array dimension must be between 1 and 65536");
      Next();
      return false;
    }
    std::optional<long long> size = ParseConstantInteger("array dimension");
    if (!size || !Expect("]")) return false;
    // Dimensions multiply into one flat count: for "float a[2][3]", the elements become 2 and then
    // 6. Both each dimension and the running total must stay at or below 65536.
    const long long total = *size * (type.elements > 0 ? type.elements : 1);
    if (*size < 1 || *size > 65536 || total > 65536) {
      Error(where, ErrorCode::InvalidArrayDimension,
            "array dimension must be between 1 and 65536");
      return false;
    }
    // Arrays of arrays are kept as one array of all their elements.
    type.elements = static_cast<int>(total);
  }
  return true;
}

}  // namespace winsim::fx
