// Fixture of the script-runner tests: effects compiled from inline text with their techniques,
// passes and scripts parsed, a callback that records every draw and clear, and one ordered log of
// those calls merged with the device trace (targets, depth-stencil surfaces, clears).
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <winsim/control.h>

#include "diagnostics/Language.h"
#include "diagnostics/WindowOwner.h"
#include "effect/EffectData.h"
#include "effect/RenderCallback.h"
#include "effect/ScriptRunner.h"
#include "effect/SharedEffectResources.h"
#include "effect/TechniqueParser.h"
#include "effect/TechniqueSelection.h"
#include "effect_file_fixture.h"
#include "frame/HostMenu.h"
#include "texture/DepthStencilMap.h"

// Shaders for passes of any profile.
inline constexpr const char kRunShaders[] =
    "float4 VS(float4 p : POSITION) : POSITION { return p; }\n"
    "float4 PS() : COLOR { return float4(1, 1, 1, 1); }\n";

// A pass of shader model 2.
inline std::string PassText(const std::string& name, const std::string& script = "") {
  const std::string annotation = script.empty() ? "" : " < string Script = \"" + script + "\"; >";
  return "  pass " + name + annotation +
         " { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); }\n";
}

// A technique with technique-level annotations (without the brackets) and its passes.
inline std::string TechniqueText(const std::string& name, const std::string& annotations, const std::string& passes) {
  const std::string block = annotations.empty() ? "" : " < " + annotations + " >";
  return "technique " + name + block + " {\n" + passes + "}\n";
}

// A technique whose only annotation is `script`.
inline std::string ScriptedTechnique(const std::string& name, const std::string& script, const std::string& passes) {
  return TechniqueText(name, "string Script = \"" + script + "\";", passes);
}

// Records what the script asks for: each call becomes one line of the test's log, with the
// device's viewport at that moment. Draws answer `drawResult` from the `failAt`-th draw on.
class RecordingCallback : public RenderCallback {
 public:
  explicit RecordingCallback(std::vector<std::string>& log) : log_(log) {}

  HRESULT DrawGeometry(EffectData* effect, int passIndex) override { return Draw("DrawGeometry", effect, passIndex); }
  HRESULT DrawBuffer(EffectData* effect, int passIndex) override { return Draw("DrawBuffer", effect, passIndex); }
  HRESULT Clear(DWORD flags, D3DCOLOR colour, float depth) override {
    char line[128];
    std::snprintf(line, sizeof line, "Clear flags=%lu color=%08X z=%g", static_cast<unsigned long>(flags),
                  static_cast<unsigned>(colour), static_cast<double>(depth));
    Record(line + Viewport());
    return clearResult;
  }

  IDirect3DDevice9* device = nullptr;  // whose viewport the lines show
  const char* echoParameter = nullptr;  // an int parameter whose value each draw line shows
  int failAt = 0;                       // 1 = the first draw fails; 0 = none
  HRESULT drawResult = E_FAIL;
  HRESULT clearResult = D3D_OK;
  int draws = 0;

  // The device trace, without its viewport lines: each draw's line shows the viewport it met.
  static void TakeTraceInto(std::vector<std::string>& log) {
    for (std::string& traced : winsim::TakeTrace())
      if (traced.rfind("SetViewport ", 0) != 0) log.push_back(std::move(traced));
  }

 private:
  HRESULT Draw(const char* what, EffectData* effect, int passIndex) {
    ++draws;
    std::string line = what;
    if (!effect) {
      line += " host";
    } else {
      ID3DXEffect* fx = effect->effect.Get();
      D3DXTECHNIQUE_DESC desc{};
      fx->GetTechniqueDesc(fx->GetCurrentTechnique(), &desc);
      line += std::string(" ") + (desc.Name ? desc.Name : "?") + "/" + std::to_string(passIndex);
      if (echoParameter) {
        INT value = -99;
        fx->GetInt(echoParameter, &value);
        line += std::string(" ") + echoParameter + "=" + std::to_string(value);
      }
    }
    Record(line + Viewport());
    return failAt > 0 && draws >= failAt ? drawResult : D3D_OK;
  }

  std::string Viewport() const {
    if (!device) return "";
    D3DVIEWPORT9 vp{};
    device->GetViewport(&vp);
    char text[128];
    int n = std::snprintf(text, sizeof text, " @%lu,%lu,%lux%lu", static_cast<unsigned long>(vp.X),
                          static_cast<unsigned long>(vp.Y), static_cast<unsigned long>(vp.Width),
                          static_cast<unsigned long>(vp.Height));
    // The depth range only when it is not the usual one.
    if (vp.MinZ != 0.0f || vp.MaxZ != 1.0f)
      std::snprintf(text + n, sizeof text - n, " z%g-%g", static_cast<double>(vp.MinZ), static_cast<double>(vp.MaxZ));
    return text;
  }

