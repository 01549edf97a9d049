// d3d9: filled in by winsim.
#pragma once
#include "windef.h"
