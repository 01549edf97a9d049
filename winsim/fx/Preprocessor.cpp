// Boost.Wave driven through our own input policy and hooks: files come from the reader callback,
// hostile input is stopped by counting, and Wave's exceptions become diagnostics.
#include "Preprocessor.h"

// Wave's lexer and grammars are compiled here instead of taken from the Boost library. Tokens
// live in a pool that each binary has its own copy of: tokens the library made were freed into
// our pool, and the library's pool grew by some 80 bytes per token for as long as the process
// ran.
#define BOOST_WAVE_SEPARATE_LEXER_INSTANTIATION 0
#define BOOST_WAVE_SEPARATE_GRAMMAR_INSTANTIATION 0
#include <boost/wave.hpp>
#include <boost/wave/cpplexer/cpp_lex_iterator.hpp>
#include <boost/wave/cpplexer/cpp_lex_token.hpp>
#include <boost/wave/cpplexer/re2clex/cpp_re2c_lexer.hpp>
#include <boost/wave/grammars/cpp_chlit_grammar.hpp>
#include <boost/wave/grammars/cpp_defined_grammar.hpp>
#include <boost/wave/grammars/cpp_expression_grammar.hpp>
#include <boost/wave/grammars/cpp_grammar.hpp>
#include <boost/wave/grammars/cpp_has_include_grammar.hpp>
#include <boost/wave/grammars/cpp_intlit_grammar.hpp>
#include <boost/wave/grammars/cpp_predef_macros_grammar.hpp>

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "IncludePath.h"
#include "SourceText.h"

namespace winsim::fx {
namespace {

namespace wave = boost::wave;
using WaveToken = wave::cpplexer::lex_token<>;
using WaveLexIterator = wave::cpplexer::lex_iterator<WaveToken>;

// Wave makes the main file's name absolute against the working directory, which would turn
// "C:\\x\\a.fx" into nonsense; it gets this already absolute stand-in instead, and every name
// Wave reports goes through FileName() on its way out.
constexpr char kMainFileStandIn[] = "/<effect source>";

std::string FileName(const std::string& waveName, const std::string& mainPath) {
  return waveName == kMainFileStandIn ? mainPath : waveName;
}

// Thrown from a hook to stop Wave when a limit is passed; the session already holds the error.
struct StopPreprocessing : std::exception {};

// What one Preprocess call shares between the input policy, the hooks and the token loop.
struct Session {
  const SourceReader* reader = nullptr;
  std::string mainPath;
  std::map<std::string, std::optional<std::string>> files;  // path -> text, or absent
  std::string pendingIncludeToken;  // "name" or <name> as written, before Wave unescapes it
  std::string lastIncludeName;
  unsigned expandedTokens = 0;
  // Macros being expanded inside one another; Wave recurses once per level.
  unsigned expansionDepth = 0;
  // While a #if or #elif expression is expanded: the parentheses and operators its macros
  // brought in, which Wave's recursive evaluation has to climb through.
  bool inCondition = false;
  unsigned conditionWeight = 0;
  // Lines that hold #define text, per file: tokens placed there came out of a macro.
  mutable std::map<std::string, std::set<unsigned>> definitionLines;
  // Where the macro being expanded was used in the source text.
  std::string invocationFile;
  unsigned invocationLine = 0;
  unsigned invocationColumn = 0;

  bool IsDefinitionLine(const std::string& file, unsigned line) const {
    auto found = definitionLines.find(file);
    return found != definitionLines.end() && found->second.count(line) != 0;
  }

  // The (possibly still empty) set for file; it stays valid as definitions are added.
  const std::set<unsigned>* DefinitionLinesOf(const std::string& file) const {
    return &definitionLines[file];
  }
  std::vector<Diagnostic> errors;
  std::optional<std::string> errorDirectiveText;

  // The text of path, read once through the reader; null when it does not exist.
  const std::string* Load(const std::string& path) {
    auto found = files.find(path);
    if (found == files.end()) {
      std::string text;
      bool ok = false;
      try {
        ok = reader && *reader && (*reader)(path, text);
      } catch (...) {
        ok = false;
      }
      found = files.emplace(path, ok ? std::optional<std::string>(PrepareSource(std::move(text)))
                                     : std::optional<std::string>())
                  .first;
    }
    return found->second ? &*found->second : nullptr;
  }

