// The control surface: what tests and simhost use to drive and observe winsim (the clock, the
// answers of modal boxes, injected faults, the device trace and the live-object report).
// Nothing in the plug-in includes this file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "windef.h"

struct IDirect3DDevice9;
struct IDirect3DSurface9;
struct ID3DXEffect;

namespace winsim {

// ---- clock: GetTickCount and timeGetTime return this value (milliseconds) -------------------
void SetClock(uint32_t milliseconds);
void AdvanceClock(uint32_t milliseconds);
uint32_t Clock();

// ---- text: the ANSI code page is 932 -------------------------------------------------------
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);

// ---- paths: C:\ is the Linux root; names are looked up ignoring case -------------------------
// Windows paths are ANSI text, host paths UTF-8. Relative paths stay relative; drives other than
// C: have no host path (empty result).
std::string ToHostPath(std::string_view windowsPath);   // C:\a\b.fx -> /a/b.fx (case resolved)
std::string ToWindowsPath(std::string_view hostPath);   // /a/b.fx -> C:\a\b.fx

// ---- message boxes ---------------------------------------------------------------------------
struct MessageBoxRecord {
  HWND owner = nullptr;
  std::string caption;   // ANSI
  std::string text;      // ANSI
  UINT style = 0;
  bool indirect = false;  // MessageBoxIndirectA
  HINSTANCE instance = nullptr;
  uintptr_t icon = 0;     // resource id of MB_USERICON boxes
  DWORD language = 0;
};
// Called for every box as it is shown; returns the button the "user" pressed. Without a handler
// the box answers with its default button (IDOK for MB_OK boxes).
void SetMessageBoxHandler(std::function<int(const MessageBoxRecord&)> handler);
const std::vector<MessageBoxRecord>& MessageBoxes();
void ClearMessageBoxes();

// ---- windows and input -----------------------------------------------------------------------
// Runs the calling thread's queue until it is empty, as a host's message loop does: each message
// passes the WH_GETMESSAGE hooks, is translated (WM_KEYDOWN -> WM_CHAR) and dispatched.
void PumpMessages();
// Posts WM_KEYDOWN and WM_KEYUP for `virtualKey` to the window that has the keyboard focus, then
// pumps. Returns whether the WM_KEYDOWN reached that window's procedure (false when a hook or a
// dialog's keyboard handling kept it away).
bool PressKey(UINT virtualKey);
// Holds a key down or lets it go (GetKeyState), e.g. VK_SHIFT around PressKey(VK_TAB).
void SetKeyDown(UINT virtualKey, bool down);
HWND FocusWindow();
// Destroys every window, hook and menu and clears recorded boxes: a fresh desktop for a test.
// Windows go without messages, so nothing of a finished test is called back.
void ResetDesktop();
size_t LiveWindowCount();
size_t LiveMenuCount();
// Message hooks set (SetWindowsHookExA) and not yet removed.
size_t LiveHookCount();
// How often DrawMenuBar was called for `window`.
int MenuBarRedrawCount(HWND window);
// Modules: a handle's resources come from the resource script it names. A module built as a
// shared library names its script in the symbol winsim_module_resource_script; tests that link
// the plug-in's code directly register one by hand.
void RegisterModuleResources(HINSTANCE module, std::string resourceScriptPath);

// ---- mouse -------------------------------------------------------------------------------------
// The user clicks the point `client` (client coordinates of `window`): the deepest visible,
// enabled window under it that does not answer WM_NCHITTEST with HTTRANSPARENT receives the
// button's messages in its own client coordinates, with MK_CONTROL / MK_SHIFT in wParam and the
// keys held (GetKeyState) while they are handled; a double click is down, up, double click, up
// (the double click only for classes with CS_DBLCLKS). The cursor moves there; the queue is
// pumped. Returns the window that received the click (null when the point is outside `window`).
enum class MouseButton { Left, Right, Middle };
struct ClickOptions {
  MouseButton button = MouseButton::Left;
  bool control = false;
  bool shift = false;
  bool doubleClick = false;
};
HWND Click(HWND window, POINT client, ClickOptions options = {});

