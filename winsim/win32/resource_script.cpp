// The resource-script reader: tokens, then MENU, DIALOG/DIALOGEX and ICON statements in the rc
// language, with its default control styles and NOT in style expressions. Other resource types
// are skipped so that a script can grow without breaking winsim.
#include "resource_script.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "desktop.h"

namespace winsim::detail {

namespace {

enum class TokenKind { Identifier, Number, String, Punct, End };

// The lexer always closes the list with one End token, and the parser uses it as a stop that
// reading never passes.
struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;  // identifiers and punctuation as written; strings decoded (source bytes)
  long long number = 0;
  // The source line the token starts on, used in error messages and by SkipLine to tell one
  // statement's line from the next.
  int line = 0;
};

class Lexer {
 public:
  Lexer(std::string_view text, std::map<std::string, long long>& defines, bool& utf8)
      : text_(text), defines_(defines), utf8_(utf8) {}

  std::vector<Token> Run(std::vector<std::string>& errors) {
    std::vector<Token> tokens;
    // True until the first token of a line, so # starts a directive only as the first non-blank
    // character of a line; anywhere else it is punctuation.
    bool lineStart = true;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
        lineStart = true;
        continue;
      }
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos_;
        continue;
      }
      if (c == '/' && Peek(1) == '/') {
        SkipToLineEnd();
        continue;
      }
      if (c == '/' && Peek(1) == '*') {
        // An unclosed comment runs to the end of the text. Newlines inside are still counted, so
        // later line numbers stay right.
        size_t end = text_.find("*/", pos_ + 2);
        end = end == std::string_view::npos ? text_.size() : end + 2;
        for (size_t i = pos_; i < end; ++i)
          if (text_[i] == '\n') ++line_;
        pos_ = end;
        continue;
      }
      if (c == '#' && lineStart) {
        Directive(errors);
        continue;
      }
      lineStart = false;
      Token token;
      token.line = line_;
      if (c == '"') {
        token.kind = TokenKind::String;
        token.text = ReadString();
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        token.kind = TokenKind::Number;
        token.number = ReadNumber();
      } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        token.kind = TokenKind::Identifier;
        size_t start = pos_;
        // Dots belong to identifiers, so an unquoted file name such as app.ico is a single token,
        // which ICON relies on.
        while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) ||
                                       text_[pos_] == '_' || text_[pos_] == '.'))
          ++pos_;
        token.text = std::string(text_.substr(start, pos_ - start));
      } else {
        // Any other character is a one-character punctuation token; no two-character operators are
        // formed.
        token.kind = TokenKind::Punct;
        token.text = std::string(1, c);
        ++pos_;
      }
      tokens.push_back(token);
    }
    Token end;
    end.line = line_;
    tokens.push_back(end);
    return tokens;
  }

 private:
  char Peek(size_t ahead) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }

  void SkipToLineEnd() {
    while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
  }

  std::string RestOfLine() {
    size_t start = pos_;
    SkipToLineEnd();
    return std::string(text_.substr(start, pos_ - start));
  }

  // #pragma code_page, #define NAME value; #include and the rest are skipped.
  void Directive(std::vector<std::string>& errors) {
    ++pos_;
    std::string line = RestOfLine();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return;
    line = line.substr(start);
    // rfind(x, 0) == 0 tests that the line starts with x. Code page 65001 turns UTF-8 on, and any
    // other number turns it off.
    if (line.rfind("pragma", 0) == 0) {
      size_t open = line.find("code_page");
      if (open != std::string::npos) {
        size_t paren = line.find('(', open);
        if (paren != std::string::npos) utf8_ = std::atoi(line.c_str() + paren + 1) == 65001;
      }
    } else if (line.rfind("define", 0) == 0) {
      size_t nameStart = line.find_first_not_of(" \t", 6);
      if (nameStart == std::string::npos) return;
      size_t nameEnd = line.find_first_of(" \t", nameStart);
      if (nameEnd == std::string::npos) return;  // a flag-only define
      std::string name = line.substr(nameStart, nameEnd - nameStart);
      std::string value = line.substr(nameEnd);
      size_t comment = value.find("//");
      if (comment != std::string::npos) value.resize(comment);
      char* end = nullptr;
      // Leading blanks and opening parentheses are skipped, and base 0 accepts hex and octal:
      // "#define IDC_OK (0x10)" gives 16, and the closing parenthesis is ignored. A value that
      // does not start with a number is reported and left undefined.
      std::string trimmed = value.substr(std::min(value.size(), value.find_first_not_of(" \t(")));
      long long number = std::strtoll(trimmed.c_str(), &end, 0);
      if (end != trimmed.c_str())
        defines_[name] = number;
      else
        errors.push_back("line " + std::to_string(line_) + ": cannot read #define " + name);
    }
  }

  std::string ReadString() {
    ++pos_;  // opening quote
    std::string out;
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == '"') {
        if (Peek(0) == '"') {  // "" is a quote
          out += '"';
          ++pos_;
          continue;
        }
        break;
      }
      // Known escapes are decoded; any other, such as \q, is kept as the backslash and its
      // character. A string with no closing quote runs to the end of the text.
      if (c == '\\' && pos_ < text_.size()) {
        char e = text_[pos_++];
        switch (e) {
          case 'n': out += '\n'; break;
          case 't': out += '\t'; break;
          case 'r': out += '\r'; break;
          case 'a': out += '\a'; break;
          case '0': out += '\0'; break;
          case '\\': out += '\\'; break;
          case '"': out += '"'; break;
          default: out += '\\'; out += e; break;
        }
        continue;
      }
      if (c == '\n') ++line_;
      out += c;
    }
    return out;
  }

  long long ReadNumber() {
    char* end = nullptr;
    // At most 32 characters are copied, so strtoll gets a terminated string. Base 0 reads 0x1F as
    // hex and 017 as octal, and L or U suffixes after the digits are skipped, so 100L is 100.
    std::string copy(text_.substr(pos_, 32));
    long long value = std::strtoll(copy.c_str(), &end, 0);
    pos_ += end - copy.c_str();
    while (pos_ < text_.size() && (text_[pos_] == 'L' || text_[pos_] == 'l' ||
                                   text_[pos_] == 'U' || text_[pos_] == 'u'))
      ++pos_;
    return value;
  }

  std::string_view text_;
  std::map<std::string, long long>& defines_;
  bool& utf8_;
  size_t pos_ = 0;
  int line_ = 1;
};

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Walks the token list once, filling script_ with menus, dialogs and icon file names and appending
// errors. Names resolve through the lexer's defines first, then ResourceSymbolValue.
class Parser {
 public:
  Parser(std::vector<Token> tokens, std::map<std::string, long long>& defines, bool utf8,
         ResourceScript& script)
      : tokens_(std::move(tokens)), defines_(defines), utf8_(utf8), script_(script) {}

