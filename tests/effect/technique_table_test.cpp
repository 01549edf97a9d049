// Choosing techniques per pass mode, subset and material flags, and the table built from them,
// including the hardware check of the chosen techniques.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compiled_effect.h"
#include "effect/TechniqueParser.h"
#include "effect/TechniqueSelection.h"

namespace {

// The capabilities value given to UseDevice in the tests where model-3 techniques are expected not
// to run.
constexpr uint32_t kPixelShader2 = 0xFFFF0200;

// A technique of one pass with shader model 2 (or 3 when `model3`).
std::string TechniqueText(const std::string& name, const std::string& annotations, bool model3 = false) {
  // Both profiles switch together, so a generated pass never breaks the version-pairing rule.
  const char* vs = model3 ? "vs_3_0" : "vs_2_0";
  const char* ps = model3 ? "ps_3_0" : "ps_2_0";
  const std::string block = annotations.empty() ? "" : " < " + annotations + " >";
  return "technique " + name + block + " { pass P0 { VertexShader = compile " + vs +
         " VS(); PixelShader = compile " + ps + " PS(); } }\n";
}

class TechniqueTableTest : public CompiledEffectTest {
 protected:
  // Load fails the test on any parse message, so any text seen after BuildTechniqueTable comes
  // from building the table.
  std::unique_ptr<EffectData> Load(const std::string& techniques) {
    auto e = Compile(std::string(kShaders) + techniques);
    EXPECT_EQ(ParseTechniquesAndPasses(*e), 0);
    EXPECT_EQ(e->messages, "");
    return e;
  }
};

// Each subset gets 8 object entries, one per combination of the three material flags, so 3 subsets
// give 24. The first matching technique fills all of them. The object_ss list has the same size
// but stays null because no technique declares that mode. Shadow, edge and zplot get one entry per
// subset.
TEST_F(TechniqueTableTest, FirstOfTwoPlainTechniquesDrawsEveryObjectCombination) {
  auto e = Load(TechniqueText("First", "") + TechniqueText("Second", ""));
  EXPECT_EQ(BuildTechniqueTable(*e, 3), 0);
  EXPECT_EQ(e->messages, "");
  const D3DXHANDLE first = Technique(*e, "First");
  EXPECT_EQ(e->techniqueTable.lists[PassModeObject], std::vector<D3DXHANDLE>(24, first));
  EXPECT_EQ(e->techniqueTable.lists[PassModeObjectSS], std::vector<D3DXHANDLE>(24, nullptr));
  for (int mode : {PassModeShadow, PassModeEdge, PassModeZplot})
    EXPECT_EQ(e->techniqueTable.lists[mode], std::vector<D3DXHANDLE>(3, nullptr)) << mode;
}

// Entry index is subset*8 + texture(1) + sphere(2) + toon(4), and techniques are tried in
// declaration order; a flag left unset matches either value. For example, c=5 (texture and toon)
// gives Textured, c=4 gives ToonNoSphere, and c=6 gives Plain because the sphere flag is set.
TEST_F(TechniqueTableTest, MaterialFlagsPickTheTechnique) {
  auto e = Load(TechniqueText("Textured", "bool UseTexture = true;") +
                TechniqueText("ToonNoSphere", "bool UseToon = true; bool UseSpheremap = false;") +
                TechniqueText("Plain", ""));
  const D3DXHANDLE textured = Technique(*e, "Textured");
  const D3DXHANDLE toon = Technique(*e, "ToonNoSphere");
  const D3DXHANDLE plain = Technique(*e, "Plain");
  EXPECT_EQ(BuildTechniqueTable(*e, 2), 0);
  const auto& list = e->techniqueTable.lists[PassModeObject];
  ASSERT_EQ(list.size(), 16u);
  for (int s = 0; s < 2; ++s) {
    for (int c = 0; c < 8; ++c) {
      const bool texture = c & 1, sphere = c & 2, toonFlag = c & 4;
      const D3DXHANDLE expected = texture ? textured : (toonFlag && !sphere) ? toon : plain;
      EXPECT_EQ(list[s * 8 + c], expected) << "subset " << s << " combination " << c;
      EXPECT_EQ(e->techniqueTable.Find(PassModeObject, s, texture, sphere, toonFlag), expected);
    }
  }
}

// ShadowLow's "0-1, 3" claims subsets 0, 1 and 3, leaving 2 and 4 to ShadowAll. "2-" gives edge
// subsets 2 to 4. Five subsets times 8 flag combinations give the 40 object entries.
TEST_F(TechniqueTableTest, PassModesAndSubsetsPickTheTechnique) {
  auto e = Load(TechniqueText("ShadowLow", "string KvlPass = \"shadow\"; string Subset = \"0-1, 3\";") +
                TechniqueText("ShadowAll", "string KvlPass = \"Shadow\";") +
                TechniqueText("EdgeHigh", "string KvlPass = \"edge\"; string Subset = \"2-\";") +
                TechniqueText("Depth", "string KvlPass = \"zplot\"; string Subset = \"\";") +
                TechniqueText("SelfShadow", "string KvlPass = \"object_ss\";"));
  EXPECT_EQ(BuildTechniqueTable(*e, 5), 0);
  const D3DXHANDLE low = Technique(*e, "ShadowLow"), all = Technique(*e, "ShadowAll");
  const D3DXHANDLE edge = Technique(*e, "EdgeHigh"), ss = Technique(*e, "SelfShadow");
  const auto& t = e->techniqueTable.lists;
  EXPECT_EQ(t[PassModeShadow], (std::vector<D3DXHANDLE>{low, low, all, low, all}));
  EXPECT_EQ(t[PassModeEdge], (std::vector<D3DXHANDLE>{nullptr, nullptr, edge, edge, edge}));
  EXPECT_EQ(t[PassModeZplot], std::vector<D3DXHANDLE>(5, nullptr));  // an empty Subset matches none
  EXPECT_EQ(t[PassModeObjectSS], std::vector<D3DXHANDLE>(40, ss));
  EXPECT_EQ(t[PassModeObject], std::vector<D3DXHANDLE>(40, nullptr));
}

// With either script order, only the object list is built, and for a single subset (8 entries)
// whatever the subset count. The other lists stay empty, so the shadow technique is never used.
TEST_F(TechniqueTableTest, PostProcessingEffectsGetOnlyTheObjectListOfOneSubset) {
  for (int order : {ScriptOrderPreprocess, ScriptOrderPostprocess}) {
    auto e = Load(TechniqueText("Main", "") + TechniqueText("Shadow", "string KvlPass = \"shadow\";"));
    e->scriptOrder = order;
    EXPECT_EQ(BuildTechniqueTable(*e, 4), 0);
    EXPECT_EQ(e->techniqueTable.lists[PassModeObject], std::vector<D3DXHANDLE>(8, Technique(*e, "Main")));
    for (int mode = 1; mode < kPassModeCount; ++mode) EXPECT_TRUE(e->techniqueTable.lists[mode].empty()) << mode;
  }
}

// A scene-class effect is built for one subset, but every mode gets a list: 8 entries for the two
// object modes and 1 for each other mode.
TEST_F(TechniqueTableTest, SceneEffectsAreBuiltForOneSubsetInEveryMode) {
  auto e = Load(TechniqueText("Main", ""));
  e->scriptClass = ScriptClassScene;
  EXPECT_EQ(BuildTechniqueTable(*e, 4), 0);
  EXPECT_EQ(e->techniqueTable.lists[PassModeObject].size(), 8u);
  EXPECT_EQ(e->techniqueTable.lists[PassModeObjectSS].size(), 8u);
  for (int mode : {PassModeShadow, PassModeEdge, PassModeZplot}) EXPECT_EQ(e->techniqueTable.lists[mode].size(), 1u);
}

// When the only matching technique cannot run, the build returns 1 and names it, yet the table is
// still filled with that technique.
TEST_F(TechniqueTableTest, ATechniqueThatCannotRunFailsTheLoad) {
  UseDevice(kPixelShader2);
  auto e = Load(TechniqueText("NeedsModel3", "", true));
  EXPECT_EQ(BuildTechniqueTable(*e, 2), 1);
  EXPECT_EQ(e->messages, "Error: some techniques cannot run on this hardware: NeedsModel3\n");
  EXPECT_EQ(e->techniqueTable.lists[PassModeObject], std::vector<D3DXHANDLE>(16, Technique(*e, "NeedsModel3")));
}

// An unrunnable technique is passed over when a later one that can run also matches, and no
// message is produced.
TEST_F(TechniqueTableTest, AValidFallbackLaterInTheListIsUsedSilently) {
  UseDevice(kPixelShader2);
  auto e = Load(TechniqueText("NeedsModel3", "", true) + TechniqueText("Fallback", ""));
  EXPECT_EQ(BuildTechniqueTable(*e, 2), 0);
  EXPECT_EQ(e->messages, "");
  EXPECT_EQ(e->techniqueTable.lists[PassModeObject], std::vector<D3DXHANDLE>(16, Technique(*e, "Fallback")));
}

// Plain matches every object entry before NeedsModel3 is reached, and subset 7 does not exist with
// 2 subsets. Since neither unrunnable technique is ever chosen, neither is checked.
TEST_F(TechniqueTableTest, TechniquesThatCannotRunButAreNeverChosenDoNotFail) {
  UseDevice(kPixelShader2);
  auto e = Load(TechniqueText("Plain", "") + TechniqueText("NeedsModel3", "", true) +
                TechniqueText("UnusedSubset", "string KvlPass = \"edge\"; string Subset = \"7\";", true));
  EXPECT_EQ(BuildTechniqueTable(*e, 2), 0);
  EXPECT_EQ(e->messages, "");
}

// ObjectM3 is the only object match for the toon combinations, because Plain requires UseToon
// false. So it, EdgeM3 and ShadowM3 are each chosen although none can run, and each is named once
// however many entries hold it.
TEST_F(TechniqueTableTest, TheMessageNamesEveryTechniqueThatCannotRunOnce) {
  UseDevice(kPixelShader2);
  auto e = Load(TechniqueText("EdgeM3", "string KvlPass = \"edge\";", true) +
                TechniqueText("ObjectM3", "bool UseToon = true;", true) +
                TechniqueText("Plain", "bool UseToon = false;") +
                TechniqueText("ShadowM3", "string KvlPass = \"shadow\"; string Subset = \"1\";", true));
  EXPECT_EQ(BuildTechniqueTable(*e, 2), 1);
  std::vector<D3DXHANDLE> handles = {Technique(*e, "EdgeM3"), Technique(*e, "ObjectM3"), Technique(*e, "ShadowM3")};
  // The message lists techniques in ascending handle order, not declaration order, so the expected
  // text is built the same way.
  std::sort(handles.begin(), handles.end());  // named in handle order
  std::string expected = "Error: some techniques cannot run on this hardware:";
  for (const D3DXHANDLE h : handles) {
    D3DXTECHNIQUE_DESC desc{};
    e->effect->GetTechniqueDesc(h, &desc);
    expected += std::string(" ") + desc.Name;
  }
  EXPECT_EQ(e->messages, expected + "\n");
}

TEST_F(TechniqueTableTest, NothingIsBuiltOrCheckedWithoutSubsets) {
  UseDevice(kPixelShader2);
  auto e = Load(TechniqueText("NeedsModel3", "", true));
  e->techniqueTable.lists[PassModeEdge].push_back(nullptr);  // a previous table is emptied
  // With zero subsets, every list is cleared, including one filled beforehand, and the unrunnable
  // technique goes unchecked.
  EXPECT_EQ(BuildTechniqueTable(*e, 0), 0);
  EXPECT_EQ(e->messages, "");
  for (const auto& list : e->techniqueTable.lists) EXPECT_TRUE(list.empty());
}

// When every match is unrunnable, the last match is returned with second false. A negative subset,
// or a mode no technique declares, gives null with second true.
TEST_F(TechniqueTableTest, SelectTechniqueReturnsTheLastMatchThatCannotRun) {
  UseDevice(kPixelShader2);
  auto e = Load(TechniqueText("FirstM3", "", true) + TechniqueText("SecondM3", "", true));
  const auto chosen = SelectTechnique(*e, PassModeObject, 0, false, false, false);
  EXPECT_EQ(chosen.first, Technique(*e, "SecondM3"));
  EXPECT_FALSE(chosen.second);

  const auto negative = SelectTechnique(*e, PassModeObject, -1, false, false, false);
  EXPECT_EQ(negative.first, nullptr);
  EXPECT_TRUE(negative.second);
  const auto otherMode = SelectTechnique(*e, PassModeShadow, 0, false, false, false);
  EXPECT_EQ(otherMode.first, nullptr);
  EXPECT_TRUE(otherMode.second);
}

// Object lists are indexed by subset*8 + flags, for example 8+1+4 = 13. Other modes are indexed by
// subset alone, with the flags ignored. An index past the end, a negative subset or an unbuilt
// list all give null, and Clear empties every list.
TEST(TechniqueTableLookup, IndexesByModeSubsetAndFlags) {
  TechniqueTable table;
  // The string literals serve only as distinct handle values to compare.
  const D3DXHANDLE a = "a", b = "b";
  table.lists[PassModeObject].assign(16, nullptr);
  table.lists[PassModeObject][8 + 1 + 4] = a;  // subset 1, texture and toon
  table.lists[PassModeZplot] = {nullptr, b};
  EXPECT_EQ(table.Find(PassModeObject, 1, true, false, true), a);
  EXPECT_EQ(table.Find(PassModeObject, 1, true, true, true), nullptr);
  EXPECT_EQ(table.Find(PassModeObject, 2, false, false, false), nullptr);  // past the end
  EXPECT_EQ(table.Find(PassModeZplot, 1, true, true, true), b);           // flags play no part
  EXPECT_EQ(table.Find(PassModeZplot, -1, false, false, false), nullptr);
  EXPECT_EQ(table.Find(PassModeEdge, 0, false, false, false), nullptr);   // not built
  table.Clear();
  EXPECT_EQ(table.Find(PassModeZplot, 1, false, false, false), nullptr);
}

}  // namespace
