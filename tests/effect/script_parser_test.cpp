// The technique and pass script language: every command, every check and message, white space
// and case rules, and scripts that are huge or malformed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiled_effect.h"
#include "effect/ScriptParser.h"
#include "effect/TechniqueParser.h"

namespace {

// Parameters every script case can name: colour and depth-stencil targets of 2D, cube and volume
// type, a texture without a semantic, and float4, float3, float, int, bool and int2 values for the
// type checks on clear values and loop counts. CubeMap's mixed-case semantic is still accepted as
// a colour target below.
constexpr const char kParameters[] =
    "texture ScnMap : RENDERCOLORTARGET;\n"
    "texture2D ScnMap2D : RENDERCOLORTARGET;\n"
    "textureCUBE CubeMap : RenderColorTarget;\n"
    "texture3D Volume : RENDERCOLORTARGET;\n"
    "texture DepthBuffer : RENDERDEPTHSTENCILTARGET;\n"
    "textureCUBE DepthCube : RenderDepthStencilTarget;\n"
    "texture Plain;\n"
    "float4 ClearColor = {0, 0, 0, 0};\n"
    "float3 Color3 = {1, 1, 1};\n"
    "float ClearDepth = 1.0;\n"
    "float4 Vec4 = {1, 2, 3, 4};\n"
    "int LoopCount = 3;\n"
    "bool LoopFlag = true;\n"
    "float LoopFloat = 2;\n"
    "int2 Int2 = {1, 2};\n";

// Where EffectWithScript puts the Script annotation: on technique T or on its first pass P0.
// Messages then name the technique alone, or the pass and the technique.
enum Level { TechniqueLevel, PassLevel };

// A command as expected: its type, what its handle names ("P0" a pass of T, anything else a
// parameter, "" null) and its face.
struct Expected {
  // The command's type code as the parser numbers it. In the cases below, 0 is Pass, 1 to 4 are
  // RenderColorTarget0 to 3, 5 is RenderDepthStencilTarget, 6 and 7 are ClearSetColor and
  // ClearSetDepth, 8 and 9 are Clear of colour and depth, 10 and 11 are Draw of geometry and
  // buffer, 12 is ScriptExternal, and 13 to 15 are LoopByCount, LoopGetIndex and LoopEnd.
  int type;
  const char* handle;
  // Cube face or surface index taken from a [n] suffix. Target commands without a suffix expect
  // -1, and every other command expects 0.
  int face;
};

struct ScriptCase {
  Level level;
  const char* script;
  std::vector<Expected> commands;
  // Exact text expected in EffectData::messages: one line per error or warning, each ending in the
  // technique or pass context.
  const char* messages;
  // Expected return of ParseTechniquesAndPasses: 1 when any error line appears, and 0 when there
  // are none or only warnings, as the cases show.
  int result;
};

// Builds a full effect from kShaders, kParameters and technique T with passes P0 and P1 sharing
// the same shaders. The script is pasted verbatim between the annotation's quotes, on T or on P0
// by level, and P1 never carries one.
std::string EffectWithScript(Level level, const std::string& script) {
  const std::string annotation = "< string Script = \"" + script + "\"; >";
  return std::string(kShaders) + kParameters + "technique T " + (level == TechniqueLevel ? annotation : "") +
         " {\n  pass P0 " + (level == PassLevel ? annotation : "") +
         " { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); }\n"
         "  pass P1 { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); }\n}\n";
}

class ScriptParserTest : public CompiledEffectTest {
 protected:
  void ExpectCommands(const EffectData& e, const std::vector<ScriptCommand>& actual,
                      const std::vector<Expected>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    const D3DXHANDLE t = Technique(e, "T");
    for (size_t i = 0; i < expected.size(); ++i) {
      const std::string name = expected[i].handle;
      // A two-character name beginning with P is looked up as a pass of T, so parameter names in
      // the tables must not have that form; an empty name expects a null handle.
      const D3DXHANDLE handle = name.empty()      ? nullptr
                                : name[0] == 'P' && name.size() == 2 ? e.effect->GetPassByName(t, name.c_str())
                                                  : e.effect->GetParameterByName(nullptr, name.c_str());
      EXPECT_EQ(actual[i].type, expected[i].type) << "command " << i;
      EXPECT_EQ(actual[i].handle, handle) << "command " << i;
      // Guards the table itself: a misspelt expected name would resolve to null and would
      // otherwise pass against a command whose handle is also null.
      EXPECT_TRUE(!name.empty() == (handle != nullptr)) << "command " << i;
      EXPECT_EQ(actual[i].face, expected[i].face) << "command " << i;
    }
  }
};

constexpr const char kT[] = "  (technique: T)\n";

TEST_F(ScriptParserTest, CompilesEveryCommandAndReportsEveryFault) {
  // Each case compiles its own effect. An error on one command drops only that command and parsing
  // goes on, while a syntax error keeps just the commands parsed before it.
  const ScriptCase cases[] = {
      {TechniqueLevel, "", {}, "", 0},
      {TechniqueLevel,
       "RenderColorTarget0=ScnMap;RenderDepthStencilTarget=DepthBuffer;ClearSetColor=ClearColor;"
       "ClearSetDepth=ClearDepth;Clear=Color;Clear=Depth;ScriptExternal=Color;Pass=P0;",
       {{1, "ScnMap", -1}, {5, "DepthBuffer", -1}, {6, "ClearColor", 0}, {7, "ClearDepth", 0},
        {8, "", 0}, {9, "", 0}, {12, "", 0}, {0, "P0", 0}},
       "", 0},
      // White space around "=" and ";", empty commands and a missing final ";".
      {TechniqueLevel, " RenderColorTarget = ScnMap ;  ;; Pass = P1", {{1, "ScnMap", -1}, {0, "P1", 0}}, "", 0},
      {TechniqueLevel, ";;; ;Clear=Depth;;  ;", {{9, "", 0}}, "", 0},
      {TechniqueLevel, "RenderColorTarget1=ScnMap;RenderColorTarget2=ScnMap2D;RenderColorTarget3=;",
       {{2, "ScnMap", -1}, {3, "ScnMap2D", -1}, {4, "", -1}}, "", 0},
      {TechniqueLevel, "RenderColorTarget=;RenderDepthStencilTarget=;", {{1, "", -1}, {5, "", -1}}, "", 0},
      {TechniqueLevel, "RenderColorTarget0=CubeMap[3];RenderColorTarget1=ScnMap[0];RenderDepthStencilTarget=DepthCube[5];",
       {{1, "CubeMap", 3}, {2, "ScnMap", 0}, {5, "DepthCube", 5}}, "", 0},
      {TechniqueLevel, "RenderColorTarget0=ScnMap2D[3];", {}, "Error: invalid texture name: ScnMap2D[3]  (technique: T)\n", 1},
      {TechniqueLevel, "RenderColorTarget0=CubeMap;", {}, "Error: invalid texture name: CubeMap  (technique: T)\n", 1},
      {TechniqueLevel, "RenderColorTarget0=Volume;", {}, "Error: invalid texture name: Volume  (technique: T)\n", 1},
      {TechniqueLevel, "RenderColorTarget0=ClearColor;", {}, "Error: invalid texture name: ClearColor  (technique: T)\n", 1},
      {TechniqueLevel, "RenderColorTarget0=Missing;", {}, "Error: unknown texture name: Missing  (technique: T)\n", 1},
      {TechniqueLevel, "RenderColorTarget0=CubeMap[6];", {}, "Error: unknown texture name: CubeMap[6]  (technique: T)\n", 1},
      {TechniqueLevel, "RenderColorTarget0=DepthBuffer;", {}, "Error: invalid render color target: DepthBuffer  (technique: T)\n", 1},
      {TechniqueLevel, "RenderColorTarget3=Plain;", {}, "Error: invalid render color target: Plain  (technique: T)\n", 1},
      {TechniqueLevel, "RenderDepthStencilTarget=ScnMap;", {}, "Error: invalid render depth stencil target: ScnMap  (technique: T)\n", 1},
      {TechniqueLevel, "ClearSetColor=Color3;", {}, "Error: type of clear color must be 'float4': Color3  (technique: T)\n", 1},
      {TechniqueLevel, "ClearSetColor=Plain;", {}, "Error: type of clear color must be 'float4': Plain  (technique: T)\n", 1},
      {TechniqueLevel, "ClearSetColor=Nope;", {}, "Error: unknown parameter name: Nope  (technique: T)\n", 1},
      {TechniqueLevel, "ClearSetDepth=Vec4;ClearSetDepth=LoopCount;", {{7, "Vec4", 0}, {7, "LoopCount", 0}}, "", 0},
      {TechniqueLevel, "ClearSetDepth=Plain;", {}, "Error: type of clear depth must be 'float': Plain  (technique: T)\n", 1},
      {TechniqueLevel, "ClearSetDepth=Nope;", {}, "Error: unknown parameter name: Nope  (technique: T)\n", 1},
      {TechniqueLevel, "Clear=Stencil;", {}, "Warning: unknown clear type: Stencil  (technique: T)\n", 0},
      {TechniqueLevel, "Draw=Geometry;", {}, "Warning: unsupported script command: Draw=Geometry  (technique: T)\n", 0},
      {TechniqueLevel, "ScriptExternal=Depth;", {}, "Warning: unknown script external type: Depth  (technique: T)\n", 0},
      {TechniqueLevel, "LoopByCount=LoopCount;LoopGetIndex=LoopFlag;LoopEnd=whatever;LoopByCount=LoopFloat;LoopEnd=;",
       {{13, "LoopCount", 0}, {14, "LoopFlag", 0}, {15, "", 0}, {13, "LoopFloat", 0}, {15, "", 0}}, "", 0},
      {TechniqueLevel, "LoopByCount=Vec4;", {}, "Error: type of loop count must be 'int' or 'bool': Vec4  (technique: T)\n", 1},
      {TechniqueLevel, "LoopByCount=Plain;", {}, "Error: type of loop count must be 'int' or 'bool': Plain  (technique: T)\n", 1},
      {TechniqueLevel, "LoopGetIndex=Int2;", {}, "Error: type of loop index must be 'int' or 'bool': Int2  (technique: T)\n", 1},
      {TechniqueLevel, "LoopGetIndex=Nope;", {}, "Error: unknown parameter name: Nope  (technique: T)\n", 1},
      {TechniqueLevel, "Pass=P9;", {}, "Error: unknown pass name: P9  (technique: T)\n", 1},
      // Two unknown parameters: two lines, one failure; a warning alone does not fail.
      {TechniqueLevel, "ClearSetColor=A;Clear=Color;LoopByCount=B;", {{8, "", 0}},
       "Error: unknown parameter name: A  (technique: T)\nError: unknown parameter name: B  (technique: T)\n", 1},
      {TechniqueLevel, "Clear=Stencil;Pass=P9;Pass=P0;", {{0, "P0", 0}},
       "Warning: unknown clear type: Stencil  (technique: T)\nError: unknown pass name: P9  (technique: T)\n", 1},
      {TechniqueLevel, "RenderPort=anything;renderport=;", {}, "", 0},
      {TechniqueLevel, "Frobnicate = 1;Pass=P0", {{0, "P0", 0}},
       "Warning: unsupported script command: Frobnicate = 1  (technique: T)\n", 0},
      {TechniqueLevel, "CLEAR=color;ScRiPtExTeRnAl=COLOR;rendercolortarget0=ScnMap;pass=P0;LOOPEND=x",
       {{8, "", 0}, {12, "", 0}, {1, "ScnMap", -1}, {0, "P0", 0}, {15, "", 0}}, "", 0},
      // Syntax errors end parsing and quote the text up to the next ";".
      {TechniqueLevel, "Clear=Color;Pass=P0 P1;Clear=Depth;", {{8, "", 0}},
       "Error: script syntax error: Pass=P0 P1  (technique: T)\n", 1},
      {TechniqueLevel, "Clear=Color;Pass=P0;Clear", {{8, "", 0}, {0, "P0", 0}},
       "Error: script syntax error: Clear  (technique: T)\n", 1},
      {TechniqueLevel, "Clear=Color=Depth;Pass=P0;", {}, "Error: script syntax error: Clear=Color=Depth  (technique: T)\n", 1},
      {TechniqueLevel, "=Color;", {}, "Error: script syntax error: =Color  (technique: T)\n", 1},
      {TechniqueLevel, "Pass=P9;Clear-Color;", {}, "Error: unknown pass name: P9  (technique: T)\n"
                                                   "Error: script syntax error: Clear-Color  (technique: T)\n", 1},
      // Pass level: Draw instead of Pass, the pass in every message.
      {PassLevel, "Draw=Geometry;Draw=BUFFER;draw=geometry;Clear=Color;", {{10, "", 0}, {11, "", 0}, {10, "", 0}, {8, "", 0}}, "", 0},
      {PassLevel, "Pass=P0;", {}, "Warning: unsupported script command: Pass=P0  (pass: P0, technique: T)\n", 0},
      {PassLevel, "Draw=Sky;", {}, "Warning: unknown draw type: Sky  (pass: P0, technique: T)\n", 0},
      {PassLevel, "RenderColorTarget0=Missing;LoopByCount=LoopCount;", {{13, "LoopCount", 0}},
       "Error: unknown texture name: Missing  (pass: P0, technique: T)\n", 1},
      {PassLevel, "Draw=Geometry x;", {}, "Error: script syntax error: Draw=Geometry x  (pass: P0, technique: T)\n", 1},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.script);
    auto e = Compile(EffectWithScript(c.level, c.script));
    ASSERT_TRUE(e->effect);
    EXPECT_EQ(ParseTechniquesAndPasses(*e), c.result);
    EXPECT_EQ(e->messages, c.messages);
    const D3DXHANDLE technique = Technique(*e, "T");
    if (c.level == TechniqueLevel) {
      // hasScript is expected even for the empty script, because every technique-level case
      // carries the annotation.
      EXPECT_TRUE(e->techniqueInfos.at(technique).hasScript);
      ExpectCommands(*e, e->techniqueInfos.at(technique).commands, c.commands);
    } else {
      // Pass-level commands are read from the entry of pass 0, which is P0.
      ExpectCommands(*e, e->passInfos.at(e->effect->GetPass(technique, 0)).commands, c.commands);
    }
  }
}