  void Run() {
    while (!AtEnd()) {
      size_t before = pos_;
      Statement();
      if (pos_ == before) ++pos_;  // never stall on a token nothing understands
    }
  }

 private:
  const Token& Peek(size_t ahead = 0) const {
    // Any position past the end reads the final End token, so lookahead never leaves the vector
    // and Next never moves past it.
    size_t i = std::min(pos_ + ahead, tokens_.size() - 1);
    return tokens_[i];
  }
  const Token& Next() {
    const Token& t = Peek();
    if (pos_ < tokens_.size() - 1) ++pos_;
    return t;
  }
  bool AtEnd() const { return Peek().kind == TokenKind::End; }
  bool IsPunct(const Token& t, char c) const {
    return t.kind == TokenKind::Punct && t.text.size() == 1 && t.text[0] == c;
  }
  bool IsWord(const Token& t, std::string_view word) const {
    return t.kind == TokenKind::Identifier && EqualsIgnoringCase(t.text, word);
  }
  bool IsBegin(const Token& t) const { return IsWord(t, "BEGIN") || IsPunct(t, '{'); }
  bool IsEndOfBlock(const Token& t) const { return IsWord(t, "END") || IsPunct(t, '}'); }

  void Error(const std::string& message) {
    script_.errors.push_back("line " + std::to_string(Peek().line) + ": " + message);
  }

  bool SkipComma() {
    if (IsPunct(Peek(), ',')) {
      Next();
      return true;
    }
    return false;
  }

