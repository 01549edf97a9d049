// The binding report for effect authors: for every parameter of a loaded effect, where the
// plug-in takes its value from, or why it leaves the parameter alone.
#pragma once

#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

struct EffectData;

namespace simhost {

struct Scene;

// What a scene offers to ControlObject annotations: the objects by file name (as the plug-in
// names them) with their items (bones and morphs of models, the fixed items of accessories).
using SceneObjectItems = std::map<std::string, std::set<std::string>>;

// One line per top-level parameter of the loaded effect `e`, in declaration order:
//   binding NAME type=TYPE semantic=SEM from=SOURCE
//   binding NAME type=TYPE semantic=SEM unfed=REASON
// With `scene`, control objects are looked up in it; without one (a single effect checked on its
// own) they are reported as the annotations name them.
void PrintBindings(const EffectData& e, const SceneObjectItems* scene, std::ostream& out);

// The objects of the scene and those its timeline creates, with their items.
SceneObjectItems ObjectItemsOf(const Scene& scene);

// For every effect file a run loaded (its "Loading effect file: " lines among `logLines`, once
// each, in order): "bindings PATH" and its binding lines, or "bindings PATH not loaded" when it
// does not load now. Each is loaded afresh as an object's effect on the checker's device.
// Returns 0, or 3 without a device.
int PrintRunBindings(const Scene& scene, const std::vector<std::string>& logLines, std::ostream& out);

}  // namespace simhost
