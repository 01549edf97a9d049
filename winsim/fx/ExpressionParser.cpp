// Expressions in initial values, annotations, array sizes, state values and compile arguments,
// evaluated while they are parsed whenever everything they read is known.
#include "Parser.h"
#include "TypeSystem.h"

namespace winsim::fx {
namespace {

// A binary operator's token text and its binding strength. Higher numbers bind tighter, and 0 is
// never used here, because BinaryPrecedence returns 0 to mean "not a binary operator".
struct BinaryOperator {
  const char* text;
  int precedence;
};

// Precedences run from 1 for || up to 10 for * / %. In "a + b * c", + has 9 and * has 10, so b * c
// is grouped first. Operators sharing a number, such as == and !=, group left to right.
constexpr BinaryOperator kBinaryOperators[] = {
    {"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5},  {"==", 6}, {"!=", 6},
    {"<", 7},  {">", 7},  {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9},
    {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10},
};

// The text of a string literal without its quotes, with the common escapes resolved; other
// backslashes stay as written (paths in annotations often hold them).
std::string Unquote(const std::string& literal) {
  std::string text;
  // A literal shorter than two characters has no quotes to strip, so it yields an empty string.
  if (literal.size() < 2) return text;
  for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
    const char c = literal[i];
    // A backslash right before the closing quote has nothing left to escape, so it is kept as
    // written.
    if (c != '\\' || i + 2 >= literal.size()) {
      text += c;
      continue;
    }
    const char escaped = literal[i + 1];
    switch (escaped) {
      case '\\': text += '\\'; break;
      case '"': text += '"'; break;
      case '\'': text += '\''; break;
      case 'n': text += '\n'; break;
      case 't': text += '\t'; break;
      case 'r': text += '\r'; break;
      // Unknown escapes keep both characters, so "\d" stays as backslash then d.
      default: text += c; text += escaped; break;
    }
    // Skips the escaped character, which has already been appended.
    ++i;
  }
  return text;
}

}  // namespace

// The conditional is the loosest form here; a comma does not continue an expression.
std::optional<Parser::Operand> Parser::ParseExpression(const ExpressionOptions& options) {
  return ParseConditional(options);
}

std::optional<Parser::Operand> Parser::ParseConditional(const ExpressionOptions& options) {
  // The condition is parsed as a binary expression from the lowest precedence, so "a || b ? c : d"
  // tests a || b.
  std::optional<Operand> condition = ParseBinary(1, options);
  if (!condition || !At("?")) return condition;
  const Location where = Here();
  // EnterNesting bounds recursion for nested conditionals. Each successful EnterNesting must be
  // matched by LeaveNesting on every path that follows.
  if (!EnterNesting()) return std::nullopt;
  Next();
  // Both branches recurse into ParseConditional, so conditionals group to the right: "a ? b : c ?
  // d : e" is a ? b : (c ? d : e).
  std::optional<Operand> whenTrue = ParseConditional(options);
  std::optional<Operand> whenFalse;
  if (whenTrue && Expect(":")) whenFalse = ParseConditional(options);
  LeaveNesting();
  // whenFalse is only parsed after whenTrue succeeded. This single check therefore covers a
  // failure in either branch, as well as a missing ':'.
  if (!whenFalse) return std::nullopt;
  return Evaluate(where, {&*condition, &*whenTrue, &*whenFalse},
                  [](const std::vector<ConstantValue>& v) {
                    return ApplyConditional(v[0], v[1], v[2]);
                  });
}

int Parser::BinaryPrecedence(const Token& token, const ExpressionOptions& options) const {
  if (token.kind != TokenKind::Punctuator) return 0;
  // When stopAtGreater is set and no parenthesis has been opened inside the expression, ">", ">>"
  // and ">=" end the expression. Inside parentheses they are operators again, as in "(a > b)".
  if (options.stopAtGreater && parenthesisDepth_ == 0 &&
      (token.text == ">" || token.text == ">>" || token.text == ">=")) {
    return 0;
  }
  for (const BinaryOperator& op : kBinaryOperators) {
    if (token.text == op.text) return op.precedence;
  }
  return 0;
}

std::optional<Parser::Operand> Parser::ParseBinary(int minimumPrecedence,
                                                   const ExpressionOptions& options) {
  std::optional<Operand> left = ParseUnary(options);
  while (left) {
    const int precedence = BinaryPrecedence(Peek(), options);
    // Parsing the right side at precedence + 1 makes equal operators left-associative. "8 - 3 - 2"
    // becomes (8 - 3) - 2 = 3. A looser operator ends this level and is handled by a caller.
    if (precedence == 0 || precedence < minimumPrecedence) break;
    const Location where = Here();
    const std::string op = Next().text;
    std::optional<Operand> right = ParseBinary(precedence + 1, options);
    // A right operand that cannot be parsed drops the whole expression. This is not a failed
    // operand that lets parsing continue.
    if (!right) return std::nullopt;
    // The lambda captures op by reference. This holds because Evaluate calls the lambda before
    // returning.
    left = Evaluate(where, {&*left, &*right}, [&op](const std::vector<ConstantValue>& v) {
      return ApplyBinary(op, v[0], v[1]);
    });
  }
  return left;
}

std::optional<Parser::Operand> Parser::ParseUnary(const ExpressionOptions& options) {
  const Location where = Here();
  // Prefix operators nest to the right, so "- - 3" evaluates to 3 and "!~x" applies ~ first.
  if (At("-") || At("+") || At("!") || At("~")) {
    if (!EnterNesting()) return std::nullopt;
    const std::string op = Next().text;
    std::optional<Operand> operand = ParseUnary(options);
    LeaveNesting();
    if (!operand) return std::nullopt;
    return Evaluate(where, {&*operand}, [&op](const std::vector<ConstantValue>& v) {
      return ApplyUnary(op, v[0]);
    });
  }
  // A cast: '(' type ')' operand.
  if (At("(") && Peek(1).kind == TokenKind::Identifier && IsTypeName(Peek(1).text) &&
      (At(")", 2) || At("<", 2))) {
    Next();
    Type type;
    // The array suffix lets "(float[2])" be a cast. ParseType consumes the type name itself.
    if (!ParseType(type, Modifiers()) || !ParseArraySuffix(type) || !Expect(")")) {
      return std::nullopt;
    }
    if (!EnterNesting()) return std::nullopt;
    // The cast applies to one unary operand, so "(int)a + b" casts only a.
    std::optional<Operand> operand = ParseUnary(options);
    LeaveNesting();
    if (!operand) return std::nullopt;
    return Evaluate(where, {&*operand}, [&type](const std::vector<ConstantValue>& v) {
      return CastTo(type, v[0]);
    });
  }
  std::optional<Operand> primary = ParsePrimary(options);
  if (!primary) return std::nullopt;
  return ParsePostfix(std::move(*primary), options);
}

std::optional<Parser::Operand> Parser::ParsePrimary(const ExpressionOptions& options) {
  const Token& token = Peek();
  const Location where = LocationOf(token);
  Operand operand;

  if (token.kind == TokenKind::Integer || token.kind == TokenKind::Float) {
    // A bad number still consumes its token and becomes a failed operand rather than nullopt.
    // Parsing then goes on, and Evaluate spreads the failure without reporting it again.
    operand.value = ParseNumber(token.text, token.kind == TokenKind::Float);
    Next();
    if (!operand.value) {
      Error(where, ErrorCode::SyntaxError, "invalid number '" + token.text + "'");
      operand.failed = true;
    }
    return operand;
  }
  if (token.kind == TokenKind::String) {
    // Adjacent string literals join into one constant: "a" "b" gives "ab".
    operand.value = StringConstant(ParseStringLiterals());
    return operand;
  }
  if (At("(")) {
    if (!EnterNesting()) return std::nullopt;
    Next();
    // Counting the depth is what makes BinaryPrecedence treat '>' as a comparison inside these
    // parentheses.
    ++parenthesisDepth_;
    std::optional<Operand> inner = ParseExpression(options);
    --parenthesisDepth_;
    LeaveNesting();
    if (!inner || !Expect(")")) return std::nullopt;
    return inner;
  }
  if (token.kind != TokenKind::Identifier) {
    Unexpected(token);
    return std::nullopt;
  }

  const std::string word = token.text;
  if (word == "true" || word == "false") {
    Next();
    // true and false become bool scalars with the values 1 and 0.
    operand.value = ScalarConstant(BaseType::Bool, word == "true" ? 1 : 0);
    return operand;
  }

  // Constructors, intrinsics and user functions: word '(' arguments ')'.
  if (At("(", 1) || (At("<", 1) && (word == "vector" || word == "matrix"))) {
    Type type;
    const bool isType = IsTypeName(word);
    if (isType) {
      // For a type, ParseType consumes the name and any template arguments. Otherwise only the
      // word itself is consumed below.
      if (!ParseType(type, Modifiers())) return std::nullopt;
    } else {
      Next();
    }
    std::vector<Operand> arguments;
    if (!ParseArguments(arguments, options)) return std::nullopt;
    std::vector<const Operand*> inputs;
    for (const Operand& argument : arguments) inputs.push_back(&argument);
    if (isType) {
      return Evaluate(where, inputs, [&type](const std::vector<ConstantValue>& v) {
        return Construct(type, v);
      });
    }
    if (IsIntrinsic(word)) {
      return Evaluate(where, inputs, [&word](const std::vector<ConstantValue>& v) {
        return CallIntrinsic(word, v);
      });
    }
    // Calls to the file's own functions are never folded. readsParameter keeps the result from
    // ever counting as constant, while failures in the arguments still propagate.
    if (functionsByName_.count(word) != 0) {
      operand.readsParameter = true;  // calls are not evaluated
      for (const Operand& argument : arguments) operand.failed |= argument.failed;
      return operand;
    }
    // With allowNames, an unknown call becomes an operand of form Other with no value and no
    // error.
    if (options.allowNames) {
      operand.form = Operand::Form::Other;
      return operand;
    }
    // The error is recorded, but a failed operand is returned so the caller can keep parsing.
    Error(where, ErrorCode::UndeclaredIdentifier, "undeclared identifier '" + word + "'");
    operand.failed = true;
    return operand;
  }

  Next();
  if (const Variable* variable = FindVariable(word)) {
    operand.form = Operand::Form::Variable;
    operand.name = word;
    // Anything that is neither static nor const can change after parsing, so reading it marks the
    // result. An initializer's value may still be attached below.
    operand.readsParameter = (variable->storage & (kStorageStatic | kStorageConst)) == 0;
    // Objects other than strings never carry their initializer as a constant value.
    const bool object = variable->type.typeClass == TypeClass::Object &&
                        variable->type.base != BaseType::String;
    if (variable->hasInitializer && !object) {
      // A variable's initializer serves as its value: after "static const int N = 4;", the
      // expression "N * 2" folds to 8.
      operand.value = ConstantValue{variable->type, variable->initial};
    }
    return operand;
  }
  // With allowNames, an unknown bare word is kept by name as a Name operand and no error is
  // reported.
  if (options.allowNames) {
    operand.form = Operand::Form::Name;
    operand.name = word;
    return operand;
  }
  Error(where, ErrorCode::UndeclaredIdentifier, "undeclared identifier '" + word + "'");
  operand.failed = true;
  return operand;
}

std::optional<Parser::Operand> Parser::ParsePostfix(Operand operand,
                                                    const ExpressionOptions& options) {
  while (true) {
    const Location where = Here();
    if (At("[")) {
      if (!EnterNesting()) return std::nullopt;
      Next();
      // The token positions around the index are recorded so its text can be kept for a variable's
      // first subscript.
      const std::size_t start = position_;
      ExpressionOptions inner = options;
      // Inside brackets, '>' is always a comparison, even where the outer expression stops at it.
      inner.stopAtGreater = false;
      std::optional<Operand> index = ParseExpression(inner);
      const std::size_t end = position_;
      LeaveNesting();
      if (!index || !Expect("]")) return std::nullopt;
      // Only the first subscript of a variable keeps the Variable form with the index text. For
      // "v[i][j]", the second subscript sees a non-empty index and takes whatever form Evaluate
      // gives it.
      const bool plainVariable = operand.form == Operand::Form::Variable && operand.index.empty();
      const std::string name = operand.name;
      Operand selected = Evaluate(where, {&operand, &*index}, [](const std::vector<ConstantValue>& v) {
        Evaluated result;
        if (!IsNumericType(v[1].type) || ComponentCount(v[1].type) != 1) {
          result.error = EvaluationError{ErrorCode::InvalidSubscript, "array index must be a scalar"};
          return result;
        }
        // The index is clamped to [-1, 1e9] and truncated before conversion, so 2.7 selects
        // element 2. Any negative index becomes -1, and a NaN index becomes 1e9 because std::min
        // returns its first argument when the comparison fails.
        return SelectElement(v[0], static_cast<long long>(
                                       std::max(-1.0, std::min(1e9, v[1].value.scalars[0].number))));
      });
      if (plainVariable) {
        selected.form = Operand::Form::Variable;
        selected.name = name;
        selected.index = TextBetween(start, end);
      }
      operand = std::move(selected);
      continue;
    }
    // Member selection needs an identifier after the '.'. Otherwise the postfix chain ends at the
    // '.'.
    if (At(".") && Peek(1).kind == TokenKind::Identifier) {
      Next();
      const Location memberWhere = Here();
      const std::string member = Next().text;
      operand = Evaluate(memberWhere, {&operand}, [&member](const std::vector<ConstantValue>& v) {
        return SelectMember(v[0], member);
      });
      continue;
    }
    return operand;
  }
}

bool Parser::ParseArguments(std::vector<Operand>& arguments, const ExpressionOptions& options) {
  if (!EnterNesting()) return false;
  bool ok = Expect("(");
  ++parenthesisDepth_;
  // An empty "()" gives no arguments, and "f(a,)" fails when ')' is parsed as an expression.
  if (ok && !At(")")) {
    while (ok) {
      std::optional<Operand> argument = ParseExpression(options);
      if (!argument) {
        ok = false;
        break;
      }
      arguments.push_back(std::move(*argument));
      if (!Accept(",")) break;
    }
  }
  --parenthesisDepth_;
  LeaveNesting();
  // If an argument failed, the short-circuit skips Expect, so no second error is reported for the
  // missing ')'.
  return ok && Expect(")");
}

Parser::Operand Parser::Evaluate(
    const Location& where, const std::vector<const Operand*>& inputs,
    const std::function<Evaluated(const std::vector<ConstantValue>&)>& operation) {
  Operand result;
  std::vector<ConstantValue> values;
  bool known = true;
  // failed and readsParameter are combined from all inputs. A value is computed only when every
  // input has one.
  for (const Operand* input : inputs) {
    result.failed |= input->failed;
    result.readsParameter |= input->readsParameter;
    known = known && input->value.has_value();
    // Values are pushed only when present, but the check below runs the operation only when all
    // are present, so values[i] always matches inputs[i].
    if (input->value) values.push_back(*input->value);
  }
  // An unknown input, such as a uniform without an initializer in "u + 1", yields no value and no
  // error. An input that already failed has had its error reported, so it is not reported again.
  if (result.failed || !known) return result;
  Evaluated evaluated = operation(values);
  if (!evaluated.value) {
    // A failing operation is reported at the operator's location, and the result becomes failed,
    // which suppresses errors further up.
    Error(where, evaluated.error.code, evaluated.error.message);
    result.failed = true;
    return result;
  }
  result.value = std::move(evaluated.value);
  return result;
}

std::optional<long long> Parser::ParseConstantInteger(const char* what) {
  const Location where = Here();
  std::optional<Operand> operand = ParseExpression(ExpressionOptions());
  if (!operand) return std::nullopt;
  // A failure was already reported inside the expression, so nothing more is reported here.
  if (operand->failed) return std::nullopt;
  // Only a value is checked, not readsParameter, so a non-static variable with an initializer is
  // accepted as an integer here.
  const bool scalar = operand->value && IsNumericType(operand->value->type) &&
                      ComponentCount(operand->value->type) == 1;
  if (!scalar) {
    Error(where, ErrorCode::NotConstant, std::string(what) + " must be a literal expression");
    return std::nullopt;
  }
  const double number = operand->value->value.scalars[0].number;
  // Values outside ±1e9 become ±(1e9 + 1), just outside the range. NaN fails both comparisons and
  // is not above 0, so it becomes -1e9 - 1.
  if (!(number >= -1e9 && number <= 1e9)) return static_cast<long long>(number > 0 ? 1e9 + 1 : -1e9 - 1);
  // The conversion truncates toward zero: 3.9 gives 3 and -3.9 gives -3.
  return static_cast<long long>(number);
}

std::string Parser::ParseStringLiterals() {
  // With no string token at the current position, the result is an empty string.
  std::string text;
  while (Peek().kind == TokenKind::String) text += Unquote(Next().text);
  return text;
}

}  // namespace winsim::fx
