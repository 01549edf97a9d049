// Loads from the effect cache copy the reading kept with the compilation: a clone must come out
// exactly as a full reading of it would (parameters, techniques, passes, scripts, messages), with
// handles of its own effect and resources of its own.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <winsim/control.h>

#include "effect/DXEffectCache.h"
#include "effect/EffectLoading.h"
#include "effect_file_fixture.h"

namespace {

// A description with an effect-level script, every kind of annotated parameter, a render target,
// and technique and pass scripts naming parameters and passes.
constexpr char kRichEffect[] =
    "float Script : STANDARDSGLOBAL < string ScriptClass = \"sceneorobject\"; string ScriptOrder = \"standard\";\n"
    "  string Script = \"Technique=Second;\"; > = 0.8;\n"
    "float4x4 LightWVP : WORLDVIEWPROJECTION < string Object = \"Light\"; >;\n"
    "float4 Dif : DIFFUSE < string Object = \"Light\"; >;\n"
    "float4 Spc : SPECULAR < string Object = \"Geometry\"; >;\n"
    "float T : TIME < bool SyncInEditMode = true; >;\n"
    "float3 Pos : CONTROLOBJECT < string Name = \"Lamp\"; string Item = \"X\"; >;\n"
    "bool Shown : CONTROLOBJECT < string Name = \"Lamp\"; >;\n"
    "texture Scn : RENDERCOLORTARGET < float2 ViewPortRatio = {0.5, 0.5}; >;\n"
    "float4 ClearColor = {0, 0, 0, 1};\n"
    "float4 VS(float4 p : POSITION) : POSITION { return mul(p, LightWVP); }\n"
    "float4 PS() : COLOR { return Dif + Spc * T + float4(Pos, 1); }\n"
    "technique First < string KvlPass = \"edge\"; > { pass P { VertexShader = compile vs_2_0 VS(); } }\n"
    "technique Second < string Subset = \"0-2\"; bool UseTexture = true;\n"
    "  string Script = \"RenderColorTarget0=Scn;ClearSetColor=ClearColor;Clear=Color;Pass=A;RenderColorTarget0=;Pass=B;\"; > {\n"
    "  pass A < string Script = \"Draw=Buffer;\"; > { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); }\n"
    "  pass B { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); }\n"
    "}\n";

// Each naming helper asks the given effect object and falls back to "?" when the handle is null,
// the call fails or the description has no name. A handle that this object does not know therefore
// prints differently from a real name.
std::string ParameterName(ID3DXEffect* fx, D3DXHANDLE h) {
  D3DXPARAMETER_DESC desc{};
  return h && SUCCEEDED(fx->GetParameterDesc(h, &desc)) && desc.Name ? desc.Name : "?";
}

std::string PassName(ID3DXEffect* fx, D3DXHANDLE h) {
  D3DXPASS_DESC desc{};
  return h && SUCCEEDED(fx->GetPassDesc(h, &desc)) && desc.Name ? desc.Name : "?";
}

std::string TechniqueName(ID3DXEffect* fx, D3DXHANDLE h) {
  D3DXTECHNIQUE_DESC desc{};
  return h && SUCCEEDED(fx->GetTechniqueDesc(h, &desc)) && desc.Name ? desc.Name : "?";
}

// Each command prints as [type target face]. A Pass command's handle is named as a pass, any other
// as a parameter, and a null handle prints as "-".
void DescribeCommands(std::ostream& out, ID3DXEffect* fx, const std::vector<ScriptCommand>& commands) {
  for (const ScriptCommand& c : commands) {
    const std::string target = !c.handle ? "-" : c.type == ScriptPass ? PassName(fx, c.handle) : ParameterName(fx, c.handle);
    out << " [" << c.type << " " << target << " " << c.face << "]";
  }
}

// Everything a reading gives an effect, with its handles named through the effect's own object
// (a handle of another effect object does not name anything there).
std::string Describe(const EffectData& e) {
  // The header holds class, order, messages and the techniques in their stored order. That order
  // matters, so the header is kept out of the sorting below.
  ID3DXEffect* fx = e.effect.Get();
  std::ostringstream out;
  out << "class " << e.scriptClass << " order " << e.scriptOrder << "\nmessages " << e.messages << "\ntechniques";
  for (D3DXHANDLE t : e.techniques) out << " " << TechniqueName(fx, t);
  out << "\n";
  // The maps are ordered by handle value, which differs between effect objects.
  std::vector<std::string> lines;
  // line() moves what out holds into lines and empties out, so each map entry becomes one separate
  // string.
  auto line = [&] {
    lines.push_back(out.str());
    out.str("");
  };
  // head takes the header text before out is emptied and reused for the entries.
  std::ostringstream head;
  head << out.str();
  out.str("");
  for (const auto& [handle, p] : e.parameters) {
    // "handle 1" shows that the entry's own handle equals its map key. The texture is given only
    // as present or absent, since its pointer differs between loads.
    out << ParameterName(fx, handle) << ": handle " << (p.handle == handle) << " kind " << p.kind << " n " << p.elementCount
        << " bool " << p.boolType << " object " << p.objectSelector << " control " << p.controlName << "/"
        << p.controlItem << " texture " << (p.textureData != nullptr) << "\n";
    line();
  }
  for (const auto& [handle, t] : e.techniqueInfos) {
    out << TechniqueName(fx, handle) << ": mode " << t.passMode << " script " << t.hasScript << " flags "
        << int{t.useTexture} << int{t.useSpheremap} << int{t.useToon} << " valid " << t.valid << " plain " << t.plain
        << " subsets " << t.subsets.size() << " passes";
    // Passes print as name#index, so both the pass chosen and its position must match.
    for (const TechniquePass& p : t.passes) out << " " << PassName(fx, p.handle) << "#" << p.index;
    DescribeCommands(out, fx, t.commands);
    out << "\n";
    line();
  }
  for (const auto& [handle, p] : e.passInfos) {
    out << PassName(fx, handle) << ": index " << p.passIndex << " script " << p.hasScript;
    DescribeCommands(out, fx, p.commands);
    out << "\n";
    line();
  }
  // Sorting the entry lines by text makes the result independent of handle order. Two effects with
  // equal contents then describe alike.
  std::sort(lines.begin(), lines.end());
  for (const std::string& l : lines) head << l;
  // The technique table follows the sorted lines, one row per mode index, with "-" for an empty
  // slot.
  for (size_t mode = 0; mode < e.techniqueTable.lists.size(); ++mode) {
    head << "table " << mode << ":";
    for (D3DXHANDLE t : e.techniqueTable.lists[mode]) head << " " << (t ? TechniqueName(fx, t) : "-");
    head << "\n";
  }
  return head.str();
}

using ParsedEffectSharing = EffectFileTest;

// The first load reads the file and leaves a parsed reading in the cache. With creation from the
// file made to fail, the second load can only succeed by cloning from that cache. Its full
// description must then match the first one's.
TEST_F(ParsedEffectSharing, ACloneReadsAsTheCompilationDidWithItsOwnHandlesAndTargets) {
  const std::string path = Write("rich.fx", kRichEffect);
  auto first = NewEffect(path);
  ASSERT_EQ(LoadEffect(*first, 3), 0) << first->messages;
  ASSERT_TRUE(first->cache && first->cache->Parsed());

  winsim::InjectFault("D3DXCreateEffectFromFileA", 1, E_FAIL);  // the second load must clone
  auto second = NewEffect(path);
  ASSERT_EQ(LoadEffect(*second, 3), 0) << second->messages;
  // Both loads of the same path share one cache object.
  ASSERT_EQ(second->cache, first->cache);
  EXPECT_EQ(Describe(*second), Describe(*first));

  // Each load's handles are its own effect's, and so are its targets.
  for (const char* name : {"LightWVP", "Pos", "Scn"}) {
    const ParameterEntry* a = Entry(*first, name);
    const ParameterEntry* b = Entry(*second, name);
    ASSERT_TRUE(a && b) << name;
    // The recorded handle must be the very one the second effect returns for that name, not the
    // first effect's handle.
    EXPECT_EQ(b->handle, second->effect->GetParameterByName(nullptr, name)) << name;
  }
  const ParameterEntry* firstTarget = Entry(*first, "Scn");
  const ParameterEntry* secondTarget = Entry(*second, "Scn");
  ASSERT_TRUE(firstTarget->textureData && secondTarget->textureData);
  // The render target is made per load: both the texture object and the textureData record differ
  // from the first load's.
  EXPECT_NE(secondTarget->textureData->texture.Get(), firstTarget->textureData->texture.Get());
  EXPECT_NE(secondTarget->textureData.get(), firstTarget->textureData.get());
}

// Warnings raised while reading, a missing Object and an unsupported object type, are kept with
// the reading. A load that clones repeats them word for word.
TEST_F(ParsedEffectSharing, ACloneRepeatsTheWarningsOfTheReading) {
  const std::string path = Write("warn.fx", EffectWith("float4 D : DIFFUSE;\nfloat3 P : POSITION < string Object = \"Sun\"; >;"));
  auto first = NewEffect(path);
  ASSERT_EQ(LoadEffect(*first, 1), 0) << first->messages;
  ASSERT_TRUE(first->cache->Parsed());
  auto second = NewEffect(path);
  ASSERT_EQ(LoadEffect(*second, 1), 0);
  EXPECT_EQ(second->messages,
            "Warning: annotation 'Object' is not found. ignored. (parameter: D)\n"
            "Warning: object type 'Sun' is not supported. ignored. (parameter: P)\n");
  EXPECT_EQ(Describe(*second), Describe(*first));
}

TEST_F(ParsedEffectSharing, WhatOneLoadChangesDoesNotReachTheNext) {
  const std::string path = Write("rich.fx", kRichEffect);
  auto first = NewEffect(path);
  ASSERT_EQ(LoadEffect(*first, 3), 0) << first->messages;
  // The description is taken before the first load's records are altered.
  const std::string reading = Describe(*first);

  // A load's records are its own to change (SyncInEditMode switches kinds, scripts are run).
  for (auto& [handle, p] : first->parameters) {
    p.kind = 0;
    p.controlName = "changed";
  }
  for (auto& [handle, t] : first->techniqueInfos) {
    t.passes.clear();
    t.commands.clear();
  }
  first->messages.clear();
  auto second = NewEffect(path);
  ASSERT_EQ(LoadEffect(*second, 3), 0);
  ASSERT_EQ(second->cache, first->cache);
  // Named through the first effect, the second's handles would not read alike.
  first.reset();
  auto third = NewEffect(path);
  ASSERT_EQ(LoadEffect(*third, 3), 0);
  EXPECT_EQ(Describe(*second), reading);
  EXPECT_EQ(Describe(*third), reading);
}

// A reading that ends in an error is not stored, so Parsed() stays null. The second load reads the
// file again and fails with the same messages, while the cache object itself is still shared.
TEST_F(ParsedEffectSharing, AFailedReadingIsNotKeptAndEveryLoadReadsAndFailsAlike) {
  const std::string path = Write("bad.fx", EffectWith("float3x4 W : WORLD;\nfloat4 D : DIFFUSE;"));
  auto first = NewEffect(path);
  auto second = NewEffect(path);
  EXPECT_EQ(LoadEffect(*first, 1), 1);
  EXPECT_EQ(LoadEffect(*second, 1), 1);
  ASSERT_TRUE(first->cache);
  EXPECT_EQ(second->cache, first->cache);
  EXPECT_EQ(first->cache->Parsed(), nullptr);
  EXPECT_EQ(second->messages, first->messages);
  EXPECT_NE(first->messages.find("Error: type of parameter 'W' is invalid"), std::string::npos);
}

}  // namespace