  // Token text keeps the source bytes: a UTF-8 script's text is converted to the ANSI code page
  // here, and other scripts' text is kept as is.
  std::string Text(const std::string& source) const {
    return utf8_ ? Utf8ToAnsi(source) : source;
  }

  // Skips to the first BEGIN or '{' and then to its matching close. BEGIN and '{' count as the
  // same opener, and END and '}' as the same closer.
  void SkipBlock() {
    while (!AtEnd() && !IsBegin(Peek())) Next();
    if (AtEnd()) return;
    Next();
    int depth = 1;
    while (!AtEnd() && depth > 0) {
      const Token& t = Next();
      if (IsBegin(t)) ++depth;
      if (IsEndOfBlock(t)) --depth;
    }
  }

  // Skips the rest of one source line, stopping early at a block opener so the caller can skip
  // that block.
  void SkipLine(int line) {
    while (!AtEnd() && Peek().line == line && !IsBegin(Peek())) Next();
  }

  // One term of an expression: a number, a name, NOT/~/- term, or a parenthesised expression.
  long long Term(bool& negated) {
    // negated is set only for a leading NOT; it tells Expression to clear the term's bits instead
    // of setting them.
    negated = false;
    const Token& t = Peek();
    if (IsWord(t, "NOT")) {
      Next();
      bool inner = false;
      long long v = Term(inner);
      negated = true;
      return v;
    }
    if (IsPunct(t, '-')) {
      Next();
      bool inner = false;
      return -Term(inner);
    }
    if (IsPunct(t, '~')) {
      Next();
      bool inner = false;
      return ~Term(inner);
    }
    if (IsPunct(t, '(')) {
      Next();
      long long v = Expression(0);
      if (IsPunct(Peek(), ')')) Next();
      return v;
    }
    if (t.kind == TokenKind::Number) {
      Next();
      return t.number;
    }
    if (t.kind == TokenKind::Identifier) {
      Next();
      long long value = 0;
      // A #define wins over a symbol of the same name; an unknown name is reported and counts as
      // 0.
      auto define = defines_.find(t.text);
      if (define != defines_.end()) return define->second;
      if (ResourceSymbolValue(t.text, value)) return value;
      Error("unknown name " + t.text);
      return 0;
    }
    Error("expected a value");
    return 0;
  }

  // a | b | NOT c + d ... applied left to right on `base` (the default style of a statement).
  long long Expression(long long base) {
    bool negated = false;
    long long v = Term(negated);
    // Example with base WS_CHILD | WS_VISIBLE: "NOT WS_VISIBLE | WS_TABSTOP" first clears
    // WS_VISIBLE from the base, then sets WS_TABSTOP. The +, - and & operators use the term's
    // value and ignore a NOT on it.
    long long acc = negated ? (base & ~v) : (base | v);
    for (;;) {
      const Token& t = Peek();
      if (IsPunct(t, '|')) {
        Next();
        v = Term(negated);
        acc = negated ? (acc & ~v) : (acc | v);
      } else if (IsPunct(t, '+')) {
        Next();
        acc += Term(negated);
      } else if (IsPunct(t, '-')) {
        Next();
        acc -= Term(negated);
      } else if (IsPunct(t, '&')) {
        Next();
        acc &= Term(negated);
      } else {
        return acc;
      }
    }
  }

  // Starts from base 0, so a NOT in a plain number has nothing to clear.
  int Int() { return static_cast<int>(Expression(0)); }

  std::string NameToken() {
    const Token& t = Next();
    // A numeric name becomes "#n" and other names go through ResourceKey, so script name 101 and
    // MAKEINTRESOURCE(101) both key "#101", and names match ignoring case.
    if (t.kind == TokenKind::Number) return "#" + std::to_string(t.number);
    if (t.kind == TokenKind::String) return ResourceKey(t.text);
    return ResourceKey(t.text);
  }

