// Joining and folding of #include names.
#include "IncludePath.h"

#include <vector>

namespace winsim::fx {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsAbsolute(const std::string& name) {
  // A leading separator or a drive letter with a colon counts as absolute. This makes "C:x"
  // absolute, so it is not joined to the folder.
  if (!name.empty() && IsSeparator(name[0])) return true;
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

}  // namespace

std::string ResolveIncludePath(const std::string& includingFile, const std::string& name) {
  // A single backslash anywhere in the including path makes '\' the separator of the result.
  const char separator = includingFile.find('\\') != std::string::npos ? '\\' : '/';
  std::string joined;
  if (IsAbsolute(name)) {
    joined = name;
  } else {
    const std::size_t slash = includingFile.find_last_of("/\\");
    // The folder keeps its trailing separator. An including path with no separator adds nothing,
    // so the name stands alone.
    if (slash != std::string::npos) joined = includingFile.substr(0, slash + 1);
    joined += name;
  }

  // The root ("/", "C:\", "C:" or nothing) is kept; the rest is folded segment by segment.
  std::size_t rootLength = 0;
  if (joined.size() >= 2 && joined[1] == ':') rootLength = 2;
  // The root is "C:\a" → "C:\", "/a" → "/" and "C:a" → "C:"; a relative path has no root.
  if (rootLength < joined.size() && IsSeparator(joined[rootLength])) ++rootLength;
  std::string root = joined.substr(0, rootLength);
  for (char& c : root) {
    if (IsSeparator(c)) c = separator;
  }
  const bool rooted = !root.empty() && IsSeparator(root.back());

  std::vector<std::string> segments;
  std::string segment;
  // The loop runs to size() inclusive so the last segment is flushed without a trailing separator.
  for (std::size_t i = rootLength; i <= joined.size(); ++i) {
    if (i < joined.size() && !IsSeparator(joined[i])) {
      segment += joined[i];
      continue;
    }
    if (segment == "..") {
      // ".." removes a real segment. Above a rooted start it is dropped, so "/../a" gives "/a".
      // Relative ones accumulate: "../a/../../b" gives "../../b".
      if (!segments.empty() && segments.back() != "..") {
        segments.pop_back();
      } else if (!rooted) {
        segments.push_back(segment);  // above a relative start: keep it
      }
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    segment.clear();
  }

  std::string result = root;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) result += separator;
    result += segments[i];
  }
  return result;
}

}  // namespace winsim::fx