// ---- menus --------------------------------------------------------------------------------------
// A menu's modal loop as the user sees it: the popup of TrackPopupMenu or the menu bar opened by
// ChooseMenuCommand.
struct MenuLoopRecord {
  HWND owner = nullptr;
  HMENU menu = nullptr;       // the popup shown
  bool popup = true;          // TrackPopupMenu (false: the menu bar)
  UINT flags = 0;             // TPM_* of TrackPopupMenu
  POINT at{};                 // screen position of TrackPopupMenu
};
// Plays the user while a popup is open: returns the command chosen (0: the menu is dismissed).
// Keys pressed meanwhile (PressKey) belong to the menu: they pass the message hooks but reach
// no window. Without a handler popups are dismissed.
void SetMenuHandler(std::function<UINT(const MenuLoopRecord&)> handler);
const std::vector<MenuLoopRecord>& MenuLoops();
// The user opens the popup of `window`'s menu bar that holds `command` and clicks it: the
// window gets WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP, and WM_COMMAND
// when the item is enabled after WM_INITMENUPOPUP. Pumps the queue. False when the menu bar has
// no such item or the item is grayed or disabled.
bool ChooseMenuCommand(HWND window, UINT command);
// True inside a menu's modal loop.
bool InMenuLoop();

// ---- file dialogs --------------------------------------------------------------------------------
struct FileDialogRecord {
  bool save = false;  // GetSaveFileNameA
  HWND owner = nullptr;
  std::vector<std::pair<std::string, std::string>> filter;  // (description, pattern)
  std::string initialFolder;
  std::string presetFile;  // what lpstrFile held
  DWORD flags = 0;
  std::string defaultExtension;
  std::string title;
  std::vector<std::string> refused;  // answers the dialog did not accept, with the reason
  std::string result;                // the path given back; empty when cancelled
};
// Plays the user of a file dialog: a path typed into it (relative ones are relative to the
// folder shown) or nothing to cancel. A dialog that refuses an answer (a file that must exist,
// a folder that must exist, an existing file the user does not want to replace) asks again;
// `record.refused` lists what it refused. Without a handler dialogs are cancelled.
struct FileDialogAnswer {
  std::optional<std::string> path;  // nothing: Cancel
  bool replaceExisting = true;      // the answer to OFN_OVERWRITEPROMPT's question
};
void SetFileDialogHandler(std::function<FileDialogAnswer(const FileDialogRecord&)> handler);
const std::vector<FileDialogRecord>& FileDialogs();
void ClearFileDialogs();

// ---- drag and drop -------------------------------------------------------------------------------
// The user drops files (Windows paths) on the point `client` of `window`: the window there, or
// its nearest ancestor that accepts files (DragAcceptFiles), gets WM_DROPFILES with a new drop
// handle; the queue is pumped. Returns the window that received it, or null when none accepts.
HWND DropFiles(HWND window, const std::vector<std::string>& paths, POINT client = {});
// Drop handles given out and not yet given back with DragFinish.
size_t LiveDropHandles();

// ---- list views ----------------------------------------------------------------------------------
// The colours custom draw chose for a cell the last time the list view painted it (CLR_DEFAULT
// resolved to the window colours); painted is false for a cell not painted since it was filled.
struct CellColors {
  bool painted = false;
  COLORREF text = 0;
  COLORREF background = 0;
};
CellColors ListViewCellColors(HWND listView, int item, int subItem);

// ---- painting and GDI objects ----------------------------------------------------------------
// What a control's parent answered the last time the control was painted (WM_CTLCOLORSTATIC for
// statics, group boxes and read-only or disabled edits; WM_CTLCOLOREDIT, WM_CTLCOLORBTN else):
// the device context's state after the answer and the brush returned.
struct CtlColorRecord {
  UINT message = 0;  // 0 while the control has not been painted
  int backgroundMode = 0;  // OPAQUE or TRANSPARENT
  COLORREF textColor = 0;
  COLORREF backgroundColor = 0;
  HBRUSH brush = nullptr;
};
CtlColorRecord LastCtlColor(HWND control);
struct GdiObjectInfo {
  bool alive = false;
  bool stock = false;
  std::string kind;  // "brush", "pen", "font", "palette"
  COLORREF color = 0;  // brushes and pens
};
GdiObjectInfo DescribeGdiObject(HGDIOBJ object);
size_t LiveGdiObjectCount();  // created and not yet deleted; stock objects do not count

// ---- GDI+ ------------------------------------------------------------------------------------
// Tokens handed out by GdiplusStartup and not yet given back to GdiplusShutdown.
int LiveGdiplusTokens();
// Images, graphics and brushes created and not yet disposed or deleted.
int LiveGdiplusObjects();

