// The effect an object gets by default: on the main target from its file name and the
// default value, on an offscreen target from the target's DefaultEffect rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "render/model_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct MainDefaultCase {
  const char* objectFile;
  // Each listed file is written with kPlainEffect before the object is created.
  std::vector<const char*> present;  // files written beside the object
  const char* defaultValue;
  // With expectedIsFile the name is resolved through Path, otherwise it is compared as it stands.
  const char* expected;  // a file name in the test folder, or a keyword as it is
  bool expectedIsFile;
};

class MainDefaultCases : public ModelTest, public ::testing::WithParamInterface<MainDefaultCase> {};

// Both the value DefaultEffectValue computes for id 1 and the Text of the object's main effect
// must match, and no message box may appear.
TEST_P(MainDefaultCases, ComeFromTheFileNameOrTheDefaultValue) {
  const MainDefaultCase& c = GetParam();
  for (const char* file : c.present) Write(file, kPlainEffect);
  Model().SetDefaultValue(c.defaultValue);
  ModelData* object = Create(1, Path(c.objectFile));
  const std::string expected = c.expectedIsFile ? Path(c.expected) : c.expected;
  EXPECT_EQ(Model().DefaultEffectValue(Registry(), nullptr, 1), expected);
  EXPECT_EQ(Text(object->mainEffect.get()), expected);
  EXPECT_THAT(Boxes(), IsEmpty());
}

// HERO.FX on disk still gives the value spelled from the object name, Hero.fx. A bracketed ".fx]"
// name has its extension lowered (toon.FX becomes toon.fx), and the first bracket ending in ".fx]"
// wins: in x[a][b.fx] that is b.fx, and in [a.fx]b[c it is a.fx. An unclosed bracket leaves only
// the whole-name lookup, which finds nothing and gives the default.
INSTANTIATE_TEST_SUITE_P(
    Files, MainDefaultCases,
    ::testing::Values(MainDefaultCase{"Hero.pmd", {"Hero.fx"}, "none", "Hero.fx", true},
                      MainDefaultCase{"Hero.pmd", {"HERO.FX"}, "none", "Hero.fx", true},
                      MainDefaultCase{"Hero.pmd", {}, "none", "none", false},
                      MainDefaultCase{"Hero.pmd", {"other.fx"}, "hide", "hide", false},
                      MainDefaultCase{"Hero.pmd", {"other.fx"}, "C:\\fx\\base.fx", "C:\\fx\\base.fx", false},
                      // A bracketed name is taken whether its file exists or not.
                      MainDefaultCase{"Hero[toon.FX].pmd", {}, "none", "toon.fx", true},
                      MainDefaultCase{"Hero[toon.fx].pmd", {"Hero.fx"}, "none", "toon.fx", true},
                      MainDefaultCase{"x[a][b.fx].pmd", {}, "none", "b.fx", true},
                      MainDefaultCase{"[a.fx]b[c.pmd", {}, "none", "a.fx", true},
                      // "[" without ".fx]" uses the whole name.
                      MainDefaultCase{"Hero[toon].pmd", {"Hero[toon].fx"}, "none", "Hero[toon].fx", true},
                      MainDefaultCase{"Hero[toon].pmd", {"toon.fx"}, "none", "none", false},
                      MainDefaultCase{"Hero[toon.fx.pmd", {}, "none", "none", false},
                      // By characters: the second byte of ー (0x81 0x5B) is no "[".
                      MainDefaultCase{"Hero[トゥーン.fx].pmd", {}, "none", "トゥーン.fx", true},
                      MainDefaultCase{"ー[表.fx].pmd", {}, "none", "表.fx", true},
                      MainDefaultCase{"Stage.x", {"Stage.fx"}, "none", "Stage.fx", true}));

using DefaultEffectTest = ModelTest;

// An empty default leaves the main effect null and reports the object's full path in one box.
TEST_F(DefaultEffectTest, AnEmptyDefaultShowsABoxAndHidesTheObject) {
  Model().SetDefaultValue("");
  const std::string path = Path("Hero.pmd");
  ModelData* object = Create(1, path);
  EXPECT_EQ(object->mainEffect, nullptr);
  EXPECT_THAT(Boxes(), ElementsAre("failed to get a path of effect file of " + path));
}

