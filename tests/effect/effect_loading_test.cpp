// Loading, sharing, reloading and unloading effect files: the cache (one compile per file
// version, clones after), auto reload every 100 ms, missing files, the failure path with its log
// lines and one error box, and the probe.
#include <string>
#include <vector>

#include <winsim/control.h>

#include "diagnostics/DirectXErrorText.h"
#include "diagnostics/Language.h"
#include "diagnostics/WindowOwner.h"
#include "effect/DXEffectCache.h"
#include "effect/EffectCacheTable.h"
#include "effect/EffectLoading.h"
#include "effect/EffectProbe.h"
#include "effect/EffectRegistry.h"
#include "effect/SharedEffectResources.h"
#include "effect_file_fixture.h"
#include "frame/HostMenu.h"
#include "frame/HostWindowProc.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;

using EffectLoading = EffectFileTest;

// A use with no file name stays empty: the first update reports a change, later checks report
// none, and nothing reaches the log or a message box.
TEST_F(EffectLoading, EmptyPathNeverLoadsLogsOrFails) {
  auto e = NewEffect("");
  EXPECT_EQ(Update(*e), 0);
  EXPECT_TRUE(Changed());  // the first update always counts as a change
  for (int i = 0; i < 3; ++i) {
    winsim::AdvanceClock(100);
    EXPECT_EQ(Update(*e), 0);
    EXPECT_FALSE(Changed());
  }
  EXPECT_FALSE(e->effect);
  // No file was ever read, so no write time was recorded.
  EXPECT_EQ(e->fileWriteTime, 0u);
  EXPECT_THAT(NewLog(), IsEmpty());
  EXPECT_THAT(Boxes(), IsEmpty());
}

TEST_F(EffectLoading, LoadsLogsAndParsesAFile) {
  const std::string path = Write("a.fx", kPlainEffect);
  auto e = NewEffect(path);
  EXPECT_EQ(Update(*e), 0);
  EXPECT_TRUE(Changed());
  ASSERT_TRUE(e->effect);
  EXPECT_TRUE(e->loadAttempted);
  EXPECT_NE(e->fileWriteTime, 0u);
  // The clock has not moved since the fixture set it, so the check tick is the load's own tick;
  // the viewport size is read from the device at load.
  EXPECT_EQ(e->lastCheckTick, 100000u);
  EXPECT_EQ(e->loadViewportWidth, 640u);
  EXPECT_EQ(e->loadViewportHeight, 480u);
  EXPECT_EQ(e->techniques.size(), 1u);
  EXPECT_EQ(e->parameters.size(), 1u);  // WorldViewProj
  EXPECT_EQ(e->techniqueTable.lists[0].size(), 8u);
  EXPECT_THAT(NewLog(), ElementsAre("Loading effect file: " + path, "done.", ""));

  // Destroying the holder of the effect writes the unload lines.
  e.reset();
  EXPECT_THAT(NewLog(), ElementsAre("Unload effect file: " + path, ""));
}

TEST_F(EffectLoading, TwoUsesOfOneFileCompileOnceAndGetTheirOwnEffects) {
  const std::string path = Write("a.fx", kPlainEffect);
  auto first = NewEffect(path);
  auto second = NewEffect(path);
  ASSERT_EQ(Update(*first), 0);
  // A second compile would fail now: the second use must clone.
  winsim::InjectFault("D3DXCreateEffectFromFileA", 1, E_FAIL);
  ASSERT_EQ(Update(*second), 0);

  ASSERT_TRUE(first->cache);
  EXPECT_EQ(first->cache, second->cache);
  // The cache keeps the first user's own effect, and the second user gets a separate clone of it.
  EXPECT_EQ(first->cache->Effect(), first->effect.Get());
  ASSERT_TRUE(second->effect);
  EXPECT_NE(second->effect.Get(), first->effect.Get());
  EXPECT_THAT(NewLog(), ElementsAre("Loading effect file: " + path, "done.", "", "Loading effect file: " + path,
                                    "done.", ""));

  // The compilation lives as long as one of its users.
  std::weak_ptr<DXEffectCache> cache = first->cache;
  // Each user holds the compilation by shared pointer, so the weak pointer expires only when both
  // are gone.
  first.reset();
  EXPECT_FALSE(cache.expired());
  second.reset();
  EXPECT_TRUE(cache.expired());
}

