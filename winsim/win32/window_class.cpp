// Window classes: the ones a program registers and the built-in ones (edit, button, static and
// the dialog class "#32770"). Names are compared ignoring case.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "desktop.h"
#include "winsim/commctrl.h"

namespace winsim::detail {

namespace {

// Classes are kept in registration order; the built-in ones always come first, since every lookup
// registers them before searching.
std::vector<std::unique_ptr<WindowClass>>& Classes() {
  static std::vector<std::unique_ptr<WindowClass>> classes;
  return classes;
}

// User classes and common-control classes share this counter, so their atoms start at 0xC000,
// above every built-in atom.
ATOM nextAtom = 0xC000;

// The name is tried first, then a "#N" name as a decimal atom: "#128" finds BUTTON (0x0080), while
// "#32770" matches the dialog class by name.
WindowClass* Find(std::string_view name) {
  RegisterBuiltInClasses();
  for (auto& cls : Classes()) {
    if (EqualsIgnoringCase(cls->name, name)) return cls.get();
    if (!name.empty() && name[0] == '#' && std::to_string(cls->atom) == name.substr(1))
      return cls.get();
  }
  return nullptr;
}

// The class is copied. A name equal to any existing one ignoring case, a built-in one included,
// fails.
ATOM Register(const WindowClass& cls) {
  if (cls.name.empty() || !cls.proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (Find(cls.name)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto copy = std::make_unique<WindowClass>(cls);
  copy->atom = nextAtom++;
  ATOM atom = copy->atom;
  Classes().push_back(std::move(copy));
  return atom;
}

// No duplicate check here; callers check with Find first. The pointer lets them mark the class as
// a common control.
WindowClass* AddBuiltIn(const char* name, ATOM atom, WNDPROC proc, int extra, UINT style = 0) {
  auto cls = std::make_unique<WindowClass>();
  cls->name = name;
  cls->atom = atom;
  cls->proc = proc;
  cls->windowExtra = extra;
  cls->style = style;
  cls->builtIn = true;
  Classes().push_back(std::move(cls));
  return Classes().back().get();
}

}  // namespace

// Runs once per process; ForgetUserClasses keeps these four, so they never need adding again.
void RegisterBuiltInClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  AddBuiltIn("BUTTON", 0x0080, ButtonWindowProc, 0);
  AddBuiltIn("EDIT", 0x0081, EditWindowProc, 0);
  AddBuiltIn("STATIC", 0x0082, StaticWindowProc, 0);
  AddBuiltIn("#32770", 0x8002, DialogWindowProc, DLGWINDOWEXTRA);
}

// Each requested common class is added at most once, with an atom from nextAtom.
void RegisterCommonControlClasses(DWORD icc) {
  RegisterBuiltInClasses();
  if ((icc & ICC_LISTVIEW_CLASSES) && !Find(WC_LISTVIEWA))
    AddBuiltIn(WC_LISTVIEWA, nextAtom++, ListViewWindowProc, 0, CS_DBLCLKS)->commonControl = true;
  if ((icc & ICC_TAB_CLASSES) && !Find(WC_TABCONTROLA))
    AddBuiltIn(WC_TABCONTROLA, nextAtom++, TabControlWindowProc, 0, CS_DBLCLKS)->commonControl = true;
}

const WindowClass* FindClass(std::string_view name) { return Find(name); }

const WindowClass* FindClassAtom(ATOM atom) {
  RegisterBuiltInClasses();
  for (auto& cls : Classes())
    if (cls->atom == atom) return cls.get();
  return nullptr;
}

// Removes registered and common-control classes and keeps the four built-in ones; common controls
// return with the next RegisterCommonControlClasses.
void ForgetUserClasses() {
  auto& classes = Classes();
  std::erase_if(classes, [](const std::unique_ptr<WindowClass>& cls) { return !cls->builtIn || cls->commonControl; });
}

}  // namespace winsim::detail

using namespace winsim::detail;

extern "C" ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
  if (!wc || !wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WindowClass cls;
  // An integer-atom name is stored as "#N".
  cls.name = ClassNameArgument(wc->lpszClassName);
  cls.style = wc->style;
  cls.proc = wc->lpfnWndProc;
  cls.windowExtra = wc->cbWndExtra;
  cls.instance = wc->hInstance;
  cls.background = wc->hbrBackground;
  return Register(cls);
}

extern "C" ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  // cbSize must equal sizeof(WNDCLASSEXA).
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WindowClass cls;
  cls.name = ClassNameArgument(wc->lpszClassName);
  cls.style = wc->style;
  cls.proc = wc->lpfnWndProc;
  cls.windowExtra = wc->cbWndExtra;
  cls.instance = wc->hInstance;
  cls.background = wc->hbrBackground;
  return Register(cls);
}

extern "C" BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE) {
  WindowClass* cls = Find(ClassNameArgument(className));
  // Common-control classes are built-in too, so they cannot be removed this way.
  if (!cls || cls->builtIn) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (AnyWindowOfClass(cls)) {
    SetLastError(1412);  // ERROR_CLASS_HAS_WINDOWS
    return FALSE;
  }
  auto& classes = Classes();
  std::erase_if(classes, [cls](const std::unique_ptr<WindowClass>& c) { return c.get() == cls; });
  return TRUE;
}

extern "C" int WINAPI GetClassNameA(HWND window, LPSTR className, int maxCount) {
  Window* w = FindWindowObject(window);
  if (!w || !className || maxCount <= 0) {
    SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const std::string& name = w->windowClass->name;
  // Truncates to maxCount - 1 bytes and returns what was copied: "EDIT" with maxCount 3 gives "ED"
  // and 2.
  size_t n = std::min(name.size(), size_t(maxCount - 1));
  std::memcpy(className, name.data(), n);
  className[n] = '\0';
  return static_cast<int>(n);
}