  void Statement() {
    const Token& first = Peek();
    if (IsWord(first, "LANGUAGE")) {
      int line = first.line;
      Next();
      SkipLine(line);
      return;
    }
    if (IsWord(first, "STRINGTABLE")) {
      SkipBlock();
      return;
    }
    if (first.kind != TokenKind::Identifier && first.kind != TokenKind::Number &&
        first.kind != TokenKind::String) {
      Error("unexpected '" + first.text + "'");
      Next();
      return;
    }
    int line = first.line;
    // The name is consumed before the type is checked. When the second token is not an identifier,
    // the error is reported and the next statement starts at that token.
    std::string key = NameToken();
    const Token& type = Peek();
    if (type.kind != TokenKind::Identifier) {
      Error("expected a resource type");
      return;
    }
    std::string typeName = Upper(type.text);
    Next();
    if (typeName == "MENU") {
      Menu(key);
    } else if (typeName == "DIALOG" || typeName == "DIALOGEX") {
      Dialog(key, typeName == "DIALOGEX");
    } else if (typeName == "ICON") {
      const Token& file = Next();
      // The next token's text is stored as the file name, decoded when quoted and taken as written
      // when it is a single identifier.
      script_.icons[key] = file.text;
    } else if (typeName == "VERSIONINFO" || typeName == "MENUEX" || typeName == "ACCELERATORS" ||
               typeName == "TOOLBAR" || typeName == "DLGINIT" || typeName == "DESIGNINFO" ||
               typeName == "TEXTINCLUDE") {
      // Statements up to a block: not needed here.
      SkipBlock();
    } else {
      // Bitmaps, cursors, user data from a file or an inline block: not needed here.
      SkipLine(line);
      // An inline block after the statement's line is skipped too, so its contents are not read as
      // statements.
      if (IsBegin(Peek())) SkipBlock();
    }
  }

  // ---- menus ----
  UINT MenuFlag(const Token& t) {
    // INACTIVE is stored as MF_DISABLED; a word not in this table is not a flag.
    static const std::pair<const char*, UINT> flags[] = {
        {"CHECKED", MF_CHECKED},     {"GRAYED", MF_GRAYED},
        {"INACTIVE", MF_DISABLED},   {"MENUBARBREAK", MF_MENUBARBREAK},
        {"MENUBREAK", MF_MENUBREAK}, {"HELP", MF_HELP}};
    for (auto& [name, value] : flags)
      if (IsWord(t, name)) return value;
    return 0;
  }

  UINT MenuFlags() {
    UINT flags = 0;
    for (;;) {
      // The position is restored when no flag follows, so a comma that belongs to what comes next
      // stays unread.
      size_t save = pos_;
      SkipComma();
      UINT flag = MenuFlag(Peek());
      if (!flag) {
        pos_ = save;
        return flags;
      }
      Next();
      flags |= flag;
    }
  }

  // Reads one BEGIN...END level, keeping items in script order; POPUP recurses for its children.
  // An unknown keyword has already been consumed, so it is reported and dropped, and reading goes
  // on at the next token.
  void MenuItems(std::vector<MenuTemplateItem>& items) {
    if (!IsBegin(Peek())) {
      Error("expected BEGIN");
      return;
    }
    Next();
    while (!AtEnd() && !IsEndOfBlock(Peek())) {
      const Token& keyword = Next();
      MenuTemplateItem item;
      if (IsWord(keyword, "MENUITEM")) {
        if (IsWord(Peek(), "SEPARATOR")) {
          Next();
          item.separator = true;
        } else {
          item.text = Text(Next().text);
          SkipComma();
          // The id is a full expression, so IDM_BASE + 1 works; the flags after it are optional.
          item.id = static_cast<UINT>(Expression(0));
          item.flags = MenuFlags();
        }
      } else if (IsWord(keyword, "POPUP")) {
        item.popup = true;
        item.text = Text(Next().text);
        item.flags = MenuFlags();
        MenuItems(item.children);
      } else {
        Error("unexpected '" + keyword.text + "' in a menu");
        continue;
      }
      items.push_back(std::move(item));
    }
    if (!AtEnd()) Next();  // END
  }

  void Menu(const std::string& key) {
    while (!AtEnd() && !IsBegin(Peek())) Next();  // LANGUAGE, CHARACTERISTICS, VERSION
    // Without a BEGIN, MenuItems reports it and an empty menu is stored under the key.
    MenuTemplate menu;
    MenuItems(menu.items);
    script_.menus[key] = std::move(menu);
  }

