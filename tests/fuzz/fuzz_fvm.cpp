// libFuzzer entry for the INI reader and the FVM file: the input is the file's bytes. What loads
// must write out and load back to the same content; the plug-in's reporting is replaced by
// checks of the message texts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "assignment/FvmFile.h"
#include "assignment/IniFile.h"
#include "diagnostics/ErrorBox.h"
#include "diagnostics/Language.h"
#include "diagnostics/LogStore.h"
#include "diagnostics/SystemErrorText.h"

namespace {

const char kPath[] = "C:\\fuzz\\input.fvm";

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Loads `bytes` through a memory stream.
bool LoadBytes(IniFile& file, const std::string& bytes) {
  std::FILE* stream = bytes.empty() ? std::tmpfile() : fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  Check(stream != nullptr);
  const bool loaded = file.Load(kPath, stream);
  std::fclose(stream);
  return loaded;
}

// Whether every object of the file is named as Build names it.
bool CanonicalObjects(const FvmFile& fvm) {
  for (const auto& [name, object] : fvm.objects) {
    if (name != MakeObjectName(object.index, object.kind)) return false;
  }
  return true;
}

}  // namespace

// The plug-in's reporting: every message of a load names the file.
void WriteLog(const std::string& text, bool) {
  Check(text.rfind(std::string("Error: failed to load file: ") + kPath, 0) == 0);
}
void ShowErrorBox(const std::string& text) { Check(text.find(kPath) != std::string::npos); }
bool UseJapanese() { return false; }
extern "C" errno_t fopen_s(FILE** file, const char*, const char*) {
  *file = nullptr;
  return 2;
}

// The writer's file calls: the target only loads and builds text, so none of them is reached.
extern "C" {
DWORD WINAPI GetLastError(void) { __builtin_trap(); }
DWORD WINAPI GetCurrentProcessId(void) { __builtin_trap(); }
HANDLE WINAPI CreateFileA(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) { __builtin_trap(); }
BOOL WINAPI CloseHandle(HANDLE) { __builtin_trap(); }
BOOL WINAPI WriteFile(HANDLE, LPCVOID, DWORD, LPDWORD, LPVOID) { __builtin_trap(); }
BOOL WINAPI FlushFileBuffers(HANDLE) { __builtin_trap(); }
BOOL WINAPI MoveFileExA(LPCSTR, LPCSTR, DWORD) { __builtin_trap(); }
BOOL WINAPI DeleteFileA(LPCSTR) { __builtin_trap(); }
}
std::string SystemErrorText(DWORD) { __builtin_trap(); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  IniFile ini;
  if (LoadBytes(ini, bytes)) {
    IniFile again;
    Check(LoadBytes(again, ini.Text()));
    Check(again.Text() == ini.Text());
  }

  FvmFile fvm;
  if (!LoadBytes(fvm, bytes)) return 0;
  Check(fvm.version == "1");
  if (!CanonicalObjects(fvm)) return 0;
  std::vector<FvmObject> objects;
  for (const auto& [name, object] : fvm.SortedObjects()) objects.push_back(object);
  FvmFile built;
  built.Build(objects, fvm.effectSections);
  FvmFile back;
  Check(LoadBytes(back, built.Text()));
  std::vector<FvmObject> backObjects;
  for (const auto& [name, object] : back.SortedObjects()) backObjects.push_back(object);
  FvmFile rebuilt;
  rebuilt.Build(backObjects, back.effectSections);
  Check(rebuilt.Text() == built.Text());
  return 0;
}