// Feeds script text straight to ParseScript against technique T of one effect compiled in SetUp,
// without placing it in an annotation, so one compile serves every call.
class ScriptTextTest : public ScriptParserTest {
 protected:
  void SetUp() override {
    e_ = Compile(EffectWithScript(TechniqueLevel, ""));
    ASSERT_TRUE(e_->effect);
    t_ = Technique(*e_, "T");
  }
  void TearDown() override {
    // The effect is released before the base fixture's TearDown runs.
    e_.reset();
    ScriptParserTest::TearDown();
  }
  int Parse(const std::string& script) {
    // Messages accumulate in the effect, so each call starts from empty text and the checks that
    // follow see only this script's lines.
    e_->messages.clear();
    // A null pass handle parses at technique level, which is why the expected messages end in kT.
    return ParseScript(t_, nullptr, *e_, script, commands_);
  }

  std::unique_ptr<EffectData> e_;
  D3DXHANDLE t_ = nullptr;
  std::vector<ScriptCommand> commands_;
};

TEST_F(ScriptTextTest, LineBreaksAndTabsAreWhiteSpace) {
  // Tabs, line feeds and carriage returns count as blanks on either side of = and ;, and a newline
  // after the last command adds nothing.
  EXPECT_EQ(Parse("\n\tClear =\r\n Color\n;\n Pass\t=P0\n"), 0);
  EXPECT_EQ(e_->messages, "");
  ExpectCommands(*e_, commands_, {{8, "", 0}, {0, "P0", 0}});
  EXPECT_EQ(Parse("  \n\t "), 0);
  EXPECT_TRUE(commands_.empty());  // the output is emptied first
}

