// Effects and the files they #include: the include handler resolves names as the compiler does,
// a changed, broken, deleted or restored header reloads exactly the effects that read it, the
// cache never hands out a compilation made from an older header, and one write-time query per
// header serves every effect that includes it.
#include <filesystem>
#include <string>
#include <vector>

#include <winsim/control.h>

#include "effect/AsciiCase.h"
#include "effect/DXEffectCache.h"
#include "effect/EffectIncludeHandler.h"
#include "effect/WatchedFile.h"
#include "effect_file_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class EffectIncludes : public EffectFileTest {
 protected:
  // A file in a subfolder of the test folder, which is created first.
  std::string WriteIn(const std::string& folder, const std::string& name, const std::string& text,
                      time_t seconds = 1'600'000'000) {
    std::filesystem::create_directories(winsim::ToHostPath(Path(folder)));
    return Write(folder + "/" + name, text, seconds);
  }

  // The value the loaded effect holds in the float parameter `name`.
  static float FloatOf(const EffectData& e, const char* name) {
    float value = -1;
    EXPECT_EQ(e.effect->GetFloat(name, &value), D3D_OK);
    return value;
  }

  // An effect that includes "common.fxh" (which defines SCALE) and declares Scale from it.
  static std::string IncludingEffect() { return "#include \"common.fxh\"\nfloat Scale = SCALE;\n" + std::string(kPlainEffect); }
};

