// One compiled command of a technique or pass Script annotation. Scripts are compiled once at
// load time so that running them needs no string handling.
#pragma once

#include "platform/api.h"

// The numbering is part of the compiled form: the script runner switches on these values.
enum ScriptCommandType : int {
  ScriptPass = 0,                      // Pass=name (technique scripts only)
  ScriptRenderColorTarget0 = 1,        // RenderColorTarget=..., RenderColorTarget0=...
  ScriptRenderColorTarget1 = 2,
  ScriptRenderColorTarget2 = 3,
  ScriptRenderColorTarget3 = 4,
  ScriptRenderDepthStencilTarget = 5,
  ScriptClearSetColor = 6,
  ScriptClearSetDepth = 7,
  ScriptClearColor = 8,                // Clear=Color
  ScriptClearDepth = 9,                // Clear=Depth (depth and stencil)
  ScriptDrawGeometry = 10,             // Draw=Geometry (pass scripts only)
  ScriptDrawBuffer = 11,               // Draw=Buffer (pass scripts only)
  ScriptExternalColor = 12,            // ScriptExternal=Color
  ScriptLoopByCount = 13,
  ScriptLoopGetIndex = 14,
  ScriptLoopEnd = 15,
};

struct ScriptCommand {
  int type = ScriptPass;          // a ScriptCommandType
  D3DXHANDLE handle = nullptr;    // the pass or parameter; null for none and for a target restore
  int face = 0;                   // cube face 0-5, -1 for a whole texture or a restore (target commands)
};
