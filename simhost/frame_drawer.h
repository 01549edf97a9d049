// One frame as the host draws it through the hook library: camera and light on the device,
// OnBeginScene, the scene n times (background, then every shown object's subsets with their
// draw types, honouring ExpSetRenderRepeatCount), the overlay, OnEndScene, Present.
#pragma once

#include <functional>
#include <vector>

#include "simhost/host_device.h"
#include "simhost/host_state.h"
#include "simhost/plugin.h"
#include "simhost/scene.h"

namespace simhost {

class FrameDrawer {
 public:
  FrameDrawer(const Scene& scene, HostState& host, HostDevice& device, Plugin& plugin)
      : scene_(scene), host_(host), device_(device), plugin_(plugin) {}

  // Draws one frame; returns how many times the scene was drawn.
  int Draw();
  // Called after EndScene and before Present, while the back buffer holds the frame.
  void SetBeforePresent(std::function<void()> call) { beforePresent_ = std::move(call); }

  // Shown objects in the host's drawing order: ascending |order|, models before accessories
  // with the same order, then creation order.
  std::vector<HostObject*> DrawingOrder() const;

 private:
  void DrawScene();
  void DrawScreen(IDirect3DVertexBuffer9* vertices, D3DPRIMITIVETYPE type, UINT primitives);
  void DrawSubset(HostObject& object, int subset, DrawType type);
  void SetHostEffectParameters(const HostObject& object, const Subset& subset, DrawType type,
                               const D3DXMATRIX& world);

  const Scene& scene_;
  HostState& host_;
  HostDevice& device_;
  Plugin& plugin_;
  std::function<void()> beforePresent_;
};

}  // namespace simhost