  void Record(const std::string& line) {
    TakeTraceInto(log_);
    log_.push_back(line);
  }


  std::vector<std::string>& log_;
};

class ScriptRunTest : public EffectFileTest {
 protected:
  void SetUp() override {
    EffectFileTest::SetUp();
    DepthStencilMap::Clear();
    ASSERT_EQ(CreateAuxRenderTarget(Device()), D3D_OK);  // surface#1 in the trace
    callback_.device = Device();
  }

  void TearDown() override {
    winsim::SetTraceEnabled(false);
    winsim::TakeTrace();
    DepthStencilMap::Clear();
    if (Owner().hostMainWindow) UseLanguage(false);
    EffectFileTest::TearDown();
  }

  // `source` compiled as the plug-in would load it for `subsetCount` subsets, but without its
  // parameters classified: techniques in declaration order, passes and scripts parsed, the
  // technique table built. Any message fails the test.
  std::unique_ptr<EffectData> Compile(const std::string& source, int subsetCount = 1,
                                      int scriptOrder = ScriptOrderStandard) {
    const std::string path = Write("run" + std::to_string(++compiled_) + ".fx", std::string(kRunShaders) + source);
    auto e = NewEffect(path);
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCreateEffectFromFileA(Device(), path.c_str(), nullptr, nullptr, 0, nullptr,
                                                 e->effect.ReleaseAndGetAddressOf(), &errors);
    if (errors) {
      ADD_FAILURE() << static_cast<const char*>(errors->GetBufferPointer());
      errors->Release();
    }
    EXPECT_EQ(hr, D3D_OK);
    if (FAILED(hr)) return e;
    D3DXEFFECT_DESC desc{};
    e->effect->GetDesc(&desc);
    for (UINT i = 0; i < desc.Techniques; ++i) e->techniques.push_back(e->effect->GetTechnique(i));
    e->scriptOrder = scriptOrder;
    EXPECT_EQ(ParseTechniquesAndPasses(*e), 0);
    EXPECT_EQ(BuildTechniqueTable(*e, subsetCount), 0);
    EXPECT_EQ(e->messages, "");
    return e;
  }

  // Starts recording: the log of callback calls and device trace lines begins here.
  void Record() {
    winsim::TakeTrace();
    winsim::SetTraceEnabled(true);
    log_.clear();
  }
  // Everything recorded since Record() or the previous call.
  std::vector<std::string> Log() {
    RecordingCallback::TakeTraceInto(log_);
    std::vector<std::string> lines;
    lines.swap(log_);
    return lines;
  }

  RecordingCallback& Callback() { return callback_; }

  ComPtr<IDirect3DTexture9> RenderTargetTexture(UINT width, UINT height) {
    ComPtr<IDirect3DTexture9> texture;
    EXPECT_EQ(Device()->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                      texture.ReleaseAndGetAddressOf(), nullptr),
              D3D_OK);
    return texture;
  }

  // Puts `texture` into the parameter `name` of `e`.
  static void Bind(EffectData& e, const char* name, IDirect3DBaseTexture9* texture) {
    ASSERT_EQ(e.effect->SetTexture(e.effect->GetParameterByName(nullptr, name), texture), D3D_OK);
  }

  static D3DXHANDLE TechniqueNamed(const EffectData& e, const char* name) {
    return e.effect->GetTechniqueByName(name);
  }

  D3DVIEWPORT9 Viewport() {
    D3DVIEWPORT9 vp{};
    Device()->GetViewport(&vp);
    return vp;
  }

  // The interface language, chosen as the host's menu says; a host window stays until TearDown.
  void UseLanguage(bool japanese) {
    if (!Owner().hostMainWindow) {
      WNDCLASSA windowClass{};
      windowClass.lpfnWndProc = DefWindowProcA;
      windowClass.lpszClassName = "ScriptRunHost";
      RegisterClassA(&windowClass);  // registered by an earlier test is fine
      Owner().hostMainWindow = CreateWindowExA(0, "ScriptRunHost", "Host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                                                nullptr, nullptr, nullptr, nullptr);
      SetMenu(Owner().hostMainWindow, CreateMenu());
    }
    HMENU bar = GetMenu(Owner().hostMainWindow);
    DeleteMenu(bar, kHostLanguageCommand, MF_BYCOMMAND);
    // A host that offers "English" runs in Japanese.
    AppendMenuA(bar, MF_STRING, kHostLanguageCommand, japanese ? "English(&E)" : "Japanese(&J)");
    AddHostMenu(false);
    ASSERT_EQ(UseJapanese(), japanese);
    if (!japanese) {
      RemoveHostMenu();
      DestroyWindow(Owner().hostMainWindow);
      Owner().hostMainWindow = nullptr;
    }
  }

 private:
  std::vector<std::string> log_;
  RecordingCallback callback_{log_};
  int compiled_ = 0;
};
