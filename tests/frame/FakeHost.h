// The host's and the hook library's exported functions, answered from one struct the tests set.
// The test program exports them, so the plug-in finds them by name as it finds the real ones.
#pragma once

#include "platform/api.h"

struct FakeHost {
  HWND mainWindow = nullptr;
  HWND drawnWindow = nullptr;
  ID3DXEffect* effect = nullptr;
  float frameTime = 0.0f;
  bool editMode = true;
  int drawType = 0;
  int renderRepeatCount = 0;  // what ExpGetRenderRepeatCount answers
  int repeatCountReads = 0;
  int lightMatrixFetches = 0;
  int lastRequestedRepeats = -1;  // the last ExpSetRenderRepeatCount argument
};

FakeHost& TheFakeHost();
