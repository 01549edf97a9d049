// Techniques and passes, state assignments (in passes and sampler_state blocks), and shader
// values: compile statements, assembly blocks, NULL and references to shader variables.
#include <algorithm>
#include <cctype>

#include "Parser.h"
#include "ShaderProfile.h"
#include "TypeSystem.h"

namespace winsim::fx {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The stage a shader state or variable takes, when it is one.
std::optional<ShaderStage> StageOf(const std::string& target) {
  const std::string lower = Lower(target);
  if (lower == "vertexshader") return ShaderStage::Vertex;
  if (lower == "pixelshader") return ShaderStage::Pixel;
  if (lower == "geometryshader") return ShaderStage::Geometry;
  return std::nullopt;
}

}  // namespace

bool Parser::AtTechniqueKeyword() const {
  return (AtWord("technique") || AtWord("technique9") || AtWord("technique10") ||
          AtWord("technique11")) &&
         !At("=", 1) && !At("(", 1) && !At(";", 1);
}

// Builds the technique locally and adds it to the effect only at the end, so a technique that
// fails to parse leaves no partial entry in effect_.techniques.
bool Parser::ParseTechnique() {
  Technique technique;
  technique.location = Here();
  // The keyword is stored lower-cased, so "Technique10" and "technique10" are recorded the same
  // way.
  technique.keyword = Lower(Next().text);
  // The name is optional, and when it is present the location moves to it, so a redefinition error
  // points at the name rather than the keyword.
  if (Peek().kind == TokenKind::Identifier) {
    technique.location = Here();
    technique.name = Next().text;
  }
  if (!ParseAnnotations(technique.annotations) || !Expect("{")) return false;
  while (!At("}") && !AtEnd() && !Stopped()) {
    if (AtWord("pass")) {
      // A pass that parsed continues the loop directly; a failed pass or a stray token falls
      // through to the skip below, so one bad pass does not abandon the rest of the technique.
      if (ParsePass(technique)) continue;
    } else {
      Unexpected(Peek());
      Next();
    }
    SkipTo({"pass", "Pass", "PASS"});
  }
  if (!Expect("}")) return false;
  // A semicolon after the closing brace is allowed but not required.
  Accept(";");
  // Unnamed techniques never clash with each other. A duplicate name is reported and the technique
  // is dropped, but true is returned so parsing carries on as if it had succeeded.
  for (const Technique& other : effect_.techniques) {
    if (!technique.name.empty() && other.name == technique.name) {
      Error(technique.location, ErrorCode::Redefinition,
            "redefinition of '" + technique.name + "'");
      return true;
    }
  }
  effect_.techniques.push_back(std::move(technique));
  return true;
}

bool Parser::ParsePass(Technique& technique) {
  Pass pass;
  pass.location = Here();
  Next();  // pass
  if (Peek().kind == TokenKind::Identifier) {
    pass.location = Here();
    pass.name = Next().text;
  }
  if (!ParseAnnotations(pass.annotations) || !ParseStateBlock(pass.states)) return false;
  Accept(";");
  // Pass names only have to be unique within their own technique; as with techniques, a duplicate
  // is reported, discarded and still counts as parsed.
  for (const Pass& other : technique.passes) {
    if (!pass.name.empty() && other.name == pass.name) {
      Error(pass.location, ErrorCode::Redefinition, "redefinition of '" + pass.name + "'");
      return true;
    }
  }
  technique.passes.push_back(std::move(pass));
  return true;
}

// A failed assignment is skipped through its next ";", so the following assignment starts cleanly.
// The block itself fails only when a brace is missing.
bool Parser::ParseStateBlock(std::vector<StateAssignment>& states) {
  if (!Expect("{")) return false;
  while (!At("}") && !AtEnd() && !Stopped()) {
    if (!ParseStateAssignment(states)) {
      SkipTo({";"});
      Accept(";");
    }
  }
  return Expect("}");
}

