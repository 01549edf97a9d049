// The parts of an effect file a texture shader needs, found through the locations the parser
// kept, and their byte form stored inside the compiled function.
#include <cstdint>
#include <cstring>
#include <map>
#include <tuple>

#include "Interpreter.h"

namespace winsim::fx {
namespace {

using Key = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::string>;

// The element count is not checked, so numeric arrays pass here. For texture shaders, ShapeOf
// later gives them no shape.
bool IsNumeric(const Type& type) {
  return (type.typeClass == TypeClass::Scalar || type.typeClass == TypeClass::Vector ||
          type.typeClass == TypeClass::MatrixRows || type.typeClass == TypeClass::MatrixColumns) &&
         (type.base == BaseType::Bool || type.base == BaseType::Int || type.base == BaseType::Float);
}

// What vertex and pixel shaders may read of the globals: numbers, structs and arrays of them, and
// samplers.
bool IsStageValue(const Type& type) {
  // A struct is accepted here whatever its members are.
  if (type.typeClass == TypeClass::Struct) return true;
  if (type.base >= BaseType::Sampler && type.base <= BaseType::SamplerCube) return true;
  Type element = type;
  element.elements = 0;
  return IsNumeric(element);
}

// Effect entries keep only a name and a location. This index finds the matching identifier token
// by file, line, column and text.
class TokenIndex {
 public:
  explicit TokenIndex(const TokenList& list) : list_(list) {
    for (std::size_t i = 0; i < list.tokens.size(); ++i) {
      const Token& token = list.tokens[i];
      // Only identifiers are indexed, so a name is never matched by a punctuator or string at the
      // same place.
      if (token.kind == TokenKind::Identifier) at_.emplace(Key{token.file, token.line, token.column, token.text}, i);
    }
  }

  // The first identifier `name` at `where`, or npos.
  std::size_t Find(const std::string& name, const Location& where) const {
    std::uint32_t file = 0;
    while (file < list_.files.size() && list_.files[file] != where.file) ++file;
    auto found = at_.find(Key{file, std::uint32_t(where.line), std::uint32_t(where.column), name});
    return found == at_.end() ? std::string::npos : found->second;
  }

