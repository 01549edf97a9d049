// GDI+ as the plug-in sees it, with the SDK's names: start-up and shutdown, and the flat calls
// of the animated textures (images from files and streams, frames, property items, 32-bit ARGB
// bitmaps, graphics with source-copy and source-over compositing, solid brushes).
#pragma once

#include <cstdint>

#include "objidl.h"
#include "windef.h"

typedef uint32_t UINT32;
typedef ULONG PROPID;

namespace Gdiplus {

enum Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20,
  ProfileNotFound = 21
};

enum DebugEventLevel { DebugEventLevelFatal, DebugEventLevelWarning };

typedef VOID(WINAPI* DebugEventProc)(DebugEventLevel level, CHAR* message);
typedef Status(WINAPI* NotificationHookProc)(ULONG_PTR* token);
typedef VOID(WINAPI* NotificationUnhookProc)(ULONG_PTR token);

struct GdiplusStartupInput {
  UINT32 GdiplusVersion;
  DebugEventProc DebugEventCallback;
  BOOL SuppressBackgroundThread;
  BOOL SuppressExternalCodecs;

  GdiplusStartupInput(DebugEventProc debugEventCallback = nullptr,
                      BOOL suppressBackgroundThread = FALSE, BOOL suppressExternalCodecs = FALSE)
      : GdiplusVersion(1),
        DebugEventCallback(debugEventCallback),
        SuppressBackgroundThread(suppressBackgroundThread),
        SuppressExternalCodecs(suppressExternalCodecs) {}
};

struct GdiplusStartupOutput {
  NotificationHookProc NotificationHook;
  NotificationUnhookProc NotificationUnhook;
};

extern "C" Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                                        GdiplusStartupOutput* output);
extern "C" VOID WINAPI GdiplusShutdown(ULONG_PTR token);

#define WINGDIPAPI WINAPI
#define GDIPCONST const

typedef Status GpStatus;
typedef float REAL;
typedef DWORD ARGB;

typedef INT PixelFormat;
#define PixelFormatIndexed ((INT)0x00010000)
#define PixelFormatGDI ((INT)0x00020000)
#define PixelFormatAlpha ((INT)0x00040000)
#define PixelFormatCanonical ((INT)0x00200000)
#define PixelFormat8bppIndexed ((INT)(3 | (8 << 8) | PixelFormatIndexed | PixelFormatGDI))
#define PixelFormat32bppARGB ((INT)(10 | (32 << 8) | PixelFormatAlpha | PixelFormatGDI | PixelFormatCanonical))

enum CompositingMode { CompositingModeSourceOver = 0, CompositingModeSourceCopy = 1 };
enum FlushIntention { FlushIntentionFlush = 0, FlushIntentionSync = 1 };
typedef FlushIntention GpFlushIntention;

struct PropertyItem {
  PROPID id;
  ULONG length;  // bytes at value
  WORD type;     // PropertyTagType*
  VOID* value;
};
#define PropertyTagTypeByte ((WORD)1)
#define PropertyTagTypeASCII ((WORD)2)
#define PropertyTagTypeShort ((WORD)3)
#define PropertyTagTypeLong ((WORD)4)
#define PropertyTagFrameDelay ((PROPID)0x5100)
#define PropertyTagLoopCount ((PROPID)0x5101)

extern const GUID FrameDimensionTime;  // 6aedbd6d-3fb5-418a-83a6-7f45229dc872
extern const GUID FrameDimensionPage;  // 7462dc86-6180-4c7e-8e3f-ee7333a7a483

// Opaque objects of the flat interface.
class GpImage {};
class GpBitmap : public GpImage {};
class GpGraphics {};
class GpBrush {};
class GpSolidFill : public GpBrush {};

namespace DllExports {
extern "C" {

// Images. Files and streams hold GIF or PNG data; a file that is missing answers FileNotFound and
// data that is no image GDI+ can read answers OutOfMemory, as GDI+ does.
GpStatus WINGDIPAPI GdipLoadImageFromFile(GDIPCONST WCHAR* filename, GpImage** image);
GpStatus WINGDIPAPI GdipLoadImageFromStream(IStream* stream, GpImage** image);
GpStatus WINGDIPAPI GdipLoadImageFromStreamICM(IStream* stream, GpImage** image);
GpStatus WINGDIPAPI GdipDisposeImage(GpImage* image);
GpStatus WINGDIPAPI GdipGetImageWidth(GpImage* image, UINT* width);
GpStatus WINGDIPAPI GdipGetImageHeight(GpImage* image, UINT* height);
GpStatus WINGDIPAPI GdipGetImagePixelFormat(GpImage* image, PixelFormat* format);

// Frames: a GIF has one dimension (time) with a frame per image; everything else one page.
GpStatus WINGDIPAPI GdipImageGetFrameDimensionsCount(GpImage* image, UINT* count);
GpStatus WINGDIPAPI GdipImageGetFrameDimensionsList(GpImage* image, GUID* dimensionIDs, UINT count);
GpStatus WINGDIPAPI GdipImageGetFrameCount(GpImage* image, GDIPCONST GUID* dimensionID, UINT* count);
GpStatus WINGDIPAPI GdipImageSelectActiveFrame(GpImage* image, GDIPCONST GUID* dimensionID, UINT frameIndex);

// Property items: the size GdipGetPropertyItemSize gives is the buffer GdipGetPropertyItem fills.
GpStatus WINGDIPAPI GdipGetPropertyItemSize(GpImage* image, PROPID propId, UINT* size);
GpStatus WINGDIPAPI GdipGetPropertyItem(GpImage* image, PROPID propId, UINT propSize, PropertyItem* buffer);

// Bitmaps: PixelFormat32bppARGB, on the caller's memory (scan0 and stride) or on their own.
GpStatus WINGDIPAPI GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                             GpBitmap** bitmap);

// Graphics on an image.
GpStatus WINGDIPAPI GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
GpStatus WINGDIPAPI GdipDeleteGraphics(GpGraphics* graphics);
GpStatus WINGDIPAPI GdipSetCompositingMode(GpGraphics* graphics, CompositingMode compositingMode);
GpStatus WINGDIPAPI GdipGetCompositingMode(GpGraphics* graphics, CompositingMode* compositingMode);
GpStatus WINGDIPAPI GdipGraphicsClear(GpGraphics* graphics, ARGB color);
GpStatus WINGDIPAPI GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y);
GpStatus WINGDIPAPI GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height);
GpStatus WINGDIPAPI GdipFlush(GpGraphics* graphics, GpFlushIntention intention);

// Brushes.
GpStatus WINGDIPAPI GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
GpStatus WINGDIPAPI GdipDeleteBrush(GpBrush* brush);

}  // extern "C"
}  // namespace DllExports

}  // namespace Gdiplus
