// D3DX9 as winsim provides it: math, buffers, shader helpers and the effect framework.
#pragma once

#include <cfloat>

#include "d3d9.h"
#include "d3dx9core.h"
#include "d3dx9effect.h"
#include "d3dx9math.h"
#include "d3dx9mesh.h"
#include "d3dx9shader.h"
#include "d3dx9tex.h"
