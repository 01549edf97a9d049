// The richest scene the scene tests play, written into a folder of the test's own: the demo's
// effect, an offscreen target, a post-processing effect with its own targets over a multisampled
// back buffer, a tinting post effect, and an object effect with a file texture, a GIF and an APNG
// animation, a viewport-sized target and a texture shader. The fault sweep, the device-loss
// endurance test and the soak play it.
#pragma once

#include <filesystem>
#include <string>

// Writes the effects, images and "scene.json" into `folder`; returns the scene file's path.
// `frames` frames are played, with a device reset and an object created and deleted between them.
std::string WriteRichScene(const std::filesystem::path& folder, int frames = 4);

// The scene's objects without a timeline, as JSON members ("window", "device", "models", ...),
// for tests that drive the frames themselves; `folder` is where WriteRichScene wrote the files
// (empty: names relative to the scene file).
std::string RichSceneObjects(const std::filesystem::path& folder = {});
