// winbase: filled in by winsim/win32.
#pragma once
#include "windef.h"