  void AddError(Location location, ErrorCode code, std::string message) {
    errors.push_back(Diagnostic{std::move(location), code, std::move(message)});
  }
};

// Files other than the main one come from the session's reader instead of the file system.
struct ReaderInputPolicy {
  template <typename IterContextT>
  class inner {
   public:
    template <typename PositionT>
    static void init_iterators(IterContextT& iterContext, PositionT const& position,
                               wave::language_support language) {
      using iterator_type = typename IterContextT::iterator_type;
      Session& session = *iterContext.ctx.get_hooks().session;
      const std::string* text = session.Load(iterContext.filename.c_str());
      if (text == nullptr) {
        BOOST_WAVE_THROW_CTX(iterContext.ctx, wave::preprocess_exception, bad_include_file,
                             iterContext.filename.c_str(), position);
        return;
      }
      iterContext.instring = *text;
      iterContext.first = iterator_type(iterContext.instring.begin(), iterContext.instring.end(),
                                        PositionT(iterContext.filename), language);
      iterContext.last = iterator_type();
    }

   private:
    std::string instring;
  };
};

class Hooks : public wave::context_policies::default_preprocessing_hooks {
 public:
  Session* session = nullptr;

  template <typename ContextT>
  bool found_include_directive(ContextT const&, std::string const& filename, bool) {
    session->pendingIncludeToken = filename;
    return false;
  }

  template <typename ContextT>
  bool locate_include_file(ContextT& ctx, std::string& filePath, bool, char const*,
                           std::string& directory, std::string& nativeName) {
    // The name as written: Wave has turned "\n" in "sub\new.fxh" into a line break by now.
    std::string name = filePath;
    const std::string& token = session->pendingIncludeToken;
    if (token.size() >= 2 && (token[0] == '"' || token[0] == '<')) {
      name = token.substr(1, token.size() - 2);
    }
    session->lastIncludeName = name;
    const std::string resolved =
        ResolveIncludePath(FileName(ctx.get_current_filename(), session->mainPath), name);
    if (session->Load(resolved) == nullptr) return false;
    nativeName = resolved;
    const std::size_t slash = resolved.find_last_of("/\\");
    directory = slash == std::string::npos ? std::string() : resolved.substr(0, slash);
    return true;
  }

  template <typename ContextT, typename TokenT, typename ParametersT, typename DefinitionT>
  void defined_macro(ContextT const&, TokenT const& name, bool, ParametersT const&,
                     DefinitionT const& definition, bool) {
    Note(name.get_position());
    for (const auto& token : definition) Note(token.get_position());
  }

  template <typename ContextT, typename TokenT, typename ContainerT, typename IteratorT>
  bool expanding_function_like_macro(ContextT const& ctx, TokenT const&,
                                     std::vector<TokenT> const&, ContainerT const&,
                                     TokenT const& call, std::vector<ContainerT> const&,
                                     IteratorT const&, IteratorT const&) {
    NoteInvocation(call.get_position());
    EnterExpansion(ctx);
    return false;
  }

  template <typename ContextT, typename TokenT, typename ContainerT>
  bool expanding_object_like_macro(ContextT const& ctx, TokenT const&, ContainerT const&,
                                   TokenT const& call) {
    NoteInvocation(call.get_position());
    EnterExpansion(ctx);
    return false;
  }

  template <typename ContextT, typename ContainerT>
  void expanded_macro(ContextT const& ctx, ContainerT const& result) {
    session->expandedTokens += static_cast<unsigned>(result.size());
    if (session->expandedTokens > PreprocessorLimits::kMaxExpandedTokens) {
      StopWith(ctx, ErrorCode::MacroExpansionLimit,
               "macro expansion produces more than " +
                   std::to_string(PreprocessorLimits::kMaxExpandedTokens) + " tokens");
    }
  }

  template <typename ContextT, typename TokenT>
  bool found_directive(ContextT const&, TokenT const& directive) {
    const wave::token_id id = wave::token_id(directive);
    session->inCondition = id == wave::T_PP_IF || id == wave::T_PP_ELIF;
    session->conditionWeight = 0;
    return false;
  }