TEST_F(ScriptTextTest, AMegabyteOfCommandsCompilesInOnePass) {
  std::string script;
  size_t count = 0;
  // Appends Pass with three empty commands on even counts and a spaced Clear with one empty
  // command on odd counts until the text reaches 1 MiB; count ends as the number of real commands.
  while (script.size() < (1u << 20)) {
    script += count % 2 ? "Clear = Color ;  ;\n" : "Pass=P1;;;;";
    ++count;
  }
  EXPECT_EQ(Parse(script), 0);
  EXPECT_EQ(e_->messages, "");
  ASSERT_EQ(commands_.size(), count);
  // The last append used index count - 1. For example, count 5 means the last index was 4, which
  // is even, so the last command is a Pass.
  EXPECT_EQ(commands_.back().type, (count - 1) % 2 ? ScriptClearColor : ScriptPass);
}

TEST_F(ScriptTextTest, AMegabyteOfSeparatorsOrBlanksIsAnEmptyScript) {
  // Three fillers of over a megabyte: only semicolons, only spaces, and blanks followed by
  // semicolons. Each must parse to nothing and produce no message.
  for (const std::string& filler : {std::string(1u << 20, ';'), std::string(1u << 20, ' '), std::string("; \t\n") + std::string(1u << 20, ';')}) {
    EXPECT_EQ(Parse(filler), 0);
    EXPECT_TRUE(commands_.empty());
    EXPECT_EQ(e_->messages, "");
  }
}