 private:
  const TokenList& list_;
  std::multimap<Key, std::size_t> at_;
};

bool IsPunctuator(const Token& token, const char* text) {
  return token.kind == TokenKind::Punctuator && token.text == text;
}

// The tokens from `begin` up to the first of `stops` outside brackets, ended by an End token.
std::vector<Token> TakeUntil(const std::vector<Token>& tokens, std::size_t begin, std::initializer_list<const char*> stops) {
  std::vector<Token> out;
  int depth = 0;
  // Stop tokens count only at bracket depth 0, so commas inside braces or calls are kept. An
  // unmatched closing bracket also ends the list; with no stops, this is how a function body ends
  // at its own '}'.
  for (std::size_t i = begin; i < tokens.size() && tokens[i].kind != TokenKind::End; ++i) {
    const Token& token = tokens[i];
    // PackMatrix tokens are dropped from the extracted list.
    if (token.kind == TokenKind::PackMatrix) continue;
    if (depth == 0) {
      bool stop = false;
      for (const char* text : stops) stop = stop || IsPunctuator(token, text);
      if (stop) break;
    }
    if (IsPunctuator(token, "(") || IsPunctuator(token, "[") || IsPunctuator(token, "{")) ++depth;
    if (IsPunctuator(token, ")") || IsPunctuator(token, "]") || IsPunctuator(token, "}")) {
      if (depth == 0) break;
      --depth;
    }
    out.push_back(token);
  }
  Token end;
  // The End token takes the position of the last kept token with empty text, so "unexpected end"
  // errors point just after the code. A list with nothing kept gets a default-positioned End.
  if (!out.empty()) end = out.back(), end.text.clear();
  end.kind = TokenKind::End;
  out.push_back(end);
  return out;
}

// The tokens of an initializer: after the name, past subscripts, semantics and annotations, the
// expression after '='.
std::vector<Token> Initializer(const std::vector<Token>& tokens, std::size_t name) {
  // '<' counts as an opening bracket here so that annotations are skipped. Example: in "float4 c :
  // COLOR <int a = 1;> = {1,2,3,4};" the '=' and ';' inside <...> are at depth 1. The '=' before
  // '{' starts the initializer, which ends at the final ';'.
  int depth = 0;
  for (std::size_t i = name + 1; i < tokens.size() && tokens[i].kind != TokenKind::End; ++i) {
    const Token& token = tokens[i];
    if (token.kind != TokenKind::Punctuator) continue;
    if (depth == 0 && (token.text == ";" || token.text == ",")) break;
    if (token.text == "<" || token.text == "(" || token.text == "[") ++depth;
    if ((token.text == ">" || token.text == ")" || token.text == "]") && depth > 0) --depth;
    if (depth == 0 && token.text == "=") return TakeUntil(tokens, i + 1, {",", ";"});
  }
  // A declaration with no '=' gives an empty list.
  return {};
}

// ---- Bytes ----

class Writer {
 public:
  // Values are written in the machine's own byte order, and Reader reads them back with the same
  // layout.
  void U32(std::uint32_t value) { bytes_.append(reinterpret_cast<const char*>(&value), sizeof value); }
  void I32(int value) { U32(static_cast<std::uint32_t>(value)); }
  // Strings are a 32-bit length followed by the raw bytes, with no terminator.
  void Text(const std::string& text) {
    U32(std::uint32_t(text.size()));
    bytes_ += text;
  }
  void Where(const Location& where) {
    Text(where.file);
    I32(where.line);
    I32(where.column);
  }
  // Field order must match Reader::Kind exactly.
  void Kind(const Type& type) {
    I32(int(type.typeClass));
    I32(int(type.base));
    I32(type.rows);
    I32(type.columns);
    I32(type.elements);
    Text(type.name);
  }
  void Tokens(const std::vector<Token>& tokens) {
    U32(std::uint32_t(tokens.size()));
    for (const Token& token : tokens) {
      U32(std::uint32_t(token.kind));
      U32(token.file);
      U32(token.line);
      U32(token.column);
      Text(token.text);
    }
  }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  std::uint32_t U32() {
    std::uint32_t value = 0;
    // After any failure, every later read returns 0 and ok_ stays false. Callers check ok() once
    // at the end rather than after each read.
    if (!ok_ || bytes_.size() - at_ < sizeof value) {
      ok_ = false;
      return 0;
    }
    std::memcpy(&value, bytes_.data() + at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  int I32() { return static_cast<int>(U32()); }
  // A count of items of at least `itemBytes` bytes each that the rest can hold.
  std::uint32_t Count(std::size_t itemBytes) {
    const std::uint32_t count = U32();
    // This test guards against huge allocations from a bad count. Example: a count of 1000000 with
    // 100 bytes left and 20-byte items exceeds 100 / 20 = 5, so it is rejected and 0 is returned.
    if (ok_ && count > (bytes_.size() - at_) / itemBytes) ok_ = false;
    return ok_ ? count : 0;
  }
  std::string Text() {
    const std::uint32_t size = Count(1);
    if (!ok_) return {};
    std::string text = bytes_.substr(at_, size);
    at_ += size;
    return text;
  }
  Location Where() {
    Location where;
    where.file = Text();
    where.line = I32();
    where.column = I32();
    return where;
  }
  Type Kind() {
    Type type;
    const int typeClass = I32();
    const int base = I32();
    // Enum values are range-checked before the casts, and zero is used after a failure.
    if (typeClass < 0 || typeClass > int(TypeClass::Struct) || base < 0 || base > int(BaseType::VertexShader)) ok_ = false;
    type.typeClass = TypeClass(ok_ ? typeClass : 0);
    type.base = BaseType(ok_ ? base : 0);
    type.rows = I32();
    type.columns = I32();
    type.elements = I32();
    type.name = Text();
    return type;
  }
  std::vector<Token> Tokens(std::size_t fileCount) {
    // 20 bytes is the smallest token: four 32-bit fields plus a text length.
    std::vector<Token> tokens(Count(20));
    for (Token& token : tokens) {
      const std::uint32_t kind = U32();
      if (kind > std::uint32_t(TokenKind::End)) ok_ = false;
      token.kind = ok_ ? TokenKind(kind) : TokenKind::End;
      token.file = U32();
      // Each token's file index must refer to the file list read earlier.
      if (token.file >= fileCount) ok_ = false;
      token.line = U32();
      token.column = U32();
      token.text = Text();
    }
    // Every token list ends with exactly its End token; the parsers rely on it.
    if (!tokens.empty() && tokens.back().kind != TokenKind::End) ok_ = false;
    for (std::size_t i = 0; ok_ && i + 1 < tokens.size(); ++i)
      if (tokens[i].kind == TokenKind::End) ok_ = false;
    return tokens;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

constexpr std::uint32_t kFormat = 0x31535854;  // "TXS1"

}  // namespace

ShaderSource CollectShaderSource(const Effect& effect, const TokenList& tokens, const std::string& entry,
                                 bool stageShader) {
  ShaderSource source;
  source.files = tokens.files;
  source.entry = entry;
  if (stageShader) source.structs = effect.structs;
  // Built once, so each name lookup below is a map search instead of a scan of the token list.
  const TokenIndex index(tokens);
  for (const Variable& variable : effect.parameters) {
    // Texture shaders keep only numeric parameters. Stage shaders also keep structs, arrays of
    // numbers and samplers, along with their register bindings.
    if (stageShader ? !IsStageValue(variable.type) : !IsNumeric(variable.type)) continue;
    ShaderGlobal global;
    global.name = variable.name;
    global.type = variable.type;
    global.storage = variable.storage;
    global.location = variable.location;
    if (stageShader) global.registerBinding = variable.registerBinding;
    const std::size_t name = index.Find(variable.name, variable.location);
    // A sampler's initializer is its sampler_state block, which the effect reads, not the code.
    const bool sampler = variable.type.base >= BaseType::Sampler && variable.type.base <= BaseType::SamplerCube;
    // An initializer is extracted only when the name token was found.
    if (variable.hasInitializer && !sampler && name != std::string::npos) global.initializer = Initializer(tokens.tokens, name);
    source.globals.push_back(std::move(global));
  }
  for (const Function& function : effect.functions) {
    const std::size_t name = index.Find(function.name, function.location);
    if (name == std::string::npos) continue;
    // The body starts at the first '{' after the parameter list.
    std::size_t at = name + 1;
    int depth = 0;
    // Parentheses are tracked so that a '{' or ';' inside the parameter list does not end the
    // search. Example: "float f(float x);" stops at ';' and is skipped as a prototype.
    for (; at < tokens.tokens.size() && tokens.tokens[at].kind != TokenKind::End; ++at) {
      const Token& token = tokens.tokens[at];
      if (IsPunctuator(token, "(")) ++depth;
      if (IsPunctuator(token, ")")) --depth;
      if (depth == 0 && (IsPunctuator(token, "{") || IsPunctuator(token, ";"))) break;
    }
    // Running off the end of the tokens is treated the same as a prototype.
    if (at >= tokens.tokens.size() || !IsPunctuator(tokens.tokens[at], "{")) continue;  // a prototype only
    ShaderFunction code;
    code.declaration = function;
    // The declaration's own body is emptied; the shader reads code.body instead.
    code.declaration.body.clear();
    // No stop tokens are passed, so the body ends at the '}' that closes it.
    code.body = TakeUntil(tokens.tokens, at + 1, {});
    source.functions.push_back(std::move(code));
  }
  return source;
}

std::string SerializeShaderSource(const ShaderSource& source) {
  Writer out;
  out.U32(kFormat);
  out.U32(std::uint32_t(source.files.size()));
  for (const std::string& file : source.files) out.Text(file);
  out.Text(source.entry);
  out.U32(std::uint32_t(source.globals.size()));
  for (const ShaderGlobal& global : source.globals) {
    out.Text(global.name);
    out.Kind(global.type);
    out.U32(global.storage);
    out.Tokens(global.initializer);
    out.Where(global.location);
  }
  out.U32(std::uint32_t(source.functions.size()));
  for (const ShaderFunction& function : source.functions) {
    const Function& declaration = function.declaration;
    out.Text(declaration.name);
    out.Kind(declaration.returnType);
    out.Text(declaration.semantic);
    out.Where(declaration.location);
    out.U32(std::uint32_t(declaration.parameters.size()));
    for (const FunctionParameter& parameter : declaration.parameters) {
      out.Text(parameter.name);
      out.Text(parameter.semantic);
      out.Kind(parameter.type);
      out.I32(int(parameter.direction));
      out.I32(parameter.isUniform ? 1 : 0);
      out.Where(parameter.location);
    }
    out.Tokens(function.body);
  }
  // The field order here is the exact order DeserializeShaderSource reads back.
  return std::move(out.bytes());
}

bool DeserializeShaderSource(const std::string& bytes, ShaderSource& source) {
  // The output is reset first, so a failed read never leaves old contents behind.
  source = ShaderSource();
  Reader in(bytes);
  if (in.U32() != kFormat) return false;
  // Each file name takes at least its 4-byte length prefix.
  source.files.resize(in.Count(4));
  for (std::string& file : source.files) file = in.Text();
  source.entry = in.Text();
  // 40 is below the smallest encoding of a global, function or parameter. The check therefore
  // rejects only counts the remaining bytes cannot hold.
  source.globals.resize(in.Count(40));
  for (ShaderGlobal& global : source.globals) {
    global.name = in.Text();
    global.type = in.Kind();
    global.storage = in.U32();
    global.initializer = in.Tokens(source.files.size());
    global.location = in.Where();
  }
  source.functions.resize(in.Count(40));
  for (ShaderFunction& function : source.functions) {
    Function& declaration = function.declaration;
    declaration.name = in.Text();
    declaration.returnType = in.Kind();
    declaration.semantic = in.Text();
    declaration.location = in.Where();
    declaration.parameters.resize(in.Count(40));
    for (FunctionParameter& parameter : declaration.parameters) {
      parameter.name = in.Text();
      parameter.semantic = in.Text();
      parameter.type = in.Kind();
      const int direction = in.I32();
      // Values other than 1 and 2 read back as In.
      parameter.direction = direction == 1 ? ParameterDirection::Out
                            : direction == 2 ? ParameterDirection::InOut
                                             : ParameterDirection::In;
      parameter.isUniform = in.I32() != 0;
      parameter.location = in.Where();
    }
    function.body = in.Tokens(source.files.size());
    // A written body always has at least its End token, so an empty body means its count failed.
    if (function.body.empty()) return false;
  }
  // Success needs no failed read and every byte consumed, so trailing bytes also reject the input.
  return in.ok() && in.AtEnd();
}

}  // namespace winsim::fx
