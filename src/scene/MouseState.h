// The mouse over the drawn view, in normalised viewport coordinates, for the mouse semantics.
#pragma once

struct MouseButtonRecord {
  float x = 0.0f;  // position of the last press
  float y = 0.0f;
  float down = 0.0f;  // 1 while held
  float time = 0.0f;  // Time at the last press
};

struct MouseState {
  float x = 0.0f;  // last position: left/top of the viewport -1/+1, right/bottom +1/-1
  float y = 0.0f;
  MouseButtonRecord left;
  MouseButtonRecord right;
  MouseButtonRecord middle;
};

// Written by HostWindowProc, read by the frame's parameter setters.
MouseState& CurrentMouseState();
