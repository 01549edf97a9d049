// The technique chosen for every pass mode, subset and material flag combination of one effect.
// Built at load time so that choosing a technique at draw time is one index.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "effect/PassMode.h"
#include "platform/api.h"

struct TechniqueInfo;

struct TechniqueTable {
  // One list per PassMode. Modes object and object_ss hold 8 entries per subset, at
  // subset * 8 + useTexture + 2 * useSpheremap + 4 * useToon; the other modes one per subset.
  // A null entry means the host's own shading; a list that was not built is empty.
  std::array<std::vector<D3DXHANDLE>, kPassModeCount> lists;
  // The same places: the technique's entry in EffectData::techniqueInfos, null with a null
  // technique. Valid while the load that built the table lasts.
  std::array<std::vector<const TechniqueInfo*>, kPassModeCount> infos;

  // The material flags of modes object and object_ss: the bits of a place within a subset's 8.
  static constexpr unsigned kTextureFlag = 1, kSphereMapFlag = 2, kToonFlag = 4, kFlagPlaces = 8;

  // Which material flags (those bits) change the technique chosen for some subset of modes
  // object and object_ss.
  unsigned flagsThatChoose = 0;

  struct Entry {
    D3DXHANDLE technique = nullptr;
    const TechniqueInfo* info = nullptr;
  };

  void Clear() {
    for (auto& list : lists) list.clear();
    for (auto& list : infos) list.clear();
    flagsThatChoose = 0;
  }

  // `subset` must not be negative.
  static size_t Index(int mode, int subset, bool useTexture, bool useSpheremap, bool useToon) {
    const size_t s = static_cast<size_t>(subset);
    if (mode == PassModeObject || mode == PassModeObjectSS)
      return s * kFlagPlaces + (useTexture ? kTextureFlag : 0) + (useSpheremap ? kSphereMapFlag : 0) +
             (useToon ? kToonFlag : 0);
    return s;
  }

  // The entry for a draw, with its technique's information; empty when the subset is negative,
  // the mode unknown or the index past the end of the list.
  Entry FindEntry(int mode, int subset, bool useTexture, bool useSpheremap, bool useToon) const {
    if (mode < 0 || mode >= kPassModeCount || subset < 0) return {};
    const size_t index = Index(mode, subset, useTexture, useSpheremap, useToon);
    if (index >= lists[mode].size()) return {};
    const auto& modeInfos = infos[mode];  // a table set up without them has no information
    return {lists[mode][index], index < modeInfos.size() ? modeInfos[index] : nullptr};
  }

  // The technique of FindEntry.
  D3DXHANDLE Find(int mode, int subset, bool useTexture, bool useSpheremap, bool useToon) const {
    return FindEntry(mode, subset, useTexture, useSpheremap, useToon).technique;
  }
};
