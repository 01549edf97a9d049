// ParseEffect: the STANDARDSGLOBAL description (SAS version, output, class, order, the
// effect-level script) and the classification of parameters by semantic, name and type.
#include <string>
#include <vector>

#include "effect/SemanticId.h"
#include "effect_file_fixture.h"

namespace {

using Names = std::vector<std::string>;

// The three techniques share one vertex shader, so every case starts from the same candidate list
// A, B, C. Any narrowing of that list comes only from the description parameter or its script.
const char kThreeTechniques[] =
    "float4 VS(float4 p : POSITION) : POSITION { return p; }\n"
    "technique A { pass P { VertexShader = compile vs_2_0 VS(); } }\n"
    "technique B { pass P { VertexShader = compile vs_2_0 VS(); } }\n"
    "technique C { pass P { VertexShader = compile vs_2_0 VS(); } }\n";

// One description case holds the declarations placed before the techniques and the technique names
// that must remain. It also holds the expected class and order numbers, the exact message text and
// the load's return code.
struct DescriptionCase {
  std::string declarations;
  Names techniques;
  // The cases map class "Scene" to 1, "SCENEORobject" to 2 and "object" to 0. They map order
  // "PreProcess" to 1, "postprocess" to 2 and "Standard" to 0, so both annotations are matched
  // ignoring case.
  int scriptClass;
  int scriptOrder;
  const char* messages;
  int rc;
};

// The default value "0.8" is the one version every case accepts. A case that passes only
// annotation text therefore tests those annotations and not the version.
std::string Global(const std::string& annotations, const std::string& value = "0.8") {
  return "float Script : STANDARDSGLOBAL < " + annotations + " > = " + value + ";";
}
// The script text is put between quotes as given, so it must not hold a double quote of its own.
std::string ScriptOf(const std::string& script) { return Global("string Script = \"" + script + "\";"); }

using ParseEffectTest = EffectFileTest;

// The description parameter is the first one with the STANDARDSGLOBAL semantic, matched ignoring
// case. Its value must be exactly 0.8 as a float ("0.80" passes, "0.81" and int 1 do not). Zero,
// negative and string values are reported as invalid rather than unsupported. Any error fails the
// load with rc 1.
TEST_F(ParseEffectTest, ReadsTheDescriptionParameter) {
  const Names all{"A", "B", "C"};
  const DescriptionCase cases[] = {
      {"", all, 0, 0, "", 0},
      {"float Script : STANDARDSGLOBAL = 0.8;", all, 0, 0, "", 0},
      {"float Desc : standardsGlobal = 0.80;", all, 0, 0, "", 0},
      {"float G : STANDARDSGLOBAL = 0.81;", all, 0, 0, "Error: SAS version '0.81' is not supported. (parameter: 'G')\n", 1},
      {"int G : STANDARDSGLOBAL = 1;", all, 0, 0, "Error: SAS version '1' is not supported. (parameter: 'G')\n", 1},
      {"float G : STANDARDSGLOBAL = 0;", all, 0, 0, "Error: SAS version is invalid. (parameter: 'G')\n", 1},
      {"float G : STANDARDSGLOBAL = -0.8;", all, 0, 0, "Error: SAS version is invalid. (parameter: 'G')\n", 1},
      {"string G : STANDARDSGLOBAL = \"0.8\";", all, 0, 0, "Error: SAS version is invalid. (parameter: 'G')\n", 1},
      {"float G : STANDARDSGLOBAL = 0.8; float H : STANDARDSGLOBAL = 2;", all, 0, 0, "", 0},  // the first one counts
      {Global("string ScriptOutput = \"Color\";"), all, 0, 0, "", 0},
      {Global("string ScriptOutput = \"Depth\";"), all, 0, 0,
       "Error: output type 'Depth' is not supported. (parameter: Script)\n", 1},
      {Global("string ScriptClass = \"Scene\";"), all, 1, 0, "", 0},
      {Global("string ScriptClass = \"SCENEORobject\";"), all, 2, 0, "", 0},
      {Global("string ScriptClass = \"object\";"), all, 0, 0, "", 0},
      {Global("string ScriptClass = \"model\";"), all, 0, 0,
       "Error: effect class 'model' is not supported. (parameter: Script)\n", 1},
      {Global("string ScriptOrder = \"PreProcess\";"), all, 0, 1, "", 0},
      {Global("string ScriptOrder = \"postprocess\";"), all, 0, 2, "", 0},
      {Global("string ScriptOrder = \"Standard\";"), all, 0, 0, "", 0},
      {Global("string ScriptOrder = \"later\";"), all, 0, 0,
       "Error: effect order 'later' is not supported. (parameter: Script)\n", 1},
      {Global("int ScriptClass = 1; float ScriptOrder = 2;"), all, 0, 0,
       "Warning: type of annotation 'ScriptClass' is invalid. ignored. (parameter: Script)\n"
       "Warning: type of annotation 'ScriptOrder' is invalid. ignored. (parameter: Script)\n", 0},
      // An error ends parsing at once: later annotations and parameters are not looked at.
      {(Global("string ScriptClass = \"model\"; string ScriptOrder = \"later\";") + " float2 D : DIFFUSE;"),
       all, 0, 0, "Error: effect class 'model' is not supported. (parameter: Script)\n", 1},
  };
  // Each case loads its declarations followed by the three techniques. rc starts at -1, so a load
  // that leaves it unset can pass neither as 0 nor as 1.
  for (const DescriptionCase& c : cases) {
    // All cases run in one loop, so the trace puts the declaration text into any failure report to
    // tell them apart.
    SCOPED_TRACE(c.declarations);
    int rc = -1;
    auto e = Load(c.declarations + "\n" + kThreeTechniques, rc);
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(e->messages, c.messages);
    // Techniques, class and order are compared only after a successful load; after an error only
    // the code and the messages are checked.
    if (c.rc == 0) {
      EXPECT_EQ(TechniqueNames(*e), c.techniques);
      EXPECT_EQ(e->scriptClass, c.scriptClass);
      EXPECT_EQ(e->scriptOrder, c.scriptOrder);
    }
  }
}

// The cases show how Technique= commands pick and order candidates. Names may repeat ("C", "A",
// "C"), and spaces inside a command are dropped ("Tech nique = B" picks B). In "?X:B:C" the known
// names are kept and the unknown X only warns. A command naming no known technique fails, as does
// a token with no '=' or with two. Any other command warns and is skipped.
TEST_F(ParseEffectTest, RunsTheEffectLevelScript) {
  const DescriptionCase cases[] = {
      {"Technique=B;", {"B"}, 0, 0, "", 0},
      {"Technique=C; Technique=A;technique=C", {"C", "A", "C"}, 0, 0, "", 0},
      {"Tech nique = B", {"B"}, 0, 0, "", 0},
      {"Technique=?X:B:C;", {"B", "C"}, 0, 0, "Warning: unknown technique name: X  (parameter: Script)\n", 0},
      {"Technique=A?B::Y", {"B"}, 0, 0, "Warning: unknown technique name: Y  (parameter: Script)\n", 0},
      {"Technique=X;", {}, 0, 0, "Error: unknown technique name: X  (parameter: Script)\n", 1},
      {"Technique=A;Dummy=1", {"A"}, 0, 0, "Warning: unsupported script command: Dummy=1  (parameter: Script)\n", 0},
      {"Technique=A;Bad;Technique=X", {}, 0, 0, "Error: script syntax error: Bad  (parameter: Script)\n", 1},
      {"Technique=A=B", {}, 0, 0, "Error: script syntax error: Technique=A=B  (parameter: Script)\n", 1},
      {"Technique=;", {}, 0, 0, "", 0},
      {"", {}, 0, 0, "", 0},  // an empty script leaves no candidate at all
  };
  // Each script goes through ScriptOf, so the description is otherwise default and class and order
  // stay 0 in every case here.
  for (const DescriptionCase& c : cases) {
    SCOPED_TRACE(c.declarations);
    int rc = -1;
    auto e = Load(ScriptOf(c.declarations) + "\n" + kThreeTechniques, rc);
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(e->messages, c.messages);
    if (c.rc == 0) {
      EXPECT_EQ(TechniqueNames(*e), c.techniques);
    }
  }
}

// A Script annotation that is not a string is warned about and ignored, so all three techniques
// stay candidates. An empty string script, by contrast, leaves no candidate at all.
TEST_F(ParseEffectTest, AScriptAnnotationOfAnotherTypeIsIgnored) {
  int rc = -1;
  auto e = Load(Global("float Script = 1;") + "\n" + kThreeTechniques, rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(e->messages, "Warning: type of annotation 'Script' is invalid. ignored. (parameter: Script)\n");
  EXPECT_EQ(TechniqueNames(*e), (Names{"A", "B", "C"}));
}

// kind is compared with the entry's kind when it is 0 or more. The messages text also fixes the
// expected return code in the loop below.
struct ClassifyCase {
  const char* declaration;
  const char* name;
  int kind;  // -1: not registered
  const char* messages;
};

// A known semantic decides first, together with its type rule: float4x3 W : WORLD fails, and so
// does float4 matWorld : WORLD despite its known name. Only when no known semantic claims a
// parameter does its name count, as with matWorld : SOMETHING. Textures with no known target
// semantic warn and get no entry. Anything else stays unregistered with no message.
TEST_F(ParseEffectTest, ClassifiesParametersBySemanticThenNameThenType) {
  const ClassifyCase cases[] = {
      {"float4x4 W : WORLD;", "W", SemanticId::World, ""},
      {"column_major float4x4 W : WorldViewProjection;", "W", SemanticId::WorldViewProjection, ""},
      {"row_major float4x4 W : viewinverse;", "W", 5, ""},
      {"float4x3 W : WORLD;", "W", -1, "Error: type of parameter 'W' is invalid (semantic: World).\n"},
      {"float3 D : DIFFUSE < string Object = \"Geometry\"; >;", "D", SemanticId::Diffuse, ""},
      {"float2 D : DIFFUSE < string Object = \"Geometry\"; >;", "D", -1,
       "Error: type of parameter 'D' is invalid (semantic: Diffuse).\n"},
      {"float4 D[2] : DIFFUSE < string Object = \"Geometry\"; >;", "D", -1,
       "Error: type of parameter 'D' is invalid (semantic: Diffuse).\n"},
      {"float S : SPECULARPOWER;", "S", SemanticId::SpecularPower, ""},
      {"float3 S : SpecularPower;", "S", SemanticId::SpecularPower, ""},
      {"float2 S : SPECULARPOWER;", "S", -1, "Error: type of parameter 'S' is invalid (semantic: SpecularPower).\n"},
      {"bool C : CONTROLOBJECT < string Name = \"a.pmd\"; >;", "C", SemanticId::ControlObject, ""},
      {"float4x4 C : CONTROLOBJECT < string Name = \"a.pmd\"; >;", "C", SemanticId::ControlObject, ""},
      {"float2 C : CONTROLOBJECT < string Name = \"a.pmd\"; >;", "C", -1,
       "Error: type of parameter 'C' is invalid (semantic: ControlObject).\n"},
      {"float T : TIME;", "T", SemanticId::Time, ""},
      {"float2 V : VIEWPORTPIXELSIZE;", "V", SemanticId::ViewportPixelSize, ""},
      {"float2 M : MOUSEPOSITION;", "M", SemanticId::MousePosition, ""},
      {"float3 M : LEFTMOUSEDOWN;", "M", SemanticId::LeftMouseDown, ""},
      {"float4 T : TOONCOLOR;", "T", SemanticId::ToonColor, ""},
      {"texture M : MATERIALTEXTURE;", "M", SemanticId::MaterialTexture, ""},
      {"texture2D M : MATERIALSPHEREMAP;", "M", SemanticId::MaterialSphereMap, ""},
      // Names of the host's default shader, when no known semantic claims the parameter.
      {"float4x4 MATWORLD;", "MATWORLD", SemanticId::MatWorld, ""},
      {"float4x4 matWorld : SOMETHING;", "matWorld", SemanticId::MatWorld, ""},
      {"float4x4 matWorldViewProj;", "matWorldViewProj", SemanticId::WorldViewProjection, ""},
      {"float4 ToonColor;", "ToonColor", SemanticId::ToonColor, ""},
      {"bool use_texture;", "use_texture", SemanticId::UseTexture, ""},
      {"float4 matWorld;", "matWorld", -1, ""},
      {"float use_toon;", "use_toon", -1, "Error: type of parameter 'use_toon' is invalid.\n"},
      {"int Use_Spheremap;", "Use_Spheremap", -1, "Error: type of parameter 'Use_Spheremap' is invalid.\n"},
      {"float4 matWorld : WORLD;", "matWorld", -1, "Error: type of parameter 'matWorld' is invalid (semantic: World).\n"},
      // Plain textures, also a texture whose semantic names a colour.
      // (one without a file or a texture shader is not set at all).
      {"texture T;", "T", -1, "Warning: texture 'T' is not available.\n"},
      {"texture2D T : DIFFUSE;", "T", -1, "Warning: texture 'T' is not available.\n"},
      {"textureCUBE T : ANYTHING;", "T", -1, "Warning: texture 'T' is not available.\n"},
      {"texture T : RENDERCOLORTARGET;", "T", SemanticId::RenderColorTarget, ""},
      {"texture T : RenderDepthStencilTarget;", "T", SemanticId::RenderDepthStencilTarget, ""},
      {"texture T : OFFSCREENRENDERTARGET;", "T", SemanticId::OffScreenRenderTarget, ""},
      {"textureCUBE T : RENDERCOLORTARGET;", "T", -1,
       "Error: type of parameter 'T' is invalid (semantic: RenderColorTarget).\n"},
      // Everything else is left alone.
      {"float4 F : SOMETHING;", "F", -1, ""},
      {"float4 F;", "F", -1, ""},
      {"string S = \"x\";", "S", -1, ""},
      {"sampler S;", "S", -1, ""},
  };
  // The expected return code comes from the text: 1 when the first message is an Error line, 0
  // when there is none or only warnings.
  for (const ClassifyCase& c : cases) {
    SCOPED_TRACE(c.declaration);
    int rc = -1;
    auto e = Load(EffectWith(c.declaration), rc);
    EXPECT_EQ(rc, *c.messages && c.messages[0] == 'E' ? 1 : 0);
    EXPECT_EQ(e->messages, c.messages);
    // Cases with kind -1 require no entry at all. The others use ASSERT on the entry so that a
    // missing one is never dereferenced for its kind.
    const ParameterEntry* entry = Entry(*e, c.name);
    if (c.kind < 0) {
      EXPECT_EQ(entry, nullptr);
    } else {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->kind, c.kind);
    }
  }
}

// A description error stops parsing at once, but a parameter type error does not. Here A and D are
// both reported, while B and use_toon still get entries, and the load fails just once with rc 1.
TEST_F(ParseEffectTest, ScansEveryParameterBeforeFailingOnce) {
  int rc = -1;
  auto e = Load(EffectWith("float4x3 A : WORLD; float4 B : AMBIENT < string Object = \"light\"; >; float C : use_toon; "
                           "bool use_toon; float2 D : EMISSIVE;"),
                rc);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(e->messages,
            "Error: type of parameter 'A' is invalid (semantic: World).\n"
            "Error: type of parameter 'D' is invalid (semantic: Emissive).\n");
  ASSERT_NE(Entry(*e, "B"), nullptr);
  // Object = "light" gives selector 1, as the register tests show for every light object.
  EXPECT_EQ(Entry(*e, "B")->objectSelector, 1);
  ASSERT_NE(Entry(*e, "use_toon"), nullptr);
  EXPECT_EQ(Entry(*e, "C"), nullptr);  // a semantic that is not known, and no known name
}

}  // namespace
