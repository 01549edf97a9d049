// A check that every test touching Direct3D ends with: no COM object of winsim is still alive.
#pragma once

#include <gtest/gtest.h>

// Succeeds when winsim reports no live object; otherwise lists every one of them.
::testing::AssertionResult NoLiveDirect3DObjects();