  template <typename ContextT, typename TokenT, typename ContainerT>
  bool evaluated_conditional_expression(ContextT const&, TokenT const&, ContainerT const&,
                                        bool) {
    session->inCondition = false;
    return false;
  }

  template <typename ContextT, typename ContainerT>
  void rescanned_macro(ContextT const& ctx, ContainerT const& result) {
    // Macros can pile up nesting in a #if expression that the scan of the source cannot see.
    // Nested expansions are counted again inside their outer one, which only errs on the safe
    // side.
    if (session->expansionDepth > 0) --session->expansionDepth;
    if (!session->inCondition) return;
    for (const auto& token : result) {
      const wave::token_id id = wave::token_id(token);
      if (id == wave::T_LEFTPAREN || id == wave::T_NOT || id == wave::T_COMPL ||
          id == wave::T_MINUS || id == wave::T_PLUS || id == wave::T_QUESTION_MARK) {
        ++session->conditionWeight;
      }
    }
    if (session->conditionWeight > PreprocessorLimits::kMaxConditionWeight) {
      StopWith(ctx, ErrorCode::NestingTooDeep, "#if expression nests too deeply");
    }
  }

  template <typename ContextT, typename ContainerT>
  bool found_error_directive(ContextT const&, ContainerT const& message) {
    std::string text;
    for (const auto& token : message) text += token.get_value().c_str();
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    session->errorDirectiveText =
        first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    return false;
  }

 private:
  template <typename ContextT>
  void EnterExpansion(ContextT const& ctx) {
    if (++session->expansionDepth > PreprocessorLimits::kMaxExpansionDepth) {
      StopWith(ctx, ErrorCode::MacroExpansionLimit,
               "macros expand inside each other more than " +
                   std::to_string(PreprocessorLimits::kMaxExpansionDepth) + " levels deep");
    }
  }

  template <typename PositionT>
  void Note(const PositionT& position) {
    session->definitionLines[position.get_file().c_str()].insert(
        static_cast<unsigned>(position.get_line()));
  }

  // A macro used inside another macro's text keeps the outer use as the place.
  template <typename PositionT>
  void NoteInvocation(const PositionT& position) {
    const std::string file = position.get_file().c_str();
    const unsigned line = static_cast<unsigned>(position.get_line());
    if (session->IsDefinitionLine(file, line)) return;
    session->invocationFile = file;
    session->invocationLine = line;
    session->invocationColumn = static_cast<unsigned>(position.get_column());
  }

  template <typename ContextT>
  [[noreturn]] void StopWith(ContextT const& ctx, ErrorCode code, std::string message) {
    Location where;
    if (session->invocationLine != 0) {
      where = Location{FileName(session->invocationFile, session->mainPath),
                       static_cast<int>(session->invocationLine),
                       static_cast<int>(session->invocationColumn)};
    } else {
      const auto& position = ctx.get_main_pos();
      where = Location{FileName(position.get_file().c_str(), session->mainPath),
                       static_cast<int>(position.get_line()),
                       static_cast<int>(position.get_column())};
    }
    session->AddError(std::move(where), code, std::move(message));
    throw StopPreprocessing();
  }
};

using WaveContext = wave::context<std::string::const_iterator, WaveLexIterator,
                                  ReaderInputPolicy, Hooks>;

template <typename ExceptionT>
Location LocationOf(const ExceptionT& e, const std::string& mainPath) {
  return Location{FileName(e.file_name() ? e.file_name() : "", mainPath),
                  static_cast<int>(e.line_no()), static_cast<int>(e.column_no())};
}

// The lexer's words, shortened to what a user needs.
std::string LexerMessage(const wave::cpplexer::lexing_exception& e) {
  std::string text = e.description();
  if (text.find("Unterminated") != std::string::npos) return "syntax error: unterminated comment";
  const std::size_t quote = text.find('\'');
  if (text.find("invalid character") != std::string::npos && quote != std::string::npos) {
    const std::size_t close = text.find('\'', quote + 1);
    return "syntax error: invalid character " + text.substr(quote, close - quote + 1);
  }
  for (const char* prefix : {"error: ", "warning: ", "generic lexer error: "}) {
    if (text.rfind(prefix, 0) == 0) text.erase(0, std::char_traits<char>::length(prefix));
  }
  return "syntax error: " + text;
}

// Turns one Wave token into ours, or drops it (white space, newlines, end markers).
class TokenCollector {
 public:
  TokenCollector(TokenList& list, const Session& session)
      : list_(list), session_(session) {}

