// The printed form of logs, boxes, frames, traces, events and leaks.
#include "simhost/output.h"

#include <cstdio>
#include <ostream>

#include "simhost/host_platform.h"

namespace simhost {

// Bytes 0x80 and above are copied unchanged, so UTF-8 sequences survive; e.g. a tab becomes a
// backslash and t, byte 0x01 becomes \x01, and 0x7F becomes \x7F.
std::string EscapeText(std::string_view text, bool quote) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '"':
        out += quote ? "\\\"" : "\"";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out;
}

void Output::Poll() {
  // A poll may print log lines itself; it never recurses into another poll.
  if (!beforeItem_ || polling_) return;
  // Items the hook writes while it runs go straight out, ahead of the item that asked for the
  // poll; Log and Trace write without polling.
  polling_ = true;
  beforeItem_();
  polling_ = false;
}

void Output::Item(std::string_view kind, std::string_view text) {
  std::string line;
  line.reserve(kind.size() + 1 + text.size());
  line += kind;
  line += ' ';
  line += text;
  // Written to the stream whether or not lines are kept.
  if (stream_) *stream_ << line << '\n' << std::flush;
  if (keepLines_) lines_.push_back(std::move(line));
}

void Output::Log(std::string_view ansiLine) { Item("log", AnsiToUtf8(ansiLine)); }

void Output::Box(std::string_view owner, std::string_view ansiCaption, uint32_t style,
                 std::string_view ansiText) {
  Poll();
  char styleText[16];
  // The style is in upper-case hex, e.g. 64 gives 0x40; the line reads owner "caption" 0x40 text,
  // and only the caption has its quotes escaped.
  std::snprintf(styleText, sizeof styleText, "0x%X", style);
  std::string text(owner);
  text += " \"" + EscapeText(AnsiToUtf8(ansiCaption), true) + "\" ";
  text += styleText;
  text += ' ';
  text += EscapeText(AnsiToUtf8(ansiText), false);
  Item("box", text);
}

void Output::Frame(const FrameSummary& frame) {
  Poll();
  char text[96];
  // E.g. frame 3 at 0.5 s, drawn once with 12 draws, prints "3 time=0.500 reps=1 draws=12".
  std::snprintf(text, sizeof text, "%d time=%.3f reps=%d draws=%d", frame.number,
                static_cast<double>(frame.time), frame.repetitions, frame.draws);
  Item("frame", text);
}

void Output::Dialog(std::string_view ansiText) {
  Poll();
  Item("dialog", EscapeText(AnsiToUtf8(ansiText), false));
}

void Output::Trace(std::string_view ansiLine) { Item("trace", AnsiToUtf8(ansiLine)); }

void Output::Event(std::string_view utf8Text) {
  Poll();
  Item("event", utf8Text);
}

void Output::Line(std::string_view kind, std::string_view utf8Text) {
  Poll();
  Item(kind, utf8Text);
}

void Output::Leak(std::string_view description) {
  Poll();
  Item("leak", description);
}

std::vector<std::string> Output::LinesOf(std::string_view kind) const {
  std::vector<std::string> found;
  for (const std::string& line : lines_) {
    // The blank after the kind must follow, so kind "log" does not match a line of kind "logx";
    // the size check keeps line[kind.size()] in range. Only kept lines are searched.
    if (line.size() > kind.size() && line.compare(0, kind.size(), kind) == 0 &&
        line[kind.size()] == ' ') {
      found.push_back(line.substr(kind.size() + 1));
    }
  }
  return found;
}

}  // namespace simhost