TEST_F(EffectIncludes, AChangedHeaderReloadsEveryEffectThatIncludesItAndNoOther) {
  Write("common.fxh", "#define SCALE 1\n");
  const std::string a = Write("a.fx", IncludingEffect());
  const std::string b = Write("b.fx", IncludingEffect());
  const std::string plain = Write("plain.fx", kPlainEffect);
  auto ea = NewEffect(a), eb = NewEffect(b), ep = NewEffect(plain);
  for (EffectData* e : {ea.get(), eb.get(), ep.get()}) ASSERT_EQ(Update(*e), 0);
  ASSERT_EQ(ea->includes.size(), 1u);
  EXPECT_EQ(ea->includes[0].file, eb->includes[0].file);  // one record for both
  EXPECT_THAT(ep->includes, IsEmpty());
  NewLog();

  Write("common.fxh", "#define SCALE 2\n", 1'600'000'100);
  winsim::AdvanceClock(100);
  for (EffectData* e : {ea.get(), eb.get()}) {
    EXPECT_EQ(Update(*e), 0);
    EXPECT_TRUE(Changed());
    EXPECT_EQ(FloatOf(*e, "Scale"), 2.0f);
  }
  EXPECT_EQ(Update(*ep), 0);
  EXPECT_FALSE(Changed());
  EXPECT_THAT(NewLog(), ElementsAre("Unload effect file: " + a, "", "Loading effect file: " + a, "done.", "",
                                    "Unload effect file: " + b, "", "Loading effect file: " + b, "done.", ""));

  // Checked again with nothing changed: nothing reloads.
  winsim::AdvanceClock(100);
  for (EffectData* e : {ea.get(), eb.get(), ep.get()}) {
    EXPECT_EQ(Update(*e), 0);
    EXPECT_FALSE(Changed());
  }
  EXPECT_THAT(Boxes(), IsEmpty());
}

TEST_F(EffectIncludes, TheCacheDoesNotHandOutACompilationOfAnOlderHeader) {
  Write("common.fxh", "#define SCALE 1\n");
  const std::string a = Write("a.fx", IncludingEffect());
  auto first = NewEffect(a), second = NewEffect(a);
  ASSERT_EQ(Update(*first), 0);
  ASSERT_EQ(Update(*second), 0);
  EXPECT_EQ(first->cache, second->cache);

  // The header changes; a new use of the same, untouched effect file loads before any check.
  Write("common.fxh", "#define SCALE 3\n", 1'600'000'100);
  auto third = NewEffect(a);
  ASSERT_EQ(Update(*third), 0);
  EXPECT_EQ(FloatOf(*third, "Scale"), 3.0f);
  EXPECT_NE(third->cache, first->cache);

  // The old users reload at their check and clone the new compilation instead of compiling.
  winsim::AdvanceClock(100);
  winsim::InjectFault("D3DXCreateEffectFromFileA", 1, E_FAIL);
  for (EffectData* e : {first.get(), second.get()}) {
    ASSERT_EQ(Update(*e), 0);
    EXPECT_TRUE(Changed());
    EXPECT_EQ(e->cache, third->cache);
    EXPECT_EQ(FloatOf(*e, "Scale"), 3.0f);
  }
  winsim::ClearFaults();
  EXPECT_THAT(Boxes(), IsEmpty());
}

TEST_F(EffectIncludes, ABrokenHeaderFailsEachIncludingEffectOnceAndItsRepairReloadsThem) {
  Write("common.fxh", "#define SCALE 1\n");
  const std::string a = Write("a.fx", IncludingEffect());
  const std::string b = Write("b.fx", IncludingEffect());
  auto ea = NewEffect(a), eb = NewEffect(b);
  ASSERT_EQ(Update(*ea), 0);
  ASSERT_EQ(Update(*eb), 0);

  Write("common.fxh", "#define SCALE 1\nfloat Broken = ;\n", 1'600'000'100);
  winsim::AdvanceClock(100);
  EXPECT_NE(Update(*ea), 0);
  EXPECT_NE(Update(*eb), 0);
  EXPECT_FALSE(ea->effect);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_THAT(boxes[0], ::testing::StartsWith("Failed to load effect file: " + a + "\n\n"));
  EXPECT_THAT(boxes[0], ::testing::HasSubstr("common.fxh(2,"));  // the compiler names the header
  EXPECT_THAT(boxes[1], ::testing::StartsWith("Failed to load effect file: " + b + "\n\n"));

  // Not retried while nothing changes.
  winsim::AdvanceClock(100);
  EXPECT_EQ(Update(*ea), 0);
  EXPECT_FALSE(Changed());

  Write("common.fxh", "#define SCALE 4\n", 1'600'000'200);
  winsim::AdvanceClock(100);
  for (EffectData* e : {ea.get(), eb.get()}) {
    EXPECT_EQ(Update(*e), 0);
    EXPECT_TRUE(Changed());
    ASSERT_TRUE(e->effect);
    EXPECT_EQ(FloatOf(*e, "Scale"), 4.0f);
  }
  EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(EffectIncludes, ADeletedHeaderUnloadsOnTheSecondCheckAndItsReturnReloads) {
  Write("common.fxh", "#define SCALE 1\n");
  const std::string a = Write("a.fx", IncludingEffect());
  auto e = NewEffect(a);
  ASSERT_EQ(Update(*e), 0);
  NewLog();

  Remove("common.fxh");
  ExpectToleratedOnceThenUnloaded(*e, a);  // gone: quiet after, no retry
  EXPECT_NE(e->fileWriteTime, 0u);  // the effect file itself is still there

  // Restored with its old write time: still a return, so it loads.
  Write("common.fxh", "#define SCALE 5\n");
  winsim::AdvanceClock(100);
  EXPECT_EQ(Update(*e), 0);
  EXPECT_TRUE(Changed());
  ASSERT_TRUE(e->effect);
  EXPECT_EQ(FloatOf(*e, "Scale"), 5.0f);
  EXPECT_THAT(Boxes(), IsEmpty());
}

TEST_F(EffectIncludes, AWriteTimeThatGoesBackwardsIsAChange) {
  Write("common.fxh", "#define SCALE 1\n", 1'600'000'500);
  const std::string a = Write("a.fx", IncludingEffect());
  auto e = NewEffect(a);
  ASSERT_EQ(Update(*e), 0);
  Write("common.fxh", "#define SCALE 6\n", 1'600'000'000);
  winsim::AdvanceClock(100);
  EXPECT_EQ(Update(*e), 0);
  EXPECT_TRUE(Changed());
  EXPECT_EQ(FloatOf(*e, "Scale"), 6.0f);
}

TEST_F(EffectIncludes, NestedHeadersInOtherFoldersAreWatchedUnderTheirFullPaths) {
  // a.fx includes inc/first.fxh, which includes "second.fxh" beside itself and "../top.fxh".
  Write("top.fxh", "#define TOP 1\n");
  WriteIn("inc", "first.fxh", "#include \"second.fxh\"\n#include \"../top.fxh\"\n");
  WriteIn("inc", "second.fxh", "#define SCALE 7\n");
  const std::string a = Write("a.fx", "#include \"inc/first.fxh\"\nfloat Scale = SCALE + TOP;\n" + std::string(kPlainEffect));
  auto e = NewEffect(a);
  ASSERT_EQ(Update(*e), 0);
  std::vector<std::string> watched;
  for (const IncludedFile& include : e->includes) watched.push_back(include.file->path);
  EXPECT_THAT(watched, ElementsAre(Path("inc/first.fxh"), Path("inc/second.fxh"), Path("top.fxh")));
  EXPECT_EQ(FloatOf(*e, "Scale"), 8.0f);

  WriteIn("inc", "second.fxh", "#define SCALE 9\n", 1'600'000'100);
  winsim::AdvanceClock(100);
  EXPECT_EQ(Update(*e), 0);
  EXPECT_TRUE(Changed());
  EXPECT_EQ(FloatOf(*e, "Scale"), 10.0f);
}

TEST_F(EffectIncludes, AnIncludeCycleIsACompileErrorAndAMissingIncludeIsNotWatched) {
  Write("loop.fxh", "#include \"loop.fxh\"\n");
  const std::string cycle = Write("cycle.fx", "#include \"loop.fxh\"\n" + std::string(kPlainEffect));
  const std::string missing = Write("missing.fx", "#include \"nowhere.fxh\"\n" + std::string(kPlainEffect));
  auto ec = NewEffect(cycle), em = NewEffect(missing);
  EXPECT_NE(Update(*ec), 0);
  EXPECT_NE(Update(*em), 0);
  ASSERT_EQ(ec->includes.size(), 1u);
  EXPECT_EQ(ec->includes[0].file->path, Path("loop.fxh"));
  EXPECT_THAT(em->includes, IsEmpty());
  EXPECT_EQ(Boxes().size(), 2u);
}

// The handler as D3DX on Windows calls it: the name as written and the data of the including
// file as the parent (null for the effect file itself).
TEST_F(EffectIncludes, TheHandlerLooksBesideTheIncludingFileThenBesideTheEffect) {
  const std::string effect = Write("main.fx", kPlainEffect);
  WriteIn("lib", "outer.fxh", "outer");
  WriteIn("lib", "inner.fxh", "inner beside outer");
  Write("inner.fxh", "inner beside the effect");
  Write("only_top.fxh", "only beside the effect");

  EffectIncludeHandler handler(effect, 100000);
  LPCVOID outer = nullptr, data = nullptr;
  UINT bytes = 0;
  ASSERT_EQ(handler.Open(D3DXINC_LOCAL, "lib\\outer.fxh", nullptr, &outer, &bytes), S_OK);
  EXPECT_EQ(std::string(static_cast<const char*>(outer), bytes), "outer");

  struct Case {
    const char* name;
    LPCVOID parent;
    const char* text;  // null: not found
  };
  const Case cases[] = {
      {"inner.fxh", outer, "inner beside outer"},          // beside the including file first
      {"inner.fxh", nullptr, "inner beside the effect"},   // the effect file includes it
      {"only_top.fxh", outer, "only beside the effect"},   // then beside the effect
      {"../inner.fxh", outer, "inner beside the effect"},  // relative to the including file
      {"absent.fxh", outer, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HRESULT hr = handler.Open(D3DXINC_LOCAL, c.name, c.parent, &data, &bytes);
    if (!c.text) {
      EXPECT_EQ(hr, E_FAIL);
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(std::string(static_cast<const char*>(data), bytes), c.text);
    EXPECT_EQ(handler.Close(data), S_OK);
  }
  EXPECT_EQ(handler.Close(outer), S_OK);

  std::vector<std::string> opened;
  for (const IncludedFile& include : handler.Opened()) opened.push_back(include.file->path);
  EXPECT_THAT(opened, ElementsAre(Path("lib/outer.fxh"), Path("lib/inner.fxh"), Path("inner.fxh"), Path("only_top.fxh")));
}

TEST_F(EffectIncludes, OneQueryPerFileAndIntervalServesEveryUser) {
  const std::string header = Write("shared.fxh", "x", 1'600'000'000);
  auto file = WatchFile(header);
  EXPECT_EQ(WatchFile(ToLowerAscii(header)), file);  // paths are compared ignoring case
  const uint64_t first = WatchedWriteTime(*file, 1000, 100);
  ASSERT_NE(first, 0u);

  SetWriteTime("shared.fxh", 1'600'000'100);
  EXPECT_EQ(WatchedWriteTime(*file, 1099, 100), first);  // asked within the interval: no query
  const uint64_t second = WatchedWriteTime(*file, 1100, 100);
  EXPECT_NE(second, first);
  Remove("shared.fxh");
  EXPECT_EQ(WatchedWriteTime(*file, 1150, 100), second);
  EXPECT_EQ(WatchedWriteTime(*file, 1200, 100), 0u);
  // A tick count that wrapped around is time gone by, not a check from the future.
  NoteWriteTime(*file, 5, 0xFFFFFFF0u);
  EXPECT_EQ(WatchedWriteTime(*file, 0x60, 100), 0u);
}

}  // namespace
