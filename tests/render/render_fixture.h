// Fixture of the scene-rendering units: a device and effect files as the effect tests have them,
// plus the simulated host whose exported functions the plug-in's code finds by name. A test
// plays the host by filling simhost::HostNow().
#pragma once

#include <string>

#include "effect/effect_file_fixture.h"
#include "frame/HostApi.h"
#include "simhost/host_state.h"

class RenderTest : public EffectFileTest {
 protected:
  void SetUp() override {
    EffectFileTest::SetUp();
    simhost::ResetHost();
    std::string missing;
    ASSERT_TRUE(LoadHostApi(missing)) << missing;
  }
  void TearDown() override {
    simhost::ResetHost();
    EffectFileTest::TearDown();
  }

  simhost::HostState& TheHost() { return simhost::HostNow(); }
};
