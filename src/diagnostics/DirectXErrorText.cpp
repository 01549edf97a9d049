// Describes an HRESULT with the DirectX error library.
#include "diagnostics/DirectXErrorText.h"

#include <cstdio>

std::string DirectXErrorText(HRESULT hr) {
  const char* description = DXGetErrorDescription9A(hr);
  char code[16];
  std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(hr));
  std::string text = "DirectX Error: ";
  if (description) text += description;
  text += " [";
  text += code;
  text += "]";
  return text;
}
