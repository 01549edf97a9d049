// Which technique draws a pass mode, subset and material, and the table of those choices built
// once per load; a chosen technique that failed validation fails the load.
#include "effect/TechniqueSelection.h"

#include <set>
#include <string>

namespace {

bool FlagFits(int8_t wanted, bool actual) { return wanted < 0 || (wanted != 0) == actual; }

}  // namespace

std::pair<D3DXHANDLE, bool> SelectTechnique(const EffectData& e, int mode, int subset, bool useTexture,
                                            bool useSpheremap, bool useToon) {
  if (!e.effect || subset < 0) return {nullptr, true};
  D3DXHANDLE cannotRun = nullptr;
  for (const D3DXHANDLE technique : e.techniques) {
    const auto found = e.techniqueInfos.find(technique);
    if (found == e.techniqueInfos.end()) continue;
    const TechniqueInfo& info = found->second;
    if (info.passMode != mode) continue;
    if (!SubsetRangesMatch(info.subsets, subset)) continue;
    if (!FlagFits(info.useTexture, useTexture) || !FlagFits(info.useSpheremap, useSpheremap) ||
        !FlagFits(info.useToon, useToon))
      continue;
    if (info.valid) return {technique, true};
    cannotRun = technique;  // keep looking for one that can run
  }
  if (cannotRun) return {cannotRun, false};
  return {nullptr, true};
}

int BuildTechniqueTable(EffectData& e, int subsetCount) {
  e.techniqueTable.Clear();
  if (!e.effect || subsetCount <= 0) return 0;
  const bool standardOrder = e.scriptOrder == ScriptOrderStandard;
  if (e.scriptClass == ScriptClassScene || !standardOrder) subsetCount = 1;

  std::set<D3DXHANDLE> cannotRun;
  std::pair<D3DXHANDLE, const TechniqueInfo*> infoOf{nullptr, nullptr};  // the last one looked up
  for (int mode = 0; mode < kPassModeCount; ++mode) {
    // Pre- and post-processing effects are drawn only as objects.
    if (mode != PassModeObject && !standardOrder) continue;
    const bool withFlags = mode == PassModeObject || mode == PassModeObjectSS;
    std::vector<D3DXHANDLE>& list = e.techniqueTable.lists[mode];
    std::vector<const TechniqueInfo*>& infos = e.techniqueTable.infos[mode];
    const unsigned places = withFlags ? TechniqueTable::kFlagPlaces : 1;
    list.reserve(static_cast<size_t>(subsetCount) * places);
    infos.reserve(list.capacity());
    for (int subset = 0; subset < subsetCount; ++subset) {
      for (unsigned c = 0; c < places; ++c) {
        const auto [technique, ok] = SelectTechnique(e, mode, subset, c & TechniqueTable::kTextureFlag,
                                                     c & TechniqueTable::kSphereMapFlag, c & TechniqueTable::kToonFlag);
        list.push_back(technique);
        if (technique != infoOf.first) {  // neighbouring places mostly share their technique
          const auto info = e.techniqueInfos.find(technique);
          infoOf = {technique, info == e.techniqueInfos.end() ? nullptr : &info->second};
        }
        infos.push_back(infoOf.second);
        if (!ok) cannotRun.insert(technique);
      }
      if (withFlags) {
        // A flag chooses when turning it on changes the technique somewhere in the subset.
        const D3DXHANDLE* subsetPlaces = list.data() + list.size() - places;
        for (unsigned c = 0; c < places; ++c) {
          for (unsigned flag = 1; flag < places; flag <<= 1) {
            if ((c & flag) && subsetPlaces[c] != subsetPlaces[c & ~flag]) e.techniqueTable.flagsThatChoose |= flag;
          }
        }
      }
    }
  }
  if (cannotRun.empty()) return 0;

  std::string line = "Error: some techniques cannot run on this hardware:";
  for (const D3DXHANDLE technique : cannotRun) {
    D3DXTECHNIQUE_DESC desc{};
    line += ' ';
    if (SUCCEEDED(e.effect->GetTechniqueDesc(technique, &desc)) && desc.Name) line += desc.Name;
  }
  e.messages += line + "\n";
  return 1;
}
