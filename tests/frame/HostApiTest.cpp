// Finding the host's and the hook library's functions by name.
#include <gtest/gtest.h>

#include "FakeHost.h"
#include "frame/HostApi.h"

namespace {

TEST(HostApiTest, FindsEveryFunctionExportedByTheProgram) {
  std::string missing;
  ASSERT_TRUE(LoadHostApi(missing)) << missing;
  EXPECT_EQ(missing, "");
  TheFakeHost() = FakeHost{};
  TheFakeHost().renderRepeatCount = 3;
  EXPECT_EQ(Host().ExpGetRenderRepeatCount(), 3);
  EXPECT_EQ(Host().ExpGetAcsSi(0), 1.0f);
  D3DXMATRIX view, projection, viewProjection;
  Host().GetLightViewProjMatrix(&view, &projection, &viewProjection);
  EXPECT_EQ(TheFakeHost().lightMatrixFetches, 1);
}

TEST(HostApiTest, AMissingFunctionLeavesTheWholeTableEmpty) {
  std::string missing;
  ASSERT_TRUE(LoadHostApi(missing));
  // A module list without the host: every name is missing, and nothing stays half-filled.
  EXPECT_FALSE(LoadHostApi({}, missing));
  EXPECT_EQ(missing.rfind("ExpGetPmdNum ExpGetPmdID ", 0), 0u);
  EXPECT_NE(missing.find(" GetKVLMainWindow "), std::string::npos);
  EXPECT_EQ(missing.substr(missing.size() - 22), "GetLightViewProjMatrix");
  EXPECT_EQ(Host().ExpGetPmdNum, nullptr);
  EXPECT_EQ(Host().GetLightViewProjMatrix, nullptr);
  ASSERT_TRUE(LoadHostApi(missing));  // as the other tests expect it
}

TEST(HostApiTest, TheProgramComesFirstAmongTheModules) {
  const std::vector<HMODULE> modules = ProcessModules();
  ASSERT_FALSE(modules.empty());
  EXPECT_EQ(modules.front(), GetModuleHandleA(nullptr));
  EXPECT_GT(modules.size(), 1u);  // winsim and the C++ runtime at least
}

}  // namespace