// ---- Direct3D device -------------------------------------------------------------------------
struct DeviceConfig {
  int deviceType = 1;  // D3DDEVTYPE: 1 HAL, 2 REF, 3 SW
  std::string adapterDescription = "winsim Software Adapter";
  uint64_t driverVersion = 0x0001000200030004ull;  // shown as 1.2.3.4
  uint32_t vertexShaderVersion = 0xFFFE0300;        // D3DVS_VERSION(3,0)
  uint32_t pixelShaderVersion = 0xFFFF0300;         // D3DPS_VERSION(3,0)
  uint32_t maxSimultaneousRenderTargets = 4;
  uint32_t backBufferWidth = 640;   // used when the presentation parameters give 0
  uint32_t backBufferHeight = 480;
  uint32_t maxTextureWidth = 4096;
  uint32_t maxTextureHeight = 4096;
  uint32_t maxVolumeExtent = 512;
  uint32_t maxMultiSampleType = 8;  // highest D3DMULTISAMPLE_TYPE accepted
  uint32_t vendorId = 0x1414;
  uint32_t deviceId = 0x0001;
  uint32_t displayWidth = 1920;     // the adapter's display mode
  uint32_t displayHeight = 1080;
  // D3DPTEXTURECAPS_* bits the device reports on top of its own (POW2, SQUAREONLY, ...) and bits
  // it leaves out (MIPMAP, CUBEMAP, ...): how tests play older or restricted hardware.
  uint32_t textureCapsAdded = 0;
  uint32_t textureCapsRemoved = 0;
  // D3DFORMAT values the adapter supports for no resource at all.
  std::vector<uint32_t> unsupportedFormats;
};
// Applies to adapters and devices created afterwards.
void SetDeviceConfig(const DeviceConfig& config);
const DeviceConfig& CurrentDeviceConfig();

// Fault injection: the `nth` call (1 = the next one) of `method`, counted from now, returns `hr`.
// Methods are named "Interface::Method" ("IDirect3DDevice9::CreateRenderTarget") or by their
// function name ("D3DXCreateEffectPool"). Each fault fires once.
void InjectFault(std::string method, int nth, HRESULT hr);
void ClearFaults();
// Called at every fault point as it is reached, on the calling thread, before the injected
// faults: a failure it returns is the call's result. The fault sweep counts and picks calls
// through it. Null (the default) turns it off.
using FaultObserver = HRESULT (*)(const char* method);
void SetFaultObserver(FaultObserver observer);
// Whether `method` is a name InjectFault can make fail (any other name would never fire).
bool IsFaultMethod(std::string_view method);

// The trace of calls that change what would be drawn, one line each; the format is documented
// in winsim/d3d9/trace.h. TakeTrace returns the lines since the last take and forgets them.
void SetTraceEnabled(bool enabled);
std::vector<std::string> TakeTrace();
// Draw calls that passed their checks (the ones the trace records as "Draw..." lines), counted
// whether or not the trace is on, since the process started.
uint64_t DrawCallCount();
// Effect parameters the trace follows, by name (top-level parameters, exact case): a write
// through any setter adds "SetParameter <effect> <name>", and every draw inside a pass of an
// effect that has the parameter is followed by "Parameter <effect> <name>=<values>". None by
// default, so the trace stays short.
void SetTracedParameters(std::vector<std::string> names);

// Every COM object still alive, one description each, in creation order
// ("IDirect3DSurface9 surface#3 16x16 X8R8G8B8 DEFAULT refs=1"). Levels of textures and the
// device's implicit surfaces count with their texture or device and are not listed.
std::vector<std::string> LiveObjects();

// Device loss as the host sees it: while lost, TestCooperativeLevel and Present answer
// D3DERR_DEVICELOST; after SetDeviceLost(device, false) they answer D3DERR_DEVICENOTRESET until
// a Reset succeeds.
void SetDeviceLost(IDirect3DDevice9* device, bool lost);

// The pixels of any surface of a winsim device, lockable or not, as floats: RGBA for colour
// formats; depth in r and stencil in g for depth formats. False for other formats.
struct SurfacePixels {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t format = 0;       // D3DFORMAT
  std::vector<float> rgba;   // width * height * 4, rows top to bottom
};
bool ReadSurface(IDirect3DSurface9* surface, SurfacePixels* pixels);

// ---- pictures ---------------------------------------------------------------------------------
// Whether draws render into their targets, and effect passes bind their compiled vertex and pixel
// shaders with constants, samplers and textures at BeginPass and CommitChanges. Off by default:
// then draws only check and trace, and passes set their render states only.
void SetRendering(bool enabled);
bool Rendering();
// Threads that rasterise (0: one per core, at most 8). The pictures are the same whatever it is.
void SetRenderThreads(int count);
// Why draws were skipped since the last take (a shader that cannot run, a draw too large), one
// line each; a shader's failure is said once.
std::vector<std::string> TakeRenderMessages();

// The host's own effect: for each name, a float4x4 parameter when the name starts with "mat",
// else a float4; an entry "type name" gives the type instead (bool, int, float, float2, float3,
// float4, float4x4). One technique, "MainTec", with one pass, "DrawObject".
HRESULT CreateHostEffect(IDirect3DDevice9* device, const std::vector<std::string>& parameterNames,
                         ID3DXEffect** effect);

}  // namespace winsim