TEST_F(EffectLoading, ReloadsANewWriteTimeAtTheFirstCheckAfter100Ms) {
  const std::string path = Write("a.fx", kPlainEffect);
  auto first = NewEffect(path);
  auto second = NewEffect(path);
  ASSERT_EQ(Update(*first), 0);
  ASSERT_EQ(Update(*second), 0);
  const auto oldCache = first->cache;
  NewLog();

  // The load was at tick 100000; after 99 ms the check is not yet due, so the new write time is
  // not seen and nothing is logged.
  SetWriteTime("a.fx", 1'600'000'100);
  winsim::AdvanceClock(99);
  EXPECT_EQ(Update(*first), 0);
  EXPECT_FALSE(Changed());
  EXPECT_THAT(NewLog(), IsEmpty());

  // At 100100 exactly 100 ms have passed, so the check runs and the first user reloads with a new
  // compilation.
  winsim::AdvanceClock(1);
  EXPECT_EQ(Update(*first), 0);
  EXPECT_TRUE(Changed());
  winsim::InjectFault("D3DXCreateEffectFromFileA", 1, E_FAIL);  // the second reload clones
  EXPECT_EQ(Update(*second), 0);
  EXPECT_TRUE(Changed());
  EXPECT_NE(first->cache, oldCache);
  EXPECT_EQ(first->cache, second->cache);
  EXPECT_EQ(first->lastCheckTick, 100100u);
  EXPECT_THAT(NewLog(), ElementsAre("Unload effect file: " + path, "", "Loading effect file: " + path, "done.", "",
                                    "Unload effect file: " + path, "", "Loading effect file: " + path, "done.", ""));
}

// The interval counts from the last check, not from the load: checked at 100150, the change is
// missed at 100210 (60 ms) and found at 100250 (100 ms).
TEST_F(EffectLoading, ChecksTheFileAtMostOnceEvery100Ms) {
  const std::string path = Write("a.fx", kPlainEffect);
  auto e = NewEffect(path);
  ASSERT_EQ(Update(*e), 0);
  winsim::AdvanceClock(150);
  EXPECT_EQ(Update(*e), 0);  // checked: unchanged
  EXPECT_EQ(e->lastCheckTick, 100150u);
  SetWriteTime("a.fx", 1'600'000'100);
  winsim::AdvanceClock(60);
  EXPECT_EQ(Update(*e), 0);
  EXPECT_FALSE(Changed());
  winsim::AdvanceClock(40);
  EXPECT_EQ(Update(*e), 0);
  EXPECT_TRUE(Changed());
}

TEST_F(EffectLoading, GoesOnCheckingWhenTheTickCountWraps) {
  winsim::SetClock(0xFFFFFF00u);  // 256 ms before GetTickCount wraps to 0
  const std::string path = Write("a.fx", kPlainEffect);
  auto e = NewEffect(path);
  ASSERT_EQ(Update(*e), 0);
  SetWriteTime("a.fx", 1'600'000'100);
  winsim::AdvanceClock(300);  // the next frame comes after the wrap: the clock reads 44
  EXPECT_EQ(Update(*e), 0);
  EXPECT_TRUE(Changed());
  // The elapsed time is counted across the wrap as 300 ms, so the check runs and records the
  // wrapped tick 44.
  EXPECT_EQ(e->lastCheckTick, 44u);
}

// Only the write time is compared: content that would not compile, written with the old time, is
// never read.
TEST_F(EffectLoading, IgnoresNewContentWithTheSameWriteTime) {
  const std::string path = Write("a.fx", kPlainEffect);
  auto e = NewEffect(path);
  ASSERT_EQ(Update(*e), 0);
  NewLog();
  Write("a.fx", "this does not compile", 1'600'000'000);
  winsim::AdvanceClock(500);
  EXPECT_EQ(Update(*e), 0);
  EXPECT_FALSE(Changed());
  EXPECT_TRUE(e->effect);
  EXPECT_THAT(NewLog(), IsEmpty());
}

// While reload is off no check is made; turned back on, the next update reloads at once with no
// further clock advance.
TEST_F(EffectLoading, DoesNotReloadWithAutoReloadOff) {
  const std::string path = Write("a.fx", kPlainEffect);
  auto e = NewEffect(path);
  ASSERT_EQ(Update(*e), 0);
  SetAutoReload(false);
  SetWriteTime("a.fx", 1'600'000'100);
  winsim::AdvanceClock(1000);
  EXPECT_EQ(Update(*e), 0);
  EXPECT_FALSE(Changed());
  SetAutoReload(true);
  EXPECT_EQ(Update(*e), 0);
  EXPECT_TRUE(Changed());
}

TEST_F(EffectLoading, UnloadsADeletedFileOnTheSecondCheckAndLoadsItWhenRestored) {
  const std::string path = Write("a.fx", kPlainEffect);
  auto e = NewEffect(path);
  ASSERT_EQ(Update(*e), 0);
  NewLog();
  Remove("a.fx");
  ExpectToleratedOnceThenUnloaded(*e, path);
  // After the unload, the missing mark and the stored write time are both cleared, so the file's
  // return counts as new whatever its write time.
  EXPECT_FALSE(e->missingOnce);
  EXPECT_EQ(e->fileWriteTime, 0u);

  Write("a.fx", kPlainEffect, 1'600'000'000);  // the same write time as before: still new
  winsim::AdvanceClock(100);
  EXPECT_EQ(Update(*e), 0);
  EXPECT_TRUE(Changed());
  EXPECT_TRUE(e->effect);
  EXPECT_THAT(NewLog(), ElementsAre("Loading effect file: " + path, "done.", ""));
}

// A file missing at one check but back by the next keeps its effect, and no reload is made since
// the write time matches.
TEST_F(EffectLoading, AFileThatReturnsBeforeTheSecondCheckStaysLoaded) {
  const std::string path = Write("a.fx", kPlainEffect);
  auto e = NewEffect(path);
  ASSERT_EQ(Update(*e), 0);
  Remove("a.fx");
  winsim::AdvanceClock(100);
  EXPECT_EQ(Update(*e), 0);
  EXPECT_TRUE(e->missingOnce);
  Write("a.fx", kPlainEffect, 1'600'000'000);
  winsim::AdvanceClock(100);
  EXPECT_EQ(Update(*e), 0);
  EXPECT_FALSE(Changed());
  EXPECT_TRUE(e->effect);
  EXPECT_TRUE(e->missingOnce);  // only an unload clears it
}

// A file that is absent from the start is not an error: nothing is logged, and it loads at the
// first check after it is written.
TEST_F(EffectLoading, AMissingFileLoadsOnceItAppears) {
  const std::string path = Path("late.fx");
  auto e = NewEffect(path);
  EXPECT_EQ(Update(*e), 0);
  EXPECT_FALSE(e->effect);
  EXPECT_THAT(NewLog(), IsEmpty());
  Write("late.fx", kPlainEffect);
  winsim::AdvanceClock(100);
  EXPECT_EQ(Update(*e), 0);
  EXPECT_TRUE(Changed());
  EXPECT_TRUE(e->effect);
}

TEST_F(EffectLoading, ACompileErrorIsLoggedAndShownOnceAndNotRetriedUntilTheFileChanges) {
  const std::string path = Write("bad.fx", "float4 x = ;\n");
  auto e = NewEffect(path);
  const int rc = Update(*e);
  EXPECT_NE(rc, 0);
  EXPECT_TRUE(Changed());
  EXPECT_FALSE(e->effect);
  // The compiler's text names the file with its line and ends with a newline; the box quotes it
  // after the header and a blank line.
  const std::string compilerText = e->messages;
  ASSERT_THAT(compilerText, ::testing::HasSubstr("bad.fx(1,"));
  ASSERT_EQ(compilerText.back(), '\n');
  // The log gets the loading line, the compiler's lines and an empty line.
  const Lines log = NewLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front(), "Loading effect file: " + path);
  EXPECT_EQ(log.back(), "");
  EXPECT_THAT(Boxes(), ElementsAre("Failed to load effect file: " + path + "\n\n" + compilerText));

  // With the file unchanged, later checks neither retry the compile, log anything nor show another
  // box; only a new write time loads it again.
  for (int i = 0; i < 3; ++i) {
    winsim::AdvanceClock(100);
    EXPECT_EQ(Update(*e), 0);
    EXPECT_FALSE(Changed());
  }
  // Counted from the simulator directly: still the single box from the first failure.
  EXPECT_EQ(winsim::MessageBoxes().size(), 1u);
  EXPECT_THAT(NewLog(), IsEmpty());

  Write("bad.fx", kPlainEffect, 1'600'000'100);
  winsim::AdvanceClock(100);
  EXPECT_EQ(Update(*e), 0);
  EXPECT_TRUE(e->effect);
}

// A host main window with the host's language command 260 labelled `languageLabel`.
HWND HostWindow(const char* languageLabel) {
  // The class uses the default window procedure; only the menu command's label matters to the
  // language choice.
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "EffectTestHost";
  RegisterClassA(&windowClass);  // registered by an earlier test is fine
  HWND window = CreateWindowExA(0, "EffectTestHost", "Host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                                nullptr, nullptr);
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING, kHostLanguageCommand, languageLabel);
  SetMenu(window, bar);
  return window;
}

TEST_F(EffectLoading, TheErrorBoxHeaderFollowsTheLanguage) {
  // A host whose language command offers "English" runs in Japanese.
  for (const char* label : {"English(&E)", "Japanese(&J)"}) {
    SCOPED_TRACE(label);
    HWND host = HostWindow(label);
    Owner().hostMainWindow = host;
    AddHostMenu(false);  // the language is chosen even without the plug-in's menu resources
    const bool japanese = UseJapanese();
    // Japanese is chosen exactly when the host offers English as the command's label.
    EXPECT_EQ(japanese, std::string(label) == "English(&E)");

    winsim::ClearMessageBoxes();
    const std::string path = Write("bad.fx", "float4 x = ;\n");
    auto e = NewEffect(path);
    EXPECT_NE(Update(*e), 0);
    const std::string header = japanese ? "エフェクトファイルの読み込みに失敗しました:" : "Failed to load effect file:";
    EXPECT_THAT(Boxes(), ElementsAre(header + " " + path + "\n\n" + e->messages));
    ASSERT_EQ(winsim::MessageBoxes().size(), 1u);
    // The box is owned by the host's main window, and its caption is the same in both languages.
    EXPECT_EQ(winsim::MessageBoxes()[0].owner, host);
    EXPECT_EQ(winsim::MessageBoxes()[0].caption, "Fennivar");

    // Removing the menu and clearing the host window undoes the language choice, as the check
    // after the loop shows.
    RemoveHostMenu();
    Owner().hostMainWindow = nullptr;
    DestroyWindow(host);
  }
  EXPECT_FALSE(UseJapanese());
}

TEST_F(EffectLoading, TheReloadAllCommandReloadsEveryEffect) {
  HWND host = HostWindow("English");
  // Subclassing lets the host window's WM_COMMAND reach the reload-all handling tested below.
  SubclassHostMainWindow(host);
  const std::string path = Write("a.fx", kPlainEffect);
  auto e = NewEffect(path);
  ASSERT_EQ(Update(*e), 0);
  ASSERT_EQ(EffectCacheTableSize(), 1u);

  SendMessageA(host, WM_COMMAND, MAKEWPARAM(kCommandReloadAll, 0), 0);
  // Reload-all marks each effect for unload, forgets that a load was tried and empties the cache
  // table, so the next update compiles afresh.
  EXPECT_TRUE(e->unloadRequested);
  EXPECT_FALSE(e->loadAttempted);
  EXPECT_EQ(EffectCacheTableSize(), 0u);

  // The host window's original procedure comes back before the window is destroyed.
  RestoreHostWindows();
  DestroyWindow(host);
}

TEST_F(EffectLoading, ACompileFailureWithoutCompilerTextQuotesTheDirectXError) {
  const std::string path = Write("a.fx", kPlainEffect);
  auto e = NewEffect(path);
  winsim::InjectFault("D3DXCreateEffectFromFileA", 1, E_OUTOFMEMORY);
  // With no compiler text, the update returns the injected HRESULT, and the DirectX error text
  // takes the place of the messages: with a newline in messages and in the box, without one in the
  // log.
  EXPECT_EQ(Update(*e), E_OUTOFMEMORY);
  EXPECT_EQ(e->messages, DirectXErrorText(E_OUTOFMEMORY) + "\n");
  EXPECT_THAT(NewLog(), ElementsAre("Loading effect file: " + path, DirectXErrorText(E_OUTOFMEMORY), ""));
  EXPECT_THAT(Boxes(), ElementsAre("Failed to load effect file: " + path + "\n\n" + DirectXErrorText(E_OUTOFMEMORY) + "\n"));
}

TEST_F(EffectLoading, ACloneFailureFailsTheLoadWithTheDirectXError) {
  const std::string path = Write("a.fx", kPlainEffect);
  auto first = NewEffect(path);
  auto second = NewEffect(path);
  ASSERT_EQ(Update(*first), 0);
  winsim::InjectFault("ID3DXEffect::CloneEffect", 1, E_OUTOFMEMORY);
  // A failed clone fails the load with the clone's HRESULT and leaves this user holding neither an
  // effect nor the shared compilation.
  EXPECT_EQ(Update(*second), E_OUTOFMEMORY);
  EXPECT_FALSE(second->effect);
  EXPECT_FALSE(second->cache);
  EXPECT_THAT(Boxes(), ElementsAre("Failed to load effect file: " + path + "\n\n" + DirectXErrorText(E_OUTOFMEMORY) + "\n"));
}

TEST_F(EffectLoading, AParseErrorFailsTheLoadWithEveryMessage) {
  const std::string path = Write("a.fx", EffectWith("float3x4 W : WORLD;\nfloat2 D : DIFFUSE < string Object = \"Geometry\"; >;"));
  auto e = NewEffect(path);
  // Parameter checks after a successful compile return 1, collect every message rather than
  // stopping at the first, and unload the compiled effect, hence the unload lines in the log.
  EXPECT_EQ(Update(*e), 1);
  const std::string messages =
      "Error: type of parameter 'W' is invalid (semantic: World).\n"
      "Error: type of parameter 'D' is invalid (semantic: Diffuse).\n";
  EXPECT_EQ(e->messages, messages);
  EXPECT_THAT(NewLog(), ElementsAre("Loading effect file: " + path, "Error: type of parameter 'W' is invalid (semantic: World).",
                                    "Error: type of parameter 'D' is invalid (semantic: Diffuse).", "",
                                    "Unload effect file: " + path, ""));
  EXPECT_THAT(Boxes(), ElementsAre("Failed to load effect file: " + path + "\n\n" + messages));
}

TEST_F(EffectLoading, WarningsAreLoggedWithoutFailing) {
  const std::string path = Write("a.fx", EffectWith("float4 D : DIFFUSE;"));
  auto e = NewEffect(path);
  // A warning goes to the log between the loading line and done, and the load still succeeds with
  // no box.
  EXPECT_EQ(Update(*e), 0);
  EXPECT_TRUE(e->effect);
  EXPECT_THAT(NewLog(), ElementsAre("Loading effect file: " + path,
                                    "Warning: annotation 'Object' is not found. ignored. (parameter: D)", "done.", ""));
  EXPECT_THAT(Boxes(), IsEmpty());
}

TEST_F(EffectLoading, AnUnloadRequestUnloadsUntilTheFileChanges) {
  const std::string path = Write("a.fx", kPlainEffect);
  auto e = NewEffect(path);
  ASSERT_EQ(Update(*e), 0);
  NewLog();
  e->unloadRequested = true;  // as a failed script run does
  // The requested unload happens at the next update, counts as a change and clears the request.
  EXPECT_EQ(Update(*e), 0);
  EXPECT_TRUE(Changed());
  EXPECT_FALSE(e->effect);
  EXPECT_FALSE(e->unloadRequested);
  winsim::AdvanceClock(200);
  // The unload holds across checks while the write time is unchanged; a new write time loads
  // again.
  EXPECT_EQ(Update(*e), 0);
  EXPECT_FALSE(e->effect);
  EXPECT_THAT(NewLog(), ElementsAre("Unload effect file: " + path, ""));
  SetWriteTime("a.fx", 1'600'000'100);
  winsim::AdvanceClock(100);
  EXPECT_EQ(Update(*e), 0);
  EXPECT_TRUE(e->effect);
}

TEST_F(EffectLoading, ReloadAllUnloadsAndCompilesEveryEffectAfresh) {
  const std::string path = Write("a.fx", kPlainEffect);
  auto first = NewEffect(path);
  auto second = NewEffect(path);
  ASSERT_EQ(Update(*first), 0);
  ASSERT_EQ(Update(*second), 0);
  std::weak_ptr<DXEffectCache> oldCache = first->cache;
  NewLog();

  // Both users leave the old compilation, so it expires; the first update compiles afresh and the
  // second shares that new compilation.
  ReloadAllEffects();
  EXPECT_EQ(EffectCacheTableSize(), 0u);
  EXPECT_EQ(Update(*first), 0);
  EXPECT_TRUE(Changed());
  EXPECT_EQ(Update(*second), 0);
  EXPECT_TRUE(Changed());
  EXPECT_TRUE(oldCache.expired());  // both left it, and the new one is a fresh compile
  EXPECT_EQ(first->cache, second->cache);
  EXPECT_THAT(NewLog(), ElementsAre("Unload effect file: " + path, "", "Loading effect file: " + path, "done.", "",
                                    "Unload effect file: " + path, "", "Loading effect file: " + path, "done.", ""));
}

// Reload-all forgets the failure, so the next update compiles again and fails again.
TEST_F(EffectLoading, ReloadAllRetriesAFailedLoad) {
  const std::string path = Write("bad.fx", "float4 x = ;\n");
  auto e = NewEffect(path);
  EXPECT_NE(Update(*e), 0);
  ReloadAllEffects();
  EXPECT_NE(Update(*e), 0);
  EXPECT_EQ(winsim::MessageBoxes().size(), 2u);  // outside an error scope every failure shows
}

TEST_F(EffectLoading, AViewportChangeIsNotedOnce) {
  const std::string path = Write("a.fx", kPlainEffect);
  auto e = NewEffect(path);
  ASSERT_EQ(Update(*e), 0);
  // A viewport size different from the one at load counts as one change and is recorded; the next
  // update, with the same size, is not a change.
  D3DVIEWPORT9 viewport{0, 0, 320, 200, 0.0f, 1.0f};
  ASSERT_EQ(Device()->SetViewport(&viewport), D3D_OK);
  EXPECT_EQ(Update(*e), 0);
  EXPECT_TRUE(Changed());
  EXPECT_EQ(e->loadViewportWidth, 320u);
  EXPECT_EQ(e->loadViewportHeight, 200u);
  EXPECT_EQ(Update(*e), 0);
  EXPECT_FALSE(Changed());
}

using EffectProbe = EffectFileTest;

class EffectProbeOnPs2 : public EffectFileTest {
  // Overrides the simulated device so that techniques needing a later pixel shader model are
  // unsupported.
  winsim::DeviceConfig Hardware() const override {
    winsim::DeviceConfig config;
    config.pixelShaderVersion = 0xFFFF0200;  // ps_2_0 only
    return config;
  }
};

TEST_F(EffectProbe, ReportsThePostProcessingOrderAndLeavesNoEffectBehind) {
  ASSERT_EQ(CreateAuxRenderTarget(Device()), D3D_OK);
  const std::string path = Write("post.fx", EffectWith(
      "float Script : STANDARDSGLOBAL < string ScriptClass = \"scene\"; string ScriptOrder = \"postprocess\"; > = 0.8;"));
  const size_t live = LiveEffectDataCount();
  int order = -1;
  // Probing a scene script with ScriptOrder postprocess reports order 2, and the probe's temporary
  // effect is unloaded, leaving the live count as before.
  EXPECT_TRUE(ProbeEffectFile(path, order));
  EXPECT_EQ(order, 2);
  EXPECT_EQ(LiveEffectDataCount(), live);
  EXPECT_THAT(NewLog(), ElementsAre("Loading effect file: " + path, "done.", "", "Unload effect file: " + path, ""));
}

TEST_F(EffectProbeOnPs2, NeverChecksTechniquesAgainstTheHardware) {
  ASSERT_EQ(CreateAuxRenderTarget(Device()), D3D_OK);
  const std::string path = Write("ps3.fx",
      "float4 VS(float4 p : POSITION) : POSITION { return p; }\n"
      "float4 PS() : COLOR { return 1; }\n"
      "technique Main { pass P0 { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }\n");
  int order = -1;
  // The probe loads without checking techniques against the device, so ps_3_0 passes with order 0;
  // a normal load with a technique table fails with 1.
  EXPECT_TRUE(ProbeEffectFile(path, order));
  EXPECT_EQ(order, 0);
  auto e = NewEffect(path);
  EXPECT_EQ(Update(*e), 1);  // assigned to an object, the table finds it cannot run
  EXPECT_EQ(e->messages, "Error: some techniques cannot run on this hardware: Main\n");
}

TEST_F(EffectProbe, FailsAfterShowingTheLoadError) {
  ASSERT_EQ(CreateAuxRenderTarget(Device()), D3D_OK);
  const std::string path = Write("bad.fx", "technique {");
  int order = 7;
  // A probe that fails leaves the order argument untouched, still 7, after showing one box.
  EXPECT_FALSE(ProbeEffectFile(path, order));
  EXPECT_EQ(order, 7);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].rfind("Failed to load effect file: " + path + "\n\n", 0), 0u);
}

TEST_F(EffectProbe, SkipsAnimatedTexturesWithoutTouchingFiles) {
  ASSERT_EQ(CreateAuxRenderTarget(Device()), D3D_OK);
  const std::string path = Write("anim.fx", EffectWith(
      "texture A : ANIMATEDTEXTURE < string ResourceName = \"missing.gif\"; >;"));
  int order = -1;
  // The probe loads an effect naming a missing animated texture without error, since it does not
  // open the texture file.
  EXPECT_TRUE(ProbeEffectFile(path, order));
  EXPECT_THAT(NewLog(), ElementsAre("Loading effect file: " + path, "done.", "", "Unload effect file: " + path, ""));
}

}  // namespace