TEST_F(ScriptTextTest, HugeMalformedScriptsGiveOneMessage) {
  // A one-megabyte word with no = gives a single syntax error quoting the whole word.
  const std::string word(1u << 20, 'w');
  EXPECT_EQ(Parse(word), 1);
  EXPECT_EQ(e_->messages, "Error: script syntax error: " + word + kT);

  // With a = in front, the same word is read as a pass name, so the fault becomes an unknown pass
  // instead of syntax.
  EXPECT_EQ(Parse("Pass=" + word + ";"), 1);
  EXPECT_EQ(e_->messages, "Error: unknown pass name: " + word + kT);

  std::string spaced;
  while (spaced.size() < (1u << 20)) spaced += "a  ";
  // The syntax error stops parsing, so Clear=Depth after it is never added and only the first
  // Clear remains.
  EXPECT_EQ(Parse("Clear=Color;" + spaced + ";Clear=Depth"), 1);
  EXPECT_EQ(commands_.size(), 1u);
  spaced.erase(spaced.find_last_not_of(' ') + 1);  // blanks before ";" belong to the separator
  EXPECT_EQ(e_->messages, "Error: script syntax error: " + spaced + kT);

  // When the texture itself is unknown, the [1] suffix stays in the quoted name.
  EXPECT_EQ(Parse("RenderColorTarget0=" + word + "[1];"), 1);
  EXPECT_EQ(e_->messages, "Error: unknown texture name: " + word + "[1]" + kT);
}

TEST_F(ScriptTextTest, AMegabyteScriptAnnotationInAnEffectFile) {
  std::string script;
  size_t count = 0;
  while (script.size() < (1u << 20)) {
    // Each repetition adds three commands, so count grows by three per loop. The annotation passes
    // 1 MiB and goes through the effect compiler as well as the parser.
    script += "RenderColorTarget0=ScnMap; Pass=P0; RenderColorTarget0=;";
    count += 3;
  }
  auto e = Compile(EffectWithScript(TechniqueLevel, script));
  ASSERT_TRUE(e->effect);
  EXPECT_EQ(ParseTechniquesAndPasses(*e), 0);
  EXPECT_EQ(e->techniqueInfos.at(Technique(*e, "T")).commands.size(), count);
}

}  // namespace
