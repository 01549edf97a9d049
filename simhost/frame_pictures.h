// What fennivar-sim --dump writes per frame: the back buffer as frame-NNNN.png and every render
// target and depth texture an effect's texture parameter holds as frame-NNNN-EFFECT-PARAMETER.png
// (depth as grey), read just before Present, after the plug-in's post-processing.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "simhost/platform.h"
#include "simhost/png_file.h"

namespace simhost {

struct PictureOptions {
  std::string directory;  // empty: no pictures
  std::set<int> frames;   // frame numbers from 1; empty: every frame
};

// "1,3,5-8" into frame numbers; false with a message for anything else.
bool ParseFrameList(const std::string& text, std::set<int>& frames, std::string& error);

// The surface's pixels as an 8-bit picture: colours clamped to [0, 1], depth as grey.
bool SurfacePicture(IDirect3DSurface9* surface, Picture& picture);

class FramePictures {
 public:
  explicit FramePictures(PictureOptions options) : options_(std::move(options)) {}
  bool Wanted(int frame) const { return !options_.directory.empty() && (options_.frames.empty() || options_.frames.count(frame)); }
  // The paths written for frame `frame`; what could not be written goes to `errors`.
  std::vector<std::string> Write(IDirect3DDevice9* device, int frame, std::vector<std::string>& errors) const;

 private:
  PictureOptions options_;
};

}  // namespace simhost
