// Saving the scene's effect assignments to an FVM file and assigning a file's content to the
// scene: objects matched by kind and file, effects queued for the next frame update.
#pragma once

#include <string>

#include "platform/api.h"

class EffectAssignmentModel;
class ModelData;
class ObjectRegistry;
class SceneRenderer;
struct OffScreenTarget;

// Receives the values a load is about to replace (the mapping dialog's list for its Cancel):
// the main target (target null) or an offscreen target, a whole object (subset -1) or a subset.
class MappingUndo {
 public:
  virtual ~MappingUndo() = default;
  virtual void RecordUndo(OffScreenTarget* target, ModelData* object, int subset) = 0;
};

// What a mapping file is saved from and loaded into.
struct MappingScene {
  ObjectRegistry& registry;
  EffectAssignmentModel& model;
  SceneRenderer* renderer = nullptr;  // told of offscreen targets a load destroys between frames
  MappingUndo* undo = nullptr;
};

// Writes every registered object and its effects on the main target and on every declared
// offscreen target; false when the file cannot be created (reported).
bool SaveMappingFile(const std::string& path, const MappingScene& scene);
// Reads the file and, when it is valid, replaces the scene's assignments with its content;
// `owner` owns the boxes that list unmatched objects and missing effect files. False when the
// file was rejected (reported; nothing changed).
bool LoadMappingFile(const std::string& path, HWND owner, MappingScene& scene);

// The same on the plug-in's scene (Plugin().sceneRenderer and assignmentModel); false without one.
bool SaveMappingFile(const std::string& path);
bool LoadMappingFile(const std::string& path, HWND owner, MappingUndo* undo = nullptr);