  void Add(const WaveToken& token) {
    const wave::token_id id = wave::token_id(token);
    auto is = [id](wave::token_category c) { return IS_CATEGORY(id, c); };
    if (is(wave::WhiteSpaceTokenType) || is(wave::EOLTokenType) || is(wave::EOFTokenType) ||
        id == wave::T_PLACEMARKER) {
      if (is(wave::EOLTokenType)) EndPragma();
      return;
    }
    if (id == wave::T_PP_PRAGMA) {
      inPragma_ = true;
      pragmaWords_.clear();
      pragmaToken_ = Convert(token, TokenKind::PackMatrix);
      return;
    }
    if (inPragma_) {
      pragmaWords_.push_back(token.get_value().c_str());
      return;
    }
    TokenKind kind = TokenKind::Punctuator;
    if (is(wave::IdentifierTokenType) || is(wave::KeywordTokenType) ||
        is(wave::BoolLiteralTokenType) ||
        (id & wave::AltExtTokenType) == wave::AltExtTokenType) {
      kind = TokenKind::Identifier;
    } else if (is(wave::IntegerLiteralTokenType)) {
      kind = TokenKind::Integer;
    } else if (is(wave::FloatingLiteralTokenType)) {
      kind = TokenKind::Float;
    } else if (is(wave::StringLiteralTokenType)) {
      kind = TokenKind::String;
      Token string = Convert(token, kind);
      for (char& c : string.text) {
        if (c == kKeptBackslash) c = '\\';
      }
      list_.tokens.push_back(std::move(string));
      return;
    } else if (id == wave::T_PP_NUMBER) {
      const std::string text = token.get_value().c_str();
      const bool hex = text.size() > 1 && (text[1] == 'x' || text[1] == 'X');
      kind = !hex && text.find_first_of(".eE") != std::string::npos ? TokenKind::Float
                                                                    : TokenKind::Integer;
    }
    // A half literal such as 0.5h reaches us as "0.5" and "h".
    if (kind == TokenKind::Identifier && (token.get_value() == "h" || token.get_value() == "H") &&
        !list_.tokens.empty() && list_.tokens.back().kind == TokenKind::Float) {
      Token suffix = Convert(token, kind);
      Token& number = list_.tokens.back();
      if (suffix.file == number.file && suffix.line == number.line &&
          suffix.column == number.column + number.text.size()) {
        number.text += suffix.text;
        return;
      }
    }
    list_.tokens.push_back(Convert(token, kind));
  }

  void Finish() {
    // __FILE__ in the main file names the stand-in Wave was given; show the caller's path.
    const std::string quotedStandIn = std::string("\"") + kMainFileStandIn + "\"";
    for (Token& token : list_.tokens) {
      if (token.text == quotedStandIn) token.text = QuotedMainPath();
    }
    EndPragma();
    Token end;
    end.kind = TokenKind::End;
    if (!list_.tokens.empty()) {
      end.file = list_.tokens.back().file;
      end.line = list_.tokens.back().line;
      end.column = list_.tokens.back().column +
                   static_cast<std::uint32_t>(list_.tokens.back().text.size());
    } else {
      if (list_.files.empty()) list_.files.push_back(session_.mainPath);
      end.line = 1;
      end.column = 1;
    }
    list_.tokens.push_back(end);
  }

 private:
  // Only pack_matrix matters to the parser; other pragmas are passed over.
  void EndPragma() {
    if (!inPragma_) return;
    inPragma_ = false;
    std::string words;
    for (const std::string& word : pragmaWords_) words += word;
    if (words == "pack_matrix(row_major)" || words == "pack_matrix(column_major)") {
      pragmaToken_.text = words.substr(12, words.size() - 13);
      list_.tokens.push_back(pragmaToken_);
    }
  }

