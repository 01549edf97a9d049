// Opening #include files for D3DX: resolve, read through the Win32 file API and note the write
// time of the same open handle, so the recorded time belongs to the text the compile saw.
#include "effect/EffectIncludeHandler.h"

#include "effect/ResourcePath.h"

namespace {

// The text and last-write time of `path`; false when it cannot be opened or read whole.
bool ReadWholeFile(const std::string& path, std::vector<char>& text, uint64_t& writeTime) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = false;
  FILETIME written{};
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  if (size != INVALID_FILE_SIZE && high == 0 && GetFileTime(file, nullptr, nullptr, &written)) {
    writeTime = (static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    text.resize(size);
    DWORD total = 0;
    ok = true;
    while (ok && total < size) {
      DWORD read = 0;
      ok = ReadFile(file, text.data() + total, size - total, &read, nullptr) && read != 0;
      total += read;
    }
  }
  CloseHandle(file);
  return ok;
}

// Where `name` is when looked for beside `including`; "" when that folder cannot be used. A bare
// file name's folder is the current one.
std::string Beside(const std::string& including, const std::string& name) {
  std::string full;
  if (FullPathBesideEffect(including, name, full)) return full;
  return including.find_first_of("\\/:") == std::string::npos ? name : std::string();
}

}  // namespace

EffectIncludeHandler::EffectIncludeHandler(std::string effectPath, uint32_t now)
    : effectPath_(std::move(effectPath)), now_(now) {}

const std::string& EffectIncludeHandler::IncludingPath(LPCVOID parentData) const {
  auto it = parentData ? open_.find(parentData) : open_.end();
  return it == open_.end() ? effectPath_ : it->second.path;
}

HRESULT STDMETHODCALLTYPE EffectIncludeHandler::Open(D3DXINCLUDE_TYPE, LPCSTR name, LPCVOID parentData, LPCVOID* data, UINT* bytes) {
  if (!name || !data || !bytes) return E_INVALIDARG;
  *data = nullptr;
  *bytes = 0;
  std::string candidates[2] = {Beside(IncludingPath(parentData), name), Beside(effectPath_, name)};
  if (candidates[1] == candidates[0]) candidates[1].clear();

  for (const std::string& path : candidates) {
    if (path.empty()) continue;
    OpenFile file{path, {}};
    uint64_t writeTime = 0;
    if (!ReadWholeFile(path, file.text, writeTime)) continue;
    Record(path, writeTime);
    *bytes = static_cast<UINT>(file.text.size());
    // An empty file still needs a pointer of its own to be told apart at Close.
    if (file.text.empty()) file.text.push_back('\0');
    const char* pointer = file.text.data();
    open_.emplace(pointer, std::move(file));
    *data = pointer;
    return S_OK;
  }
  return E_FAIL;
}

HRESULT STDMETHODCALLTYPE EffectIncludeHandler::Close(LPCVOID data) {
  open_.erase(data);
  return S_OK;
}

void EffectIncludeHandler::Record(const std::string& path, uint64_t writeTime) {
  auto watched = WatchFile(path);
  NoteWriteTime(*watched, writeTime, now_);
  for (IncludedFile& known : opened_) {
    if (known.file == watched) {
      known.writeTime = writeTime;  // opened again: the latest text is what the compile saw last
      return;
    }
  }
  opened_.push_back({std::move(watched), writeTime});
}