bool Parser::ParseStateAssignment(std::vector<StateAssignment>& states) {
  StateAssignment assignment;
  assignment.location = Here();
  // State names must be identifiers; the caller resynchronises at the next ";".
  if (Peek().kind != TokenKind::Identifier) {
    Unexpected(Peek());
    return false;
  }
  assignment.state = Next().text;

  // Direct3D 10 style: SetVertexShader(CompileShader(vs_4_0, VS()));
  if (At("(") && assignment.state.size() > 3 && assignment.state.compare(0, 3, "Set") == 0) {
    assignment.state.erase(0, 3);
    Next();
    // The depth is raised while the value is parsed and lowered again below before either return,
    // so it stays balanced on both success and failure.
    ++parenthesisDepth_;
    const std::size_t start = position_;
    bool ok = ParseStateValue(assignment.value, assignment.state);
    // With more than one argument, as in SetBlendState(b, c, 0xFFFFFFFF), the parsed first
    // argument is discarded. The whole argument text up to where skipping stops is kept as an
    // Expression instead.
    if (ok && At(",")) {
      SkipTo({")"});
      assignment.value = StateValue();
      assignment.value.kind = StateValueKind::Expression;
      assignment.value.text = TextBetween(start, position_);
    }
    --parenthesisDepth_;
    if (!ok || !Expect(")") || !Expect(";")) return false;
    states.push_back(std::move(assignment));
    return true;
  }

  // An indexed state such as Texture[2] = ... stores the index 2. Indices outside 0 to 65535 are
  // reported as InvalidSubscript and fail the assignment.
  if (At("[")) {
    const Location where = Here();
    Next();
    std::optional<long long> index = ParseConstantInteger("state index");
    if (!index || !Expect("]")) return false;
    if (*index < 0 || *index > 65535) {
      Error(where, ErrorCode::InvalidSubscript,
            "state index " + std::to_string(*index) + " out of range");
      return false;
    }
    assignment.index = static_cast<int>(*index);
  }
  if (!Expect("=") || !ParseStateValue(assignment.value, assignment.state) || !Expect(";")) {
    return false;
  }
  states.push_back(std::move(assignment));
  return true;
}

// The keyword forms are tested before the general expression parser, because "compile", "asm" and
// NULL would otherwise be read as ordinary names.
bool Parser::ParseStateValue(StateValue& value, const std::string& stateName) {
  const std::size_t start = position_;
  // The value is reset first, so nothing from an earlier use of the object survives into this one.
  value = StateValue();
  if (AtWord("compile")) {
    if (!ParseCompile(value, stateName, false)) return false;
  } else if (AtWord("compileshader") && At("(", 1)) {
    if (!ParseCompile(value, stateName, true)) return false;
  } else if (AtWord("asm") && At("{", 1)) {
    if (!ParseAssembly(value)) return false;
  } else if ((At("NULL") || At("null")) &&
             (At(";", 1) || At(",", 1) || At("}", 1) || At(")", 1))) {
    Next();
    value.kind = StateValueKind::Null;
  } else if (At("<")) {
    // <name> or <name[index]>
    Next();
    const Location where = Here();
    if (!ExpectName(value.name)) return false;
    if (At("[")) {
      Next();
      const std::size_t indexStart = position_;
      // The index inside the brackets is kept as raw source text and is not evaluated.
      SkipTo({"]"});
      value.index = TextBetween(indexStart, position_);
      if (!Expect("]")) return false;
    }
    if (!Expect(">")) return false;
    value.kind = StateValueKind::Variable;
    // An undeclared reference is reported, but the value is still returned as a Variable with
    // success, so the enclosing assignment is kept.
    if (FindVariable(value.name) == nullptr) {
      Error(where, ErrorCode::UndeclaredIdentifier, "undeclared identifier '" + value.name + "'");
    }
  } else {
    ExpressionOptions options;
    options.allowNames = true;
    std::optional<Operand> operand = ParseExpression(options);
    if (!operand) return false;
    // Classification order matters: a plain name, then a variable reference with its index, then a
    // numeric constant that reads no parameter (its scalars are kept), and anything else stays an
    // uninterpreted Expression.
    if (operand->form == Operand::Form::Name) {
      value.kind = StateValueKind::Name;
      value.name = operand->name;
    } else if (operand->form == Operand::Form::Variable) {
      value.kind = StateValueKind::Variable;
      value.name = operand->name;
      value.index = operand->index;
    } else if (operand->value && !operand->readsParameter && IsNumericType(operand->value->type)) {
      value.kind = StateValueKind::Constant;
      value.scalars = operand->value->value.scalars;
    } else {
      value.kind = StateValueKind::Expression;
    }
  }
  // Assembly values keep the text rebuilt by ParseAssembly, while every other kind records the
  // exact source tokens it consumed.
  if (value.kind != StateValueKind::Assembly) value.text = TextBetween(start, position_);
  return true;
}

