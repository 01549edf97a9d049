// One run of a technique: the targets and viewport to put back, the clear values and the open
// loops. An object draw keeps it on the stack; a scene effect keeps it from start to finish.
#pragma once

struct ScriptState {
  int resumeIndex = 0;
};