  Token Convert(const WaveToken& token, TokenKind kind) {
    Token result;
    result.kind = kind;
    result.text = token.get_value().c_str();
    const auto& position = token.get_position();
    if (position.get_file() != lastWaveFile_) {
      // Looked up once per change of file, not per token.
      lastWaveFile_ = position.get_file();
      const std::string file = lastWaveFile_.c_str();
      lastIndex_ = IndexOf(file);
      lastDefinitionLines_ = session_.DefinitionLinesOf(file);
    }
    result.file = lastIndex_;
    result.line = static_cast<std::uint32_t>(position.get_line());
    result.column = static_cast<std::uint32_t>(position.get_column());
    // Text from a macro is placed where the macro was used, as the compiler reports it.
    if (lastDefinitionLines_ != nullptr && lastDefinitionLines_->count(result.line) != 0) {
      result.file = IndexOf(session_.invocationFile);
      result.line = session_.invocationLine;
      result.column = session_.invocationColumn;
    }
    return result;
  }

  // The main file's path as a string literal, escaped as __FILE__ escapes other names.
  std::string QuotedMainPath() const {
    std::string quoted = "\"";
    for (char c : session_.mainPath) {
      if (c == '\\' || c == '"') quoted += '\\';
      quoted += c;
    }
    return quoted + "\"";
  }

  std::uint32_t IndexOf(const std::string& waveName) {
    const std::string name = FileName(waveName, session_.mainPath);
    auto found = fileIndex_.find(name);
    if (found == fileIndex_.end()) {
      found = fileIndex_.emplace(name, static_cast<std::uint32_t>(list_.files.size())).first;
      list_.files.push_back(name);
    }
    return found->second;
  }

