// The effect cache table holds weak references keyed by write time and path, and "Reload All"
// marks every live EffectData and empties the table.
#include <gtest/gtest.h>

#include <memory>

#include "effect/DXEffectCache.h"
#include "effect/EffectCacheTable.h"
#include "effect/EffectData.h"
#include "effect/EffectRegistry.h"

namespace {

// The table is global, so it is emptied both before and after each test to keep entries from
// passing between tests.
class EffectCacheTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearEffectCacheTable(); }
  void TearDown() override { ClearEffectCacheTable(); }
};

// A hit needs the same write time and the same path byte for byte; a different time, letter case
// or suffix misses.
TEST_F(EffectCacheTableTest, FindsALiveCompilationByWriteTimeAndExactPath) {
  auto cache = std::make_shared<DXEffectCache>(nullptr);
  StoreCachedEffect({100, "C:\\fx\\a.fx"}, cache);
  EXPECT_EQ(FindCachedEffect({100, "C:\\fx\\a.fx"}), cache);
  EXPECT_EQ(FindCachedEffect({101, "C:\\fx\\a.fx"}), nullptr);
  EXPECT_EQ(FindCachedEffect({100, "C:\\FX\\a.fx"}), nullptr);  // the key is case-sensitive
  EXPECT_EQ(FindCachedEffect({100, "C:\\fx\\a.fx2"}), nullptr);
}

// The table holds a weak reference: once the only shared_ptr is reset, lookup returns null but the
// entry still counts. Storing under the same key replaces it, and the size stays 1.
TEST_F(EffectCacheTableTest, MissesOnceTheLastUserIsGoneAndIsOverwritten) {
  auto cache = std::make_shared<DXEffectCache>(nullptr);
  const EffectCacheKey key{7, "a.fx"};
  StoreCachedEffect(key, cache);
  cache.reset();
  EXPECT_EQ(FindCachedEffect(key), nullptr);
  EXPECT_EQ(EffectCacheTableSize(), 1u);  // dead entries stay until overwritten or cleared

  auto replacement = std::make_shared<DXEffectCache>(nullptr);
  StoreCachedEffect(key, replacement);
  EXPECT_EQ(FindCachedEffect(key), replacement);
  EXPECT_EQ(EffectCacheTableSize(), 1u);
}

// Write time is compared first, then the path by byte value, so "B" comes before "a" and a prefix
// before its extensions. The all-ones time is not less than 1, so the time compares as unsigned,
// not as -1.
TEST_F(EffectCacheTableTest, OrdersKeysByWriteTimeThenPath) {
  EXPECT_TRUE((EffectCacheKey{1, "b"} < EffectCacheKey{2, "a"}));
  EXPECT_TRUE((EffectCacheKey{2, "a"} < EffectCacheKey{2, "b"}));
  EXPECT_TRUE((EffectCacheKey{2, "B"} < EffectCacheKey{2, "a"}));
  EXPECT_TRUE((EffectCacheKey{2, "a"} < EffectCacheKey{2, "ab"}));
  EXPECT_FALSE((EffectCacheKey{0xFFFFFFFFFFFFFFFFull, "a"} < EffectCacheKey{1, "a"}));
}

// Counts are relative to before, since other EffectData may already be alive.
TEST_F(EffectCacheTableTest, ReloadAllMarksEveryLiveEffectAndEmptiesTheTable) {
  const size_t before = LiveEffectDataCount();
  auto cache = std::make_shared<DXEffectCache>(nullptr);
  StoreCachedEffect({1, "a.fx"}, cache);
  {
    EffectData first(nullptr, "a.fx", false);
    EffectData second(nullptr, "", false);
    first.loadAttempted = true;
    second.loadAttempted = true;
    EXPECT_EQ(LiveEffectDataCount(), before + 2);

    // ReloadAllEffects reaches every live EffectData, including one with no device and an empty
    // path, and clears loadAttempted so the next update loads again.
    ReloadAllEffects();
    for (EffectData* e : {&first, &second}) {
      EXPECT_TRUE(e->unloadRequested);
      EXPECT_FALSE(e->loadAttempted);
    }
    EXPECT_EQ(EffectCacheTableSize(), 0u);
    EXPECT_EQ(FindCachedEffect({1, "a.fx"}), nullptr);
    EXPECT_EQ(cache.use_count(), 1);  // its users keep it; the table only forgot it
  }
  // Destroying the two objects removes them from the live count again.
  EXPECT_EQ(LiveEffectDataCount(), before);
}

}  // namespace
