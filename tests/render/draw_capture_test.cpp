// Capturing a draw: the arguments, the hook library's answers, and the world and host values
// from the host's effect or, when the draw does not use it, from the device.
#include <gtest/gtest.h>

#include <memory>

#include "render/render_fixture.h"
#include "scene/DrawCapture.h"
#include "scene/FrameSnapshot.h"
#include "scene/ModelData.h"

namespace {

class DrawCaptureTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_EQ(winsim::CreateHostEffect(Device(),
                                       {"matWorld", "matWorldViewProj", "matLightViewProj", "matRotate", "EgColor",
                                        "ToonColor", "LightDir", "SpcColor", "Place", "DifColor", "bool parthf",
                                        "bool spadd", "bool transp"},
                                       hostEffect_.ReleaseAndGetAddressOf()),
              D3D_OK);
    // Fetches the parameter handles once; the tests set the host values through them.
    params_.Fetch(hostEffect_.Get());
    // Tests change the shared frame snapshot, so it is saved here and restored in TearDown.
    snapshot_ = CurrentFrameSnapshot();
  }
  void TearDown() override {
    CurrentFrameSnapshot() = snapshot_;
    hostEffect_.Reset();
    RenderTest::TearDown();
  }

  std::unique_ptr<ModelData> MakeObject(int kind) {
    // Every object has id 5 and the file name thing.x; only its kind changes.
    return std::make_unique<ModelData>(Device(), 5, "C:\\models\\thing.x", kind, 2, nullptr, nullptr);
  }

  static void ExpectMatrix(const D3DXMATRIX& actual, const D3DXMATRIX& expected) {
    // Element i is row i / 4, column i % 4, and a failure reports the flat index.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(actual.m[i / 4][i % 4], expected.m[i / 4][i % 4]) << "element " << i;
  }

  ComPtr<ID3DXEffect> hostEffect_;
  HostEffectParams params_;
  FrameSnapshot snapshot_;
};

// Arguments are copied as given (a negative base vertex included), and fields from an earlier
// capture are reset: subset to -1, drawType to 0 and the state block to null.
TEST_F(DrawCaptureTest, ArgumentsStartAFreshRecord) {
  DrawRecord record;
  record.subset = 3;
  CaptureDrawArguments(record, true, D3DPT_TRIANGLESTRIP, -2, 4, 8, 12, 5);
  EXPECT_TRUE(record.indexed);
  EXPECT_EQ(record.primitiveType, D3DPT_TRIANGLESTRIP);
  EXPECT_EQ(record.baseVertexIndex, -2);
  EXPECT_EQ(record.minVertexIndex, 4u);
  EXPECT_EQ(record.vertexCount, 8u);
  EXPECT_EQ(record.startIndex, 12u);
  EXPECT_EQ(record.primitiveCount, 5u);
  EXPECT_EQ(record.subset, -1);
  EXPECT_EQ(record.drawType, 0);
  EXPECT_EQ(record.stateBlock, nullptr);
}