// Id 2 was never created, so it is "hide" both on the main target and on a target whose "*" rule
// would otherwise give "none", and no effect is made for it.
TEST_F(DefaultEffectTest, AnUnregisteredObjectIsHiddenEverywhere) {
  ModelData* owner = Create(1, Path("Owner.pmd"));
  OffScreenTarget* target = Declare(*owner, "RT", {{"*", "none"}});
  EXPECT_EQ(Model().DefaultEffectValue(Registry(), nullptr, 2), "hide");
  EXPECT_EQ(Model().DefaultEffectValue(Registry(), target, 2), "hide");
  EXPECT_EQ(Model().DefaultEffectFor(Registry(), nullptr, 2), nullptr);
}

// "none" still makes an effect with an empty path rather than nullptr, while "hide" (the rule
// "hero.pmd" matches Hero.pmd despite case) gives nullptr.
TEST_F(DefaultEffectTest, DefaultEffectForMakesTheValueIntoAnEffect) {
  const std::string fx = Write("Hero.fx", kPlainEffect);
  Create(1, Path("Hero.pmd"));
  Create(2, Path("Other.pmd"));
  ModelData* owner = Create(3, Path("Owner.pmd"));
  OffScreenTarget* target = Declare(*owner, "RT", {{"hero.pmd", "hide"}});

  auto own = Model().DefaultEffectFor(Registry(), nullptr, 1);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->path, fx);
  EXPECT_FALSE(own->probeOnly);
  EXPECT_EQ(own->device.Get(), Device());
  auto none = Model().DefaultEffectFor(Registry(), nullptr, 2);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->path, "");
  EXPECT_EQ(Model().DefaultEffectFor(Registry(), target, 1), nullptr);
}

struct RuleCase {
  std::vector<DefaultEffectRule> rules;
  // Expected values for the owner (id 1), Hero.pmd (id 2) and the Stage.X accessory (id 3).
  const char* ownerValue;
  const char* heroValue;
  const char* stageValue;
};

class OffScreenDefaultCases : public ModelTest, public ::testing::WithParamInterface<RuleCase> {};

// When no rule matches, the expected value is "none".
TEST_P(OffScreenDefaultCases, TheFirstMatchingRuleWins) {
  const RuleCase& c = GetParam();
  ModelData* owner = Create(1, Path("Mirror.pmd"));
  Create(2, Path("Hero.pmd"));
  Create(3, Path("Stage.X"), ObjectKindAccessory);
  OffScreenTarget* target = Declare(*owner, "MirrorRT", c.rules);
  EXPECT_EQ(Model().DefaultEffectValue(Registry(), target, 1), c.ownerValue);
  EXPECT_EQ(Model().DefaultEffectValue(Registry(), target, 2), c.heroValue);
  EXPECT_EQ(Model().DefaultEffectValue(Registry(), target, 3), c.stageValue);
}

// "*" listed before "self" wins even for the owner; "*.x" matches Stage.X whatever its case;
// "mirror?.pmd" needs one more character than Mirror.pmd has; an empty rule list gives "none" for
// every object.
INSTANTIATE_TEST_SUITE_P(
    Rules, OffScreenDefaultCases,
    ::testing::Values(RuleCase{{{"self", "hide"}, {"*", "none"}}, "hide", "none", "none"},
                      RuleCase{{{"*", "none"}, {"self", "hide"}}, "none", "none", "none"},
                      RuleCase{{{"*.x", "C:\\fx\\depth.fx"}, {"self", "hide"}}, "hide", "none", "C:\\fx\\depth.fx"},
                      RuleCase{{{"hero.pmd", "hide"}, {"mirror?.pmd", "C:\\fx\\m.fx"}}, "none", "hide", "none"},
                      // "self" is the exact word; anything else is a pattern of file names.
                      RuleCase{{{"SELF", "hide"}}, "none", "none", "none"},
                      RuleCase{{{"nothing*", "hide"}}, "none", "none", "none"},
                      RuleCase{{}, "none", "none", "none"}));

// Without a declaration the value is empty and no effect is made, and unlike an empty main default
// no box appears.
TEST_F(DefaultEffectTest, ATargetWithoutDeclarationGivesTheEmptyValue) {
  ModelData* owner = Create(1, Path("Mirror.pmd"));
  OffScreenTarget* target = Declare(*owner, "RT", {{"*", "none"}});
  target->declaration = nullptr;
  EXPECT_EQ(Model().DefaultEffectValue(Registry(), target, 1), "");
  EXPECT_EQ(Model().DefaultEffectFor(Registry(), target, 1), nullptr);
  EXPECT_THAT(Boxes(), IsEmpty());
}

}  // namespace
