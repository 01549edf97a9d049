// How the ten callbacks leave the module: __stdcall and undecorated (the .def file and
// --kill-at strip the @N suffix) in the DLL, plain visible C symbols in the native library.
#pragma once

#ifdef _WIN32
#define FENNIVAR_CALLBACK(type) extern "C" type __stdcall
#else
#define FENNIVAR_CALLBACK(type) extern "C" __attribute__((visibility("default"))) type
#endif

// The module entry point: called by the loader on Windows, by simhost after dlopen natively.
#ifdef _WIN32
#define FENNIVAR_ENTRY_POINT extern "C" BOOL WINAPI
#else
#define FENNIVAR_ENTRY_POINT extern "C" __attribute__((visibility("default"))) BOOL
#endif