// The accessory's world comes from object->world (scale 10), while the host matrices, colours and
// transparency are read from the host effect.
TEST_F(DrawCaptureTest, AccessoryThroughTheHostEffectTakesItsValues) {
  std::unique_ptr<ModelData> object = MakeObject(ObjectKindAccessory);
  D3DXMatrixScaling(&object->world, 10, 10, 10);
  D3DXMATRIX hostWorld, wvp, lwvp, rotation;
  D3DXMatrixTranslation(&hostWorld, 1, 2, 3);
  D3DXMatrixScaling(&wvp, 2, 2, 2);
  D3DXMatrixScaling(&lwvp, 3, 3, 3);
  D3DXMatrixRotationY(&rotation, 0.5f);
  hostEffect_->SetMatrix(params_.matWorld, &hostWorld);
  hostEffect_->SetMatrix(params_.matWorldViewProj, &wvp);
  hostEffect_->SetMatrix(params_.matLightViewProj, &lwvp);
  hostEffect_->SetMatrix(params_.matRotate, &rotation);
  const D3DXVECTOR4 edge(0.1f, 0.2f, 0.3f, 0.4f), diffuse(0.5f, 0.6f, 0.7f, 0.8f);
  hostEffect_->SetVector(params_.EgColor, &edge);
  hostEffect_->SetVector(params_.DifColor, &diffuse);
  hostEffect_->SetBool(params_.transp, TRUE);
  TheHost().draw = {simhost::DrawType::ObjectSelfShadow, 5, 1, true, 2, true};

  DrawRecord record;
  CaptureDrawArguments(record, true, D3DPT_TRIANGLELIST, 0, 0, 4, 6, 2);
  CaptureObjectDraw(record, 2, *object, Device(), hostEffect_.Get(), params_);
  EXPECT_EQ(record.subset, 1);
  EXPECT_EQ(record.drawType, 2);
  EXPECT_EQ(record.passKind, 1);
  EXPECT_EQ(record.sphereMapMode, 2);
  EXPECT_TRUE(record.toonUsed);
  EXPECT_TRUE(record.hostEffectUsed);
  // textureUsed stays false because the host draw state does not set it.
  EXPECT_FALSE(record.textureUsed);
  ExpectMatrix(record.world, object->world);
  ExpectMatrix(record.hostWorld, hostWorld);
  ExpectMatrix(record.hostWorldViewProjection, wvp);
  ExpectMatrix(record.lightWorldViewProjection, lwvp);
  ExpectMatrix(record.hostRotation, rotation);
  EXPECT_FLOAT_EQ(record.hostEdgeColor.w, 0.4f);
  EXPECT_FLOAT_EQ(record.hostDiffuseColor.x, 0.5f);
  EXPECT_TRUE(record.hostTransparency);

  // A model's world is its bones' business: identity, whatever the host effect says.
  std::unique_ptr<ModelData> model = MakeObject(ObjectKindModel);
  // The same record is captured again for a model; its world and host world come out as identity.
  CaptureObjectDraw(record, 2, *model, Device(), hostEffect_.Get(), params_);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  ExpectMatrix(record.world, identity);
  ExpectMatrix(record.hostWorld, identity);
}

// Device world S*T(4,5,6) times world0Inverse T(0,-5,0) gives S*T(4,0,6), so the captured world is
// relative to the frame start.
TEST_F(DrawCaptureTest, WithoutTheHostEffectTheDeviceWorldIsRelativeToTheFrameStart) {
  std::unique_ptr<ModelData> object = MakeObject(ObjectKindAccessory);
  FrameSnapshot& snapshot = CurrentFrameSnapshot();
  D3DXMatrixTranslation(&snapshot.world0, 0, 5, 0);
  D3DXMatrixInverse(&snapshot.world0Inverse, nullptr, &snapshot.world0);
  D3DXMatrixScaling(&snapshot.lightViewProjection, 0.5f, 0.5f, 0.5f);
  D3DXMATRIX scale, move, deviceWorld;
  D3DXMatrixScaling(&scale, 2, 2, 2);
  D3DXMatrixTranslation(&move, 4, 5, 6);
  deviceWorld = scale * move;
  ASSERT_EQ(Device()->SetTransform(D3DTS_WORLD, &deviceWorld), D3D_OK);
  // The host draw state says the host effect is not used, so the values come from the device.
  TheHost().draw = {simhost::DrawType::Object, 5, 0, false, 0, false};

  DrawRecord record;
  CaptureDrawArguments(record, true, D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
  CaptureObjectDraw(record, 1, *object, Device(), hostEffect_.Get(), params_);
  EXPECT_FALSE(record.hostEffectUsed);
  D3DXMATRIX expected;
  D3DXMatrixTranslation(&move, 4, 0, 6);
  expected = scale * move;
  ExpectMatrix(record.world, expected);
  ExpectMatrix(record.hostWorld, scale);
  // The light matrix is the relative world times the snapshot's light view-projection.
  ExpectMatrix(record.lightWorldViewProjection, expected * snapshot.lightViewProjection);
}

}  // namespace
