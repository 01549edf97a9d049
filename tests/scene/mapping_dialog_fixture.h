// Scene tests of the effect mapping dialog: the real plug-in in the simulated host with a scene
// of models (one with subsets), accessories, two offscreen targets and a post-processing
// carrier, all with effect files of the test's own; steps given as the scene file's JSON, and
// the dialog read back through its "dialog" lines.
#pragma once

#include <string>
#include <vector>

#include "scene/offscreen_scene_fixture.h"
#include "simhost/output.h"
#include "simhost/scene_reader.h"

class MappingDialogSceneTest : public TargetSceneTest {
 protected:
  void SetUp() override {
    TargetSceneTest::SetUp();
    startFolder_ = std::filesystem::current_path();
    ObjectEffect("Hero.fx", "HeroTec");
    ObjectEffect("Toon.fx", "ToonTec");
    ObjectEffect("Plain.fx", "PlainTec");
    TargetEffect("Caster.fx", "ShadowRT", "Shadow map", "", "CasterTec");
    TargetEffect("Mirror.fx", "MirrorRT", "Mirror image", "self = hide; * = none", "MirrorTec");
    PostEffect("Glow.fx");
  }
  void TearDown() override {
    TargetSceneTest::TearDown();
    // The plug-in's file dialogs may have moved the current directory.
    std::filesystem::current_path(startFolder_);
  }

  // An object effect with one technique for the object pass.
  void ObjectEffect(const std::string& name, const std::string& technique) {
    Write(name, "float4x4 WorldViewProjection : WORLDVIEWPROJECTION;\n"
                "float4 VS(float4 p : POSITION) : POSITION { return mul(p, WorldViewProjection); }\n"
                "float4 PS() : COLOR { return 1; }\n"
                "technique " + technique + " < string KvlPass = \"object\"; > {\n"
                "  pass P { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); }\n}\n");
  }
  // An object effect that declares an offscreen target.
  void TargetEffect(const std::string& name, const std::string& target, const std::string& description,
                    const std::string& rules, const std::string& technique) {
    Write(name, "float4x4 WorldViewProjection : WORLDVIEWPROJECTION;\n"
                "texture " + target + " : OFFSCREENRENDERTARGET < string Description = \"" + description +
                "\"; int Width = 16; int Height = 16;" +
                (rules.empty() ? std::string() : " string DefaultEffect = \"" + rules + "\";") + " >;\n"
                "float4 VS(float4 p : POSITION) : POSITION { return mul(p, WorldViewProjection); }\n"
                "float4 PS() : COLOR { return 1; }\n"
                "technique " + technique + " < string KvlPass = \"object\"; > {\n"
                "  pass P { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); }\n}\n");
  }
  void PostEffect(const std::string& name) {
    Write(name, "float Script : STANDARDSGLOBAL < string ScriptOutput = \"color\"; string ScriptClass = \"scene\";"
                " string ScriptOrder = \"postprocess\"; > = 0.8;\n"
                "float4 VS(float4 p : POSITION) : POSITION { return p; }\n"
                "float4 PS() : COLOR { return 1; }\n"
                "technique Post < string Script = \"ScriptExternal=Color; Pass=P;\"; > {\n"
                "  pass P < string Script = \"Draw=Buffer;\"; > { VertexShader = compile vs_2_0 VS();"
                " PixelShader = compile ps_2_0 PS(); }\n}\n");
  }

  // The scene: Hero (3 subsets, Hero.fx), Girl (no effect), Caster (declares ShadowRT), the
  // accessory Mirror (declares MirrorRT with rules) and Glow (post-processing), one frame drawn.
  simhost::Simulation& StartScene(const std::string& language = "english") {
    simhost::Simulation& run = Start(
        "{\"window\": {\"language\": \"" + language + "\"},"
        " \"models\": [{\"id\": 1, \"file\": \"" + Json(Path("Hero.pmd")) + "\", \"order\": 1, \"subsets\": 3},"
        "              {\"id\": 2, \"file\": \"" + Json(Path("Girl.pmd")) + "\", \"order\": 2},"
        "              {\"id\": 3, \"file\": \"" + Json(Path("Caster.pmd")) + "\", \"order\": 3}],"
        " \"accessories\": [{\"id\": 4, \"file\": \"" + Json(Path("Mirror.x")) + "\", \"order\": 1},"
        "                   {\"id\": 5, \"file\": \"" + Json(Path("Glow.x")) + "\", \"order\": 2}]}",
        PluginPath(), Folder());
    run.Frame();
    return run;
  }

  // Plays one timeline step given as JSON (file names relative to the test's folder).
  void Step(const std::string& json) {
    simhost::Scene scene;
    std::string error;
    ASSERT_TRUE(simhost::ReadSceneText("{\"timeline\": [" + json + "]}", Folder(), scene, error)) << error;
    sim->Run(scene.timeline.at(0).action);
  }
  void Frame() { sim->Frame(); }

  // What the dialog shows now, without the "dialog " of each line.
  std::vector<std::string> Show() {
    const size_t before = Printed("dialog").size();
    Step(R"({"mappingDialog": "show"})");
    const std::vector<std::string> lines = Printed("dialog");
    return {lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()};
  }
  // The rows of Show().
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (const std::string& line : Show()) {
      if (StartsWith(line, "row ")) rows.push_back(line);
    }
    return rows;
  }
  std::string Line(const std::string& prefix) {
    for (const std::string& line : Show()) {
      if (StartsWith(line, prefix)) return line;
    }
    return "";
  }
  // A Windows path of the test's folder as a dialog line prints it.
  std::string Shown(const std::string& name) const { return simhost::EscapeText(Path(name), false); }
  std::string Folder() const { return winsim::ToHostPath(Path("")); }

  // The events and boxes printed since the last call of each.
  std::vector<std::string> NewEvents() { return NewLines("event", eventMark_); }
  std::vector<std::string> NewBoxes() { return NewLines("box", boxMark_); }

 private:
  std::vector<std::string> NewLines(const char* kind, size_t& mark) const {
    const std::vector<std::string> lines = Printed(kind);
    std::vector<std::string> fresh(lines.begin() + static_cast<std::ptrdiff_t>(std::min(mark, lines.size())),
                                   lines.end());
    mark = lines.size();
    return fresh;
  }

  std::filesystem::path startFolder_;
  size_t eventMark_ = 0;
  size_t boxMark_ = 0;
};