  TokenList& list_;
  const Session& session_;
  std::map<std::string, std::uint32_t> fileIndex_;
  WaveToken::string_type lastWaveFile_;
  std::uint32_t lastIndex_ = 0;
  const std::set<unsigned>* lastDefinitionLines_ = nullptr;
  bool inPragma_ = false;
  std::vector<std::string> pragmaWords_;
  Token pragmaToken_;
};

void ReportWaveError(Session& session, const wave::preprocess_exception& e) {
  const Location location = LocationOf(e, session.mainPath);
  using Code = wave::preprocess_exception::error_code;
  switch (e.get_errorcode()) {
    case Code::error_directive:
      session.AddError(location, ErrorCode::ErrorDirective,
                       "#error " + session.errorDirectiveText.value_or(std::string()));
      session.errorDirectiveText.reset();
      return;
    case Code::bad_include_file:
      session.AddError(location, ErrorCode::IncludeNotFound,
                       "cannot open include file '" + session.lastIncludeName + "'");
      return;
    case Code::include_nesting_too_deep:
      session.AddError(location, ErrorCode::IncludeTooDeep,
                       "#include nested more than " +
                           std::to_string(PreprocessorLimits::kMaxIncludeDepth) +
                           " levels deep (recursive #include?)");
      return;
    default: {
      std::string text = e.description();
      for (const char* prefix : {"error: ", "warning: ", "fatal error: "}) {
        if (text.rfind(prefix, 0) == 0) text.erase(0, std::char_traits<char>::length(prefix));
      }
      session.AddError(location, ErrorCode::PreprocessorError, text);
      return;
    }
  }
}

}  // namespace

PreprocessResult Preprocess(const std::string& path, const std::string& text,
                            const SourceReader& reader,
                            const std::vector<MacroDefinition>& macros) {
  PreprocessResult result;
  Session session;
  session.reader = &reader;
  session.mainPath = path;

  // Nesting that would make Wave recurse without bound is refused before Wave sees it; included
  // files are checked as they are read.
  auto nestingError = [](const ExcessiveNesting& nesting) {
    return Diagnostic{nesting.where, ErrorCode::NestingTooDeep,
                      nesting.inCondition
                          ? std::string("#if expression nests too deeply")
                          : "nesting deeper than " +
                                std::to_string(PreprocessorLimits::kMaxParenthesisDepth) +
                                " levels"};
  };
  constexpr unsigned kDepth = PreprocessorLimits::kMaxParenthesisDepth;
  constexpr unsigned kOperators = PreprocessorLimits::kMaxConditionWeight;
  if (auto nesting = FindExcessiveNesting(path, text, kDepth, kOperators)) {
    result.errors.push_back(nestingError(*nesting));
    return result;
  }
  SourceReader checkedReader = [&](const std::string& file, std::string& contents) {
    if (!reader || !reader(file, contents)) return false;
    if (auto nesting = FindExcessiveNesting(file, contents, kDepth, kOperators)) {
      session.errors.push_back(nestingError(*nesting));
      throw StopPreprocessing();
    }
    return true;
  };
  session.reader = &checkedReader;

  TokenCollector collector(result.tokens, session);
  try {
    Hooks hooks;
    hooks.session = &session;
    const std::string source = PrepareSource(text);
    WaveContext context(source.begin(), source.end(), kMainFileStandIn, hooks);
    context.set_language(wave::language_support(
        wave::support_c99 | wave::support_option_no_newline_at_end_of_file |
        wave::support_option_emit_pragma_directives | wave::support_option_single_line));
    context.set_max_include_nesting_depth(PreprocessorLimits::kMaxIncludeDepth);
    for (const MacroDefinition& macro : macros) {
      std::string definition = macro.name;
      if (!macro.definition.empty()) definition += "=" + macro.definition;
      try {
        context.add_macro_definition(definition);
      } catch (const wave::cpp_exception& e) {
        session.AddError(Location{path, 1, 1}, ErrorCode::PreprocessorError,
                         std::string(e.description()) + " (macro '" + macro.name + "')");
      }
    }

    auto it = context.begin();
    const auto end = context.end();
    bool finished = false;
    while (!finished) {
      try {
        for (; it != end; ++it) {
          // A token comes out only when every expansion that made it has finished; this also
          // forgets levels left open by an expansion that failed.
          session.expansionDepth = 0;
          collector.Add(*it);
          if (result.tokens.tokens.size() > PreprocessorLimits::kMaxOutputTokens) {
            session.AddError(result.tokens.LocationOf(result.tokens.tokens.back()),
                             ErrorCode::MacroExpansionLimit,
                             "more than " + std::to_string(PreprocessorLimits::kMaxOutputTokens) +
                                 " tokens after preprocessing");
            throw StopPreprocessing();
          }
        }
        finished = true;
      } catch (const wave::preprocess_exception& e) {
        // Wave calls some real mistakes warnings (too few macro arguments) and stops after
        // them all the same; only a macro redefined is passed over, as the compiler does.
        const auto code = e.get_errorcode();
        if (e.get_severity() != wave::util::severity_remark &&
            code != wave::preprocess_exception::macro_redefinition) {
          ReportWaveError(session, e);
        }
        if (!e.is_recoverable() || session.errors.size() >= PreprocessorLimits::kMaxErrors) break;
      } catch (const wave::cpplexer::lexing_exception& e) {
        // Even the lexer's warnings (an unterminated comment) leave it reading garbage.
        Location where = LocationOf(e, path);
        const std::string message = LexerMessage(e);
        if (message == "syntax error: unterminated comment") {
          const std::string* source = where.file == path ? &text : session.Load(where.file);
          if (source != nullptr) {
            if (auto start = FindUnterminatedComment(where.file, *source)) where = *start;
          }
        }
        session.AddError(std::move(where), ErrorCode::SyntaxError, message);
        break;
      }
    }
  } catch (const StopPreprocessing&) {
    // The session holds the reason.
  } catch (const wave::preprocess_exception& e) {
    ReportWaveError(session, e);
  } catch (const wave::cpp_exception& e) {
    session.AddError(LocationOf(e, path), ErrorCode::PreprocessorError, e.description());
  } catch (const wave::cpplexer::lexing_exception& e) {
    session.AddError(LocationOf(e, path), ErrorCode::SyntaxError, LexerMessage(e));
  } catch (const wave::cpplexer::cpplexer_exception& e) {
    session.AddError(LocationOf(e, path), ErrorCode::SyntaxError,
                     std::string("syntax error: ") + e.description());
  } catch (const std::exception& e) {
    session.AddError(Location{path, 1, 1}, ErrorCode::PreprocessorError, e.what());
  } catch (...) {
    session.AddError(Location{path, 1, 1}, ErrorCode::PreprocessorError,
                     "unexpected preprocessor failure");
  }
  collector.Finish();
  result.errors = std::move(session.errors);
  return result;
}

}  // namespace winsim::fx
