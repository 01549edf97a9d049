// Shader profiles follow the device's shader versions; shader versions come from the token stream.
#include <gtest/gtest.h>
#include <winsim/d3dx9.h>

#include "winsim/d3d9/device_fixture.h"

// The shader versions a device reports and the profile names expected for them; a null name means
// the profile getter must return null.
struct ProfileCase {
  DWORD vertex;
  DWORD pixel;
  const char* vertexProfile;  // null: none
  const char* pixelProfile;
};

class ShaderProfiles : public DeviceTest, public ::testing::WithParamInterface<ProfileCase> {
 protected:
  // Each case builds its device from its own config, so the caps carry that case's versions.
  void SetUp() override {
    winsim::DeviceConfig config;
    config.vertexShaderVersion = GetParam().vertex;
    config.pixelShaderVersion = GetParam().pixel;
    CreateDevice(config);
  }
};

TEST_P(ShaderProfiles, NameTheHighestProfiles) {
  const char* vs = D3DXGetVertexShaderProfile(device);
  const char* ps = D3DXGetPixelShaderProfile(device);
  if (GetParam().vertexProfile) {
    ASSERT_NE(vs, nullptr);
    EXPECT_STREQ(vs, GetParam().vertexProfile);
  } else {
    EXPECT_EQ(vs, nullptr);
  }
  if (GetParam().pixelProfile) {
    ASSERT_NE(ps, nullptr);
    EXPECT_STREQ(ps, GetParam().pixelProfile);
  } else {
    EXPECT_EQ(ps, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Versions, ShaderProfiles,
    ::testing::Values(ProfileCase{D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0), "vs_3_0", "ps_3_0"},
                      ProfileCase{D3DVS_VERSION(2, 0), D3DPS_VERSION(2, 0), "vs_2_0", "ps_2_0"},
                      ProfileCase{D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 4), "vs_1_1", "ps_1_4"},
                      ProfileCase{D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 3), "vs_1_1", "ps_1_3"},
                      ProfileCase{D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 1), "vs_1_1", "ps_1_1"},
                      ProfileCase{0, 0, nullptr, nullptr}));

// The version is the first DWORD of the token stream, and the 0x0000FFFF after it is the end
// token; a null stream gives version 0 and a null device gives no profile.
TEST(ShaderVersion, IsTheFirstToken) {
  const DWORD function[] = {D3DPS_VERSION(2, 0), 0x0000FFFF};
  EXPECT_EQ(D3DXGetShaderVersion(function), DWORD(D3DPS_VERSION(2, 0)));
  EXPECT_EQ(D3DSHADER_VERSION_MAJOR(D3DXGetShaderVersion(function)), 2u);
  EXPECT_EQ(D3DXGetShaderVersion(nullptr), 0u);
  EXPECT_EQ(D3DXGetVertexShaderProfile(nullptr), nullptr);
}
