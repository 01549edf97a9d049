// Modules as the plug-in sees them: the program and loaded libraries with Windows file names,
// exported functions, and the process's module list.
#include <dlfcn.h>

#include <algorithm>
#include <string>

#include "desktop_fixture.h"
#include "winsim/psapi.h"

namespace win32_test {
namespace {

// The shared library winsim lives in, found from one of its functions.
std::string WinsimLibraryPath() {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&GetTickCount), &info);
  return info.dli_fname ? info.dli_fname : "";
}

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

TEST(Modules, TheProgramComesFirstAndHasAWindowsFileName) {
  HMODULE program = GetModuleHandleA(nullptr);
  ASSERT_TRUE(program);
  DWORD needed = 0;
  ASSERT_TRUE(EnumProcessModules(GetCurrentProcess(), nullptr, 0, &needed));
  ASSERT_GE(needed, 2 * sizeof(HMODULE));
  std::vector<HMODULE> modules(needed / sizeof(HMODULE));
  ASSERT_TRUE(EnumProcessModules(GetCurrentProcess(), modules.data(), needed, &needed));
  EXPECT_EQ(modules.front(), program);

  char name[4096];
  DWORD length = GetModuleFileNameA(nullptr, name, sizeof name);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(std::string(name, 3), "C:\\");
  EXPECT_NE(std::string(name).find("test_win32"), std::string::npos);
  const std::string full = name;
  EXPECT_EQ(GetModuleFileNameA(program, name, sizeof name), length);
  // A short buffer gets the truncated name and the buffer size back.
  EXPECT_EQ(GetModuleFileNameA(nullptr, name, 5), 5u);
  EXPECT_EQ(std::string(name), full.substr(0, 4));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

TEST(Modules, LibrariesAreFoundByNameAndGiveTheirFunctions) {
  const std::string path = WinsimLibraryPath();
  ASSERT_FALSE(path.empty());
  HMODULE library = GetModuleHandleA(BaseName(path).c_str());
  ASSERT_TRUE(library);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(library, "GetTickCount")),
            reinterpret_cast<void*>(&GetTickCount));
  EXPECT_EQ(GetProcAddress(library, "NoSuchFunction"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
  // Only the module's own exports: malloc belongs to the C library winsim depends on.
  EXPECT_EQ(GetProcAddress(library, "malloc"), nullptr);
  char name[4096];
  ASSERT_GT(GetModuleFileNameA(library, name, sizeof name), 0u);
  EXPECT_EQ(winsim::ToHostPath(name), path);

  DWORD needed = 0;
  EnumProcessModules(GetCurrentProcess(), nullptr, 0, &needed);
  std::vector<HMODULE> modules(needed / sizeof(HMODULE));
  EnumProcessModules(GetCurrentProcess(), modules.data(), needed, &needed);
  EXPECT_NE(std::find(modules.begin(), modules.end(), library), modules.end());
  EXPECT_EQ(GetModuleHandleA("no-such-module.dll"), nullptr);
}

TEST(Modules, LoadLibraryTakesAWindowsPathAndFreeLibraryGivesItBack) {
  const std::string windowsPath = winsim::ToWindowsPath(WinsimLibraryPath());
  HMODULE loaded = LoadLibraryA(windowsPath.c_str());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded, GetModuleHandleA(BaseName(WinsimLibraryPath()).c_str()));
  EXPECT_TRUE(FreeLibrary(loaded));
  EXPECT_EQ(LoadLibraryA("C:\\no\\such\\library.so"), nullptr);
  EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(uintptr_t(0x1234))));
}

TEST(Modules, AnUnknownHandleHasNoFileNameOrFunctions) {
  HMODULE bogus = reinterpret_cast<HMODULE>(uintptr_t(0x1234));
  char name[64];
  EXPECT_EQ(GetModuleFileNameA(bogus, name, sizeof name), 0u);
  EXPECT_EQ(GetProcAddress(bogus, "GetTickCount"), nullptr);
}

}  // namespace
}  // namespace win32_test