// Reads both "compile vs_2_0 VS(a, b)" and, when dx10Form is set, "CompileShader(vs_4_0, VS(a,
// b))". Only the syntax is checked here; the entry point itself is resolved later in
// CheckCompileReferences.
bool Parser::ParseCompile(StateValue& value, const std::string& target, bool dx10Form) {
  Next();  // compile or CompileShader
  if (dx10Form && !Expect("(")) return false;
  const Location profileWhere = Here();
  std::string profileName;
  if (!ExpectName(profileName)) return false;
  if (dx10Form && !Expect(",")) return false;
  const Location functionWhere = Here();
  CompiledShader& shader = value.shader;
  if (!ExpectName(shader.function) || !Expect("(")) return false;

  bool argumentsFailed = false;
  // The depth is lowered on the early failure return below as well as after the loop, so it stays
  // balanced.
  ++parenthesisDepth_;
  if (!At(")")) {
    while (true) {
      const std::size_t start = position_;
      std::optional<Operand> operand = ParseExpression(ExpressionOptions());
      if (!operand) {
        --parenthesisDepth_;
        return false;
      }
      CompileArgument argument;
      argument.text = TextBetween(start, position_);
      // An argument counts as constant only when its value is known and does not read a parameter;
      // only then are its scalars copied.
      argument.constant = operand->value.has_value() && !operand->readsParameter;
      if (argument.constant) argument.value = operand->value->value.scalars;
      // Any failed argument marks the whole reference, which later suppresses the parameter-count
      // check so it does not add a follow-on error.
      argumentsFailed |= operand->failed;
      shader.arguments.push_back(std::move(argument));
      if (!Accept(",")) break;
    }
  }
  --parenthesisDepth_;
  // The DX10 form needs a second ")" to close CompileShader after the function's own argument
  // list.
  if (!Expect(")") || (dx10Form && !Expect(")"))) return false;
  value.kind = StateValueKind::Compile;

  // The statement is complete; what follows are checks of its meaning.
  const ShaderProfile* profile = FindShaderProfile(Lower(profileName));
  // The profile is looked up lower-cased. It is stored in the table's spelling when known, and as
  // written otherwise.
  shader.profile = profile != nullptr ? profile->name : profileName;
  if (profile == nullptr) {
    Error(profileWhere, ErrorCode::UnknownProfile,
          "unrecognized compile target '" + profileName + "'");
  } else if (std::optional<ShaderStage> stage = StageOf(target);
             stage && *stage != profile->stage) {
    // A stage mismatch is only checked when the target names a shader stage; for any other state
    // name StageOf returns nothing and no check is made.
    Error(profileWhere, ErrorCode::ProfileMismatch,
          "profile '" + shader.profile + "' does not match '" + target + "'");
  }
  // The function may be defined further down; it is looked for when the file is read.
  compileReferences_.push_back(CompileReference{shader.function, shader.arguments.size(),
                                                 argumentsFailed, functionWhere, errors_.size()});
  return true;
}

void Parser::CheckCompileReferences() {
  // Once parsing has stopped, no entry-point errors are added.
  if (stopped_) return;
  // Errors go where they would have been reported in reading order.
  std::size_t inserted = 0;
  // Each error goes in at the error count recorded when its statement was read. Because every
  // earlier insertion shifts the later positions by one, the running count is added. For example,
  // references recorded at 1 and 3 land at positions 1 and 3 + 1 = 4.
  auto report = [&](const CompileReference& reference, ErrorCode code, std::string message) {
    if (errors_.size() >= ParserLimits::kMaxErrors) return;
    // The min keeps the insertion point within the current list.
    const std::size_t at = std::min(reference.errorsBefore + inserted, errors_.size());
    errors_.insert(errors_.begin() + static_cast<std::ptrdiff_t>(at),
                   Diagnostic{reference.where, code, std::move(message)});
    ++inserted;
  };
  for (const CompileReference& reference : compileReferences_) {
    auto overloads = functionsByName_.find(reference.function);
    if (overloads == functionsByName_.end()) {
      report(reference, ErrorCode::EntryPointNotFound,
             "'" + reference.function + "': entrypoint not found");
      continue;
    }
    if (reference.argumentsFailed) continue;
    // Arguments go to the uniform parameters; those left over stay effect constants.
    bool matches = false;
    // The call matches if any overload has at least as many uniform parameters as arguments given;
    // for example, 2 arguments match overloads with 1 and 3 uniforms through the second. A call
    // with no arguments matches any overload.
    for (std::size_t index : overloads->second) {
      std::size_t uniforms = 0;
      for (const FunctionParameter& parameter : effect_.functions[index].parameters) {
        uniforms += parameter.isUniform ? 1 : 0;
      }
      matches = matches || reference.arguments <= uniforms;
    }
    if (!matches) {
      report(reference, ErrorCode::NoMatchingFunction,
             "'" + reference.function + "': no matching " + std::to_string(reference.arguments) +
                 " parameter function");
    }
  }
}

