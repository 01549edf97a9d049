// Technique and pass annotations: pass mode, material flags, subsets, scripts, the shader-model
// rule, and the messages of each fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiled_effect.h"
#include "effect/TechniqueParser.h"

namespace {

using Ranges = std::vector<SubsetRange>;

// The technique is appended to kShaders with one model-2 pass. With empty annotations the
// angle-bracket block is left out entirely, so the "" case tests a technique with no annotation
// block. For example, "int X = 1;" gives "technique T < int X = 1; > { pass P0 ... }".
std::string OnePassTechnique(const std::string& annotations) {
  const std::string block = annotations.empty() ? "" : " < " + annotations + " >";
  return std::string(kShaders) + "technique T" + block +
         " { pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }\n";
}

// In the flag fields, -1 means the annotation was not given and 0 or 1 is the value read. messages
// is the exact text expected, with several faults concatenated in order.
struct AnnotationCase {
  const char* annotations;
  int passMode;
  int useTexture, useSpheremap, useToon;
  Ranges subsets;
  const char* messages;
};

using TechniqueAnnotations = CompiledEffectTest;

// KvlPass is matched ignoring case in both its name and its value, giving object 0, object_ss 1,
// shadow 2, edge 3, zplot 4. An unknown value or a non-string type leaves the mode at 0 and adds a
// message. Numeric UseX values are read as bool, while a string UseX is an error. Unknown
// annotations are ignored. Even after a fault, valid stays true and no script is recorded.
TEST_F(TechniqueAnnotations, SetModeFlagsAndSubsetsOrReportTheFault) {
  const AnnotationCase cases[] = {
      {"", 0, -1, -1, -1, {}, ""},
      {"string KvlPass = \"object\";", 0, -1, -1, -1, {}, ""},
      {"string KvlPass = \"Object_SS\";", 1, -1, -1, -1, {}, ""},
      {"string kvlpass = \"SHADOW\";", 2, -1, -1, -1, {}, ""},
      {"string KvlPass = \"edge\";", 3, -1, -1, -1, {}, ""},
      {"string KVLPASS = \"zplot\";", 4, -1, -1, -1, {}, ""},
      {"string KvlPass = \"Outline\";", 0, -1, -1, -1, {}, "Error: unknown pass mode: Outline  (technique: T)\n"},
      {"int KvlPass = 2;", 0, -1, -1, -1, {}, "Error: type of annotation 'KvlPass' is invalid. (technique: T)\n"},
      {"bool UseTexture = true; bool UseSpheremap = false; bool usetoon = true;", 0, 1, 0, 1, {}, ""},
      {"int UseTexture = 1; float UseToon = 0;", 0, 1, -1, 0, {}, ""},  // D3DX reads numbers as bool
      {"string UseToon = \"yes\";", 0, -1, -1, -1, {}, "Error: type of annotation 'UseToon' is invalid. (technique: T)\n"},
      {"string Subset = \"0-2,5\";", 0, -1, -1, -1, {{0, 2}, {5, 5}}, ""},
      {"string Subset = \"3-\";", 0, -1, -1, -1, {{3, kSubsetOpenEnd}}, ""},
      {"string Subset = \"\";", 0, -1, -1, -1, {{kSubsetOpenEnd, kSubsetOpenEnd}}, ""},
      {"string Subset = \"1-2-3\";", 0, -1, -1, -1, {}, "Error: invalid subset range: '1-2-3' (technique: T)\n"},
      {"string Subset = \"-1\";", 0, -1, -1, -1, {}, "Error: invalid subset range: '-1' (technique: T)\n"},
      {"string Subset = \"a\";", 0, -1, -1, -1, {}, "Error: invalid subset range: 'a' (technique: T)\n"},
      {"int Subset = 3;", 0, -1, -1, -1, {}, "Error: type of annotation 'Subset' is invalid. (technique: T)\n"},
      {"float Script = 1;", 0, -1, -1, -1, {}, "Error: type of annotation 'Script' is invalid. (technique: T)\n"},
      {"string Other = \"x\"; int Foo = 1;", 0, -1, -1, -1, {}, ""},
      // Every annotation is read even after a fault.
      {"int KvlPass = 1; string Subset = \"x\"; bool UseToon = true;", 0, -1, -1, 1, {},
       "Error: type of annotation 'KvlPass' is invalid. (technique: T)\n"
       "Error: invalid subset range: 'x' (technique: T)\n"},
  };
  for (const AnnotationCase& c : cases) {
    SCOPED_TRACE(c.annotations);
    auto e = Compile(OnePassTechnique(c.annotations));
    ASSERT_TRUE(e->effect);
    const D3DXHANDLE t = Technique(*e, "T");
    // The return value is 1 exactly when a message was expected, so a fault both reports text and
    // signals failure.
    EXPECT_EQ(ParseTechnique(*e, t), c.messages[0] ? 1 : 0);
    EXPECT_EQ(e->messages, c.messages);
    // at() throws if no entry exists, so this also checks that the info is stored even when
    // parsing reported a fault.
    const TechniqueInfo& info = e->techniqueInfos.at(t);
    EXPECT_EQ(info.passMode, c.passMode);
    EXPECT_EQ(info.useTexture, c.useTexture);
    EXPECT_EQ(info.useSpheremap, c.useSpheremap);
    EXPECT_EQ(info.useToon, c.useToon);
    EXPECT_EQ(Ranges(info.subsets.begin(), info.subsets.end()), c.subsets);
    EXPECT_TRUE(info.valid);
    EXPECT_FALSE(info.hasScript);
  }
}

// The Script annotation is compiled into commands in their written order, and Pass=P0 is resolved
// to the handle GetPassByName returns for that pass. A pass name the technique lacks makes
// ParseTechnique return 1 with the exact message, including the two spaces before the parenthesis.
TEST_F(TechniqueAnnotations, CompileTheTechniqueScript) {
  auto e = Compile(OnePassTechnique("string Script = \"Pass=P0; ScriptExternal=Color;\";"));
  const D3DXHANDLE t = Technique(*e, "T");
  EXPECT_EQ(ParseTechnique(*e, t), 0);
  const TechniqueInfo& info = e->techniqueInfos.at(t);
  EXPECT_TRUE(info.hasScript);
  ASSERT_EQ(info.commands.size(), 2u);
  EXPECT_EQ(info.commands[0].type, ScriptPass);
  EXPECT_EQ(info.commands[0].handle, e->effect->GetPassByName(t, "P0"));
  EXPECT_EQ(info.commands[1].type, ScriptExternalColor);

  auto bad = Compile(OnePassTechnique("string Script = \"Pass=P9;\";"));
  EXPECT_EQ(ParseTechnique(*bad, Technique(*bad, "T")), 1);
  EXPECT_EQ(bad->messages, "Error: unknown pass name: P9  (technique: T)\n");
}

// UseDevice sets the capabilities the effect is checked against. A technique the device cannot run
// is marked invalid without any message and without a failing return, so validity is kept apart
// from parse errors.
TEST_F(TechniqueAnnotations, ValidIsFalseWhenTheDeviceCannotRunTheTechnique) {
  UseDevice(0xFFFF0200);
  auto e = Compile(std::string(kShaders) +
                   "technique Model3 { pass P0 { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }\n"
                   "technique Model2 { pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }\n");
  EXPECT_EQ(ParseTechniquesAndPasses(*e), 0);
  EXPECT_FALSE(e->techniqueInfos.at(Technique(*e, "Model3")).valid);
  EXPECT_TRUE(e->techniqueInfos.at(Technique(*e, "Model2")).valid);
  EXPECT_EQ(e->messages, "");
}

// A null profile leaves that shader assignment out of the pass text entirely.
struct ShaderCase {
  const char* vertexProfile;  // null: no vertex shader
  const char* pixelProfile;
  bool compatible;
};

using PassShaderVersions = CompiledEffectTest;

// Every pass carries an int Script annotation, which is an invalid type. A compatible pair
// therefore reports the Script type error, while an incompatible pair reports only the version
// error, which shows the version check comes first and ends the pass's parsing. Either way
// ParsePass returns 1 and the pass still gets an entry.
TEST_F(PassShaderVersions, ModelThreeOnlyWithModelThree) {
  const ShaderCase cases[] = {
      {"vs_2_0", "ps_2_0", true},  {"vs_3_0", "ps_3_0", true},   {"vs_1_1", "ps_2_0", true},
      {nullptr, "ps_2_0", true},   {nullptr, nullptr, true},     {"vs_2_0", "ps_3_0", false},
      {"vs_3_0", "ps_2_0", false}, {nullptr, "ps_3_0", false},   {"vs_3_0", nullptr, false},
  };
  for (const ShaderCase& c : cases) {
    std::string pass;
    if (c.vertexProfile) pass += std::string("VertexShader = compile ") + c.vertexProfile + " VS(); ";
    if (c.pixelProfile) pass += std::string("PixelShader = compile ") + c.pixelProfile + " PS(); ";
    SCOPED_TRACE(pass);
    // The pass's Script annotation is not even read when the versions do not go together.
    auto e = Compile(std::string(kShaders) + "technique T { pass P0 < int Script = 1; > { " + pass + "} }\n");
    const D3DXHANDLE t = Technique(*e, "T");
    const D3DXHANDLE p = e->effect->GetPass(t, 0);
    EXPECT_EQ(ParsePass(*e, t, p, 0), 1);
    EXPECT_EQ(e->messages,
              c.compatible ? "Error: type of annotation 'Script' is invalid. (pass: P0, technique: T)\n"
                           : "Error: vs_3_0 or ps_3_0 may not be used with any other shader versions. (pass: P0, technique: T)\n");
    EXPECT_EQ(e->passInfos.count(p), 1u);
  }
}

// The rule is checked directly on version numbers, without compiling an effect. A zero paired with
// 0x0202 passes, but a zero paired with 0x0300 fails, from either side.
TEST(ShaderVersionRule, VersionPairs) {
  EXPECT_TRUE(ShaderVersionsCompatible(0x0200, 0x0200));
  EXPECT_TRUE(ShaderVersionsCompatible(0x0101, 0x0200));
  EXPECT_TRUE(ShaderVersionsCompatible(0, 0x0202));
  EXPECT_TRUE(ShaderVersionsCompatible(0x0300, 0x0300));
  EXPECT_FALSE(ShaderVersionsCompatible(0x0200, 0x0300));
  EXPECT_FALSE(ShaderVersionsCompatible(0x0300, 0));
  EXPECT_FALSE(ShaderVersionsCompatible(0, 0x0300));
}

using PassAnnotations = CompiledEffectTest;

// passIndex is the pass's position within its technique. The Script annotation name is matched
// ignoring case ("script"). An empty script still sets hasScript, with no commands, and other
// annotations beside it are ignored.
TEST_F(PassAnnotations, IndexAndScriptOfEveryPass) {
  auto e = Compile(std::string(kShaders) +
                   "technique T {\n"
                   "  pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); }\n"
                   "  pass P1 < string script = \"Draw=Buffer;\"; > { PixelShader = compile ps_2_0 PS(); }\n"
                   "  pass P2 < string Script = \"\"; string Other = \"x\"; > { }\n"
                   "}\n");
  EXPECT_EQ(ParseTechniquesAndPasses(*e), 0);
  EXPECT_EQ(e->messages, "");
  const D3DXHANDLE t = Technique(*e, "T");
  const PassInfo& p0 = e->passInfos.at(e->effect->GetPass(t, 0));
  const PassInfo& p1 = e->passInfos.at(e->effect->GetPass(t, 1));
  const PassInfo& p2 = e->passInfos.at(e->effect->GetPass(t, 2));
  EXPECT_EQ(p0.passIndex, 0);
  EXPECT_FALSE(p0.hasScript);
  EXPECT_EQ(p1.passIndex, 1);
  EXPECT_TRUE(p1.hasScript);
  ASSERT_EQ(p1.commands.size(), 1u);
  EXPECT_EQ(p1.commands[0].type, ScriptDrawBuffer);
  EXPECT_EQ(p2.passIndex, 2);
  EXPECT_TRUE(p2.hasScript);  // an empty script is a script without commands
  EXPECT_TRUE(p2.commands.empty());
}

// A fault stops neither the loop over techniques nor the loop over passes. Messages arrive in
// technique order, then pass order: A's type error, then B0's, then B1's version error, since a
// ps_3_0 pass without a vertex shader fails the rule. B2 is still parsed with its command, and all
// 2 techniques and 4 passes get infos.
TEST_F(PassAnnotations, EveryTechniqueAndPassIsParsedAfterAFailure) {
  auto e = Compile(std::string(kShaders) +
                   "technique A < int KvlPass = 0; > { pass A0 { PixelShader = compile ps_2_0 PS(); } }\n"
                   "technique B {\n"
                   "  pass B0 < int Script = 0; > { PixelShader = compile ps_2_0 PS(); }\n"
                   "  pass B1 < string Script = \"Clear=Stencil;\"; > { PixelShader = compile ps_3_0 PS(); }\n"
                   "  pass B2 < string Script = \"Draw=Geometry;\"; > { PixelShader = compile ps_2_0 PS(); }\n"
                   "}\n");
  EXPECT_EQ(ParseTechniquesAndPasses(*e), 1);
  EXPECT_EQ(e->messages,
            "Error: type of annotation 'KvlPass' is invalid. (technique: A)\n"
            "Error: type of annotation 'Script' is invalid. (pass: B0, technique: B)\n"
            "Error: vs_3_0 or ps_3_0 may not be used with any other shader versions. (pass: B1, technique: B)\n");
  EXPECT_EQ(e->techniqueInfos.size(), 2u);
  EXPECT_EQ(e->passInfos.size(), 4u);
  const PassInfo& b2 = e->passInfos.at(e->effect->GetPass(Technique(*e, "B"), 2));
  ASSERT_EQ(b2.commands.size(), 1u);
  EXPECT_EQ(b2.commands[0].type, ScriptDrawGeometry);
}

TEST_F(PassAnnotations, OnlyTheListedTechniquesAreParsed) {
  auto e = Compile(std::string(kShaders) +
                   "technique A < int KvlPass = 0; > { pass P0 { } }\n"
                   "technique B { pass P0 { } }\n");
  const D3DXHANDLE b = Technique(*e, "B");
  // When techniques is non-empty, only the listed techniques are parsed. A repeated handle still
  // yields a single info, and A's faulty annotation produces no message because A is never read.
  e->techniques = {b, b};  // as an effect-level script may list them
  EXPECT_EQ(ParseTechniquesAndPasses(*e), 0);
  EXPECT_EQ(e->messages, "");
  EXPECT_EQ(e->techniqueInfos.count(Technique(*e, "A")), 0u);
  EXPECT_EQ(e->techniqueInfos.count(b), 1u);
}

}  // namespace
