// The fixture itself: the plug-in's code reaches the simulated host it links against.
#include "render/render_fixture.h"

TEST_F(RenderTest, TheHostFunctionsAnswerFromTheSimulatedHost) {
  TheHost().frameTime = 2.5f;
  TheHost().editMode = false;
  EXPECT_EQ(Host().GetCurrentFrameTime(), 2.5f);
  EXPECT_FALSE(Host().IsEditMode());
  EXPECT_EQ(Host().ExpGetPmdNum(), 0);
}