  // ---- dialogs ----
  void Dialog(const std::string& key, bool extended) {
    // The header has a fixed order: x, y, cx and cy, then an optional help id after a fourth
    // comma, then optional statements up to BEGIN.
    DialogTemplate dialog;
    dialog.extended = extended;
    dialog.x = Int();
    SkipComma();
    dialog.y = Int();
    SkipComma();
    dialog.cx = Int();
    SkipComma();
    dialog.cy = Int();
    if (SkipComma()) Int();  // help id of DIALOGEX
    bool hasStyle = false;
    while (!AtEnd() && !IsBegin(Peek())) {
      const Token& t = Next();
      std::string word = Upper(t.text);
      if (word == "STYLE") {
        // STYLE replaces the whole style, WS_CAPTION from an earlier CAPTION included; a CAPTION
        // after STYLE adds WS_CAPTION to it.
        dialog.style = static_cast<DWORD>(Expression(0));
        hasStyle = true;
      } else if (word == "EXSTYLE") {
        dialog.exStyle = static_cast<DWORD>(Expression(0));
      } else if (word == "CAPTION") {
        dialog.caption = Text(Next().text);
        dialog.style |= WS_CAPTION;
      } else if (word == "FONT") {
        dialog.fontSize = Int();
        SkipComma();
        dialog.fontName = Text(Next().text);
        while (SkipComma()) Int();  // weight, italic, charset
      } else if (word == "MENU") {
        dialog.menuName = NameToken();
      } else if (word == "CLASS") {
        Next();
      } else if (word == "LANGUAGE") {
        Int();
        SkipComma();
        Int();
      } else if (word == "CHARACTERISTICS" || word == "VERSION") {
        Int();
      } else {
        Error("unexpected '" + t.text + "' in a dialog header");
      }
    }
    // Without STYLE a dialog gets WS_POPUP, WS_BORDER and WS_SYSMENU, plus WS_CAPTION when CAPTION
    // was given. A FONT adds DS_SETFONT in either case.
    if (!hasStyle) dialog.style |= WS_POPUP | WS_BORDER | WS_SYSMENU;
    if (dialog.fontSize) dialog.style |= DS_SETFONT;
    // Reaching the end without a BEGIN stores no dialog under this key.
    if (AtEnd()) {
      Error("dialog without controls");
      return;
    }
    Next();  // BEGIN
    while (!AtEnd() && !IsEndOfBlock(Peek())) {
      size_t before = pos_;
      Control(dialog);
      // Every pass must consume a token, so a stray token cannot stop the loop.
      if (pos_ == before) Next();
    }
    if (!AtEnd()) Next();  // END
    script_.dialogs[key] = std::move(dialog);
  }

  // One row per rc control keyword: its window class, its default style and whether the statement
  // starts with a text.
  struct ControlKind {
    const char* keyword;
    const char* className;
    DWORD style;  // besides WS_CHILD | WS_VISIBLE
    bool hasText;
  };