// Rebuilds the assembly text token by token. A newline separates tokens that came from different
// lines or files, and a single space separates the rest.
bool Parser::ParseAssembly(StateValue& value) {
  Next();  // asm
  Next();  // {
  const Token* previous = nullptr;
  while (!At("}")) {
    const Token& token = Peek();
    // A nested "{" or the end of input inside the block is an error, so blocks never nest.
    if (token.kind == TokenKind::End || At("{")) {
      Unexpected(token);
      return false;
    }
    if (previous != nullptr) {
      value.text += (previous->line != token.line || previous->file != token.file) ? '\n' : ' ';
    }
    value.text += token.text;
    previous = &token;
    Next();
  }
  Next();  // }
  value.kind = StateValueKind::Assembly;
  return true;
}

// Each element is either a sampler_state block or NULL, and NULL adds an empty state list. Unlike
// ParseStateValue, only the upper-case spelling is accepted here.
bool Parser::ParseSamplerInitializer(Variable& variable) {
  const Location where = Here();
  auto parseOne = [&]() {
    if (AtWord("sampler_state")) {
      Next();
      std::vector<StateAssignment> states;
      if (!ParseStateBlock(states)) return false;
      variable.samplerStates.push_back(std::move(states));
      return true;
    }
    if (At("NULL")) {
      Next();
      variable.samplerStates.emplace_back();
      return true;
    }
    Unexpected(Peek());
    return false;
  };
  return ParseElementInitializers(variable, where, parseOne,
                                  [&] { return variable.samplerStates.size(); });
}

bool Parser::ParseShaderInitializer(Variable& variable) {
  const Location where = Here();
  // Any base other than VertexShader is checked as "PixelShader", which is what the stage check in
  // ParseCompile compares against.
  const std::string target =
      variable.type.base == BaseType::VertexShader ? "VertexShader" : "PixelShader";
  auto parseOne = [&]() {
    const Location at = Here();
    StateValue value;
    if (!ParseStateValue(value, target)) return false;
    // Only compile statements, asm blocks, NULL and variable references can initialise a shader; a
    // constant such as 1 reports CannotConvert using its source text.
    if (value.kind != StateValueKind::Compile && value.kind != StateValueKind::Assembly &&
        value.kind != StateValueKind::Null && value.kind != StateValueKind::Variable) {
      Error(at, ErrorCode::CannotConvert,
            "cannot convert from '" + value.text + "' to '" + variable.type.name + "'");
      return false;
    }
    variable.shaders.push_back(std::move(value));
    return true;
  };
  return ParseElementInitializers(variable, where, parseOne,
                                  [&] { return variable.shaders.size(); });
}

// A single object takes one value; an array takes a braced list with one value per element.
bool Parser::ParseElementInitializers(const Variable& variable, const Location& where,
                                      const std::function<bool()>& parseOne,
                                      const std::function<std::size_t()>& parsedCount) {
  // A non-array object takes one bare value. An array takes a braced list, and a trailing comma
  // before "}" is accepted.
  if (variable.type.elements == 0) return parseOne();
  if (!Expect("{")) return false;
  while (!At("}")) {
    if (!parseOne()) return false;
    if (!Accept(",")) break;
  }
  if (!Expect("}")) return false;
  // The count comes from the variable's value list, so, for example, one sampler_state for
  // "sampler s[2]" reports "initializer has 1 values, 'sampler[2]' needs 2".
  if (static_cast<int>(parsedCount()) != variable.type.elements) {
    Error(where, ErrorCode::CannotConvert,
          "'" + variable.name + "': initializer has " + std::to_string(parsedCount()) +
              " values, '" + TypeName(variable.type) + "' needs " +
              std::to_string(variable.type.elements));
    return false;
  }
  return true;
}

}  // namespace winsim::fx