  const ControlKind* FindControlKind(const Token& t) {
    static const ControlKind kinds[] = {
        {"LTEXT", "STATIC", SS_LEFT | WS_GROUP, true},
        {"CTEXT", "STATIC", SS_CENTER | WS_GROUP, true},
        {"RTEXT", "STATIC", SS_RIGHT | WS_GROUP, true},
        {"ICON", "STATIC", SS_ICON, true},
        {"EDITTEXT", "EDIT", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
        {"PUSHBUTTON", "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, true},
        {"DEFPUSHBUTTON", "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
        {"GROUPBOX", "BUTTON", BS_GROUPBOX, true},
        {"CHECKBOX", "BUTTON", BS_CHECKBOX | WS_TABSTOP, true},
        {"AUTOCHECKBOX", "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, true},
        {"STATE3", "BUTTON", BS_3STATE | WS_TABSTOP, true},
        {"AUTO3STATE", "BUTTON", BS_AUTO3STATE | WS_TABSTOP, true},
        {"RADIOBUTTON", "BUTTON", BS_RADIOBUTTON, true},
        {"AUTORADIOBUTTON", "BUTTON", BS_AUTORADIOBUTTON, true},
        {"LISTBOX", "LISTBOX", 0x1 /*LBS_NOTIFY*/ | WS_BORDER, false},
        {"COMBOBOX", "COMBOBOX", 0x1 /*CBS_SIMPLE*/ | WS_TABSTOP, false},
        {"SCROLLBAR", "SCROLLBAR", 0, false},
    };
    for (const ControlKind& kind : kinds)
      if (IsWord(t, kind.keyword)) return &kind;
    return nullptr;
  }

  // A numeric text becomes "#n", as when an ICON control names its icon by id.
  std::string ControlText() {
    const Token& t = Next();
    if (t.kind == TokenKind::Number) return "#" + std::to_string(t.number);
    return Text(t.text);
  }

  void Rectangle(DialogControlTemplate& control) {
    control.x = Int();
    SkipComma();
    control.y = Int();
    SkipComma();
    control.cx = Int();
    SkipComma();
    control.cy = Int();
  }

  // Reads one of two shapes. CONTROL takes text, id, class, style and rectangle, with its style
  // built on WS_CHILD | WS_VISIBLE. The named kinds take optional text, id and rectangle, then an
  // optional style applied on top of their defaults. Both shapes may end with an extended style
  // and a help id.
  void Control(DialogTemplate& dialog) {
    const Token& keyword = Next();
    DialogControlTemplate control;
    constexpr DWORD kAlways = WS_CHILD | WS_VISIBLE;
    if (IsWord(keyword, "CONTROL")) {
      control.text = ControlText();
      SkipComma();
      control.id = Int();
      SkipComma();
      const Token& cls = Next();
      if (cls.kind == TokenKind::String)
        control.className = cls.text;
      else if (!ResourceClassName(cls.text, control.className))
        Error("unknown control class " + cls.text);
      SkipComma();
      control.style = static_cast<DWORD>(Expression(kAlways));
      SkipComma();
      Rectangle(control);
    } else if (const ControlKind* kind = FindControlKind(keyword)) {
      control.className = kind->className;
      if (kind->hasText) {
        control.text = ControlText();
        SkipComma();
      }
      control.id = Int();
      SkipComma();
      Rectangle(control);
      control.style = kAlways | kind->style;
      // Example: EDITTEXT IDC_NAME, 10, 10, 80, 12, ES_AUTOHSCROLL | NOT WS_BORDER gives WS_CHILD
      // | WS_VISIBLE | ES_LEFT | WS_TABSTOP | ES_AUTOHSCROLL, with WS_BORDER cleared.
      if (SkipComma()) control.style = static_cast<DWORD>(Expression(control.style));
    } else {
      // Only the keyword has been consumed, so the rest of this statement is then read token by
      // token as control keywords.
      Error("unknown control '" + keyword.text + "'");
      return;
    }
    if (SkipComma()) control.exStyle = static_cast<DWORD>(Expression(0));
    if (SkipComma()) Int();  // help id
    dialog.controls.push_back(std::move(control));
  }

  std::vector<Token> tokens_;
  std::map<std::string, long long>& defines_;
  bool utf8_;
  ResourceScript& script_;
  size_t pos_ = 0;
};

}  // namespace

// An integer resource becomes "#" followed by its decimal value, the same key NameToken gives a
// numeric script name.
std::string ResourceKey(LPCSTR name) {
  if (!name) return {};
  if (IS_INTRESOURCE(name))
    return "#" + std::to_string(static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)));
  return ResourceKey(std::string_view(name));
}

std::string ResourceKey(std::string_view name) {
  // A "#n" string is normalised through atoi, so "#0101" and "#101" give the same key; other names
  // are upper-cased.
  if (!name.empty() && name[0] == '#') return "#" + std::to_string(std::atoi(std::string(name.substr(1)).c_str()));
  return Upper(name);
}

ResourceScript ParseResourceScript(std::string_view text) {
  ResourceScript script;
  std::map<std::string, long long> defines;
  bool utf8 = false;  // the ANSI code page until a #pragma code_page says otherwise
  // A UTF-8 byte order mark is dropped and marks the text as UTF-8.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
    utf8 = true;
  }
  Lexer lexer(text, defines, utf8);
  // All tokens are made before parsing starts, so the whole parse uses the defines and the code
  // page in effect at the end of the text.
  std::vector<Token> tokens = lexer.Run(script.errors);
  // The code page pragma comes first in practice; it holds for the whole script.
  Parser parser(std::move(tokens), defines, utf8, script);
  parser.Run();
  return script;
}

}  // namespace winsim::detail
