// RegisterParameter: the annotations each parameter kind reads (Object, SyncInEditMode, Name and
// Item, the animated texture's ResourceName), what they register and the messages of each fault.
#include <fstream>
#include <string>

#include "effect/SemanticId.h"
#include "effect_file_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// KindCase declares one parameter P; kind and selector are compared only when an entry is
// expected.
struct KindCase {
  const char* declaration;  // one parameter named P
  int kind;                 // -1: not registered
  // selector is the expected objectSelector; these cases use 0 for camera or geometry and 1 for
  // the light.
  int selector;
  const char* messages;
};

// kNoMessage marks the cases that must load silently and so with rc 0.
constexpr const char* kNoMessage = "";

using RegisterParameterTest = EffectFileTest;

// Object is matched ignoring case, and "LIGHT0" and "Light0" count as the light. An unsupported
// value, or a missing Object where one is required, warns and leaves no entry. On a matrix, a
// wrongly typed Object only warns and keeps the camera default. A shared parameter without Object
// is skipped silently.
TEST_F(RegisterParameterTest, ReadsTheObjectAndTimeAnnotationsOfEachKind) {
  const KindCase cases[] = {
      // Matrices: camera by default, or the light.
      {"float4x4 P : WORLDVIEWPROJECTION;", 20, 0, kNoMessage},
      {"float4x4 P : WORLDVIEWPROJECTION < string Object = \"Light\"; >;", 20, 1, kNoMessage},
      {"float4x4 P : VIEW < string object = \"LIGHT0\"; >;", 4, 1, kNoMessage},
      {"float4x4 P : VIEW < string Object = \"Camera\"; >;", 4, 0, kNoMessage},
      {"float4x4 P : WORLDVIEWPROJECTION < string Object = \"sun\"; >;", -1, 0,
       "Warning: object type 'sun' is not supported. ignored. (parameter: P)\n"},
      {"float4x4 P : WORLD < string Object = \"geometry\"; >;", -1, 0,
       "Warning: object type 'geometry' is not supported. ignored. (parameter: P)\n"},
      {"float4x4 P : WORLD < int Object = 1; >;", 0, 0,
       "Warning: type of annotation 'Object' is invalid. ignored. (parameter: P)\n"},
      // Diffuse, Ambient, Specular: the geometry or the light, and Object must be there.
      {"float4 P : DIFFUSE < string Object = \"Geometry\"; >;", 24, 0, kNoMessage},
      {"float3 P : AMBIENT < string Object = \"light\"; >;", 25, 1, kNoMessage},
      {"float4 P : SPECULAR < string Object = \"Light0\"; >;", 27, 1, kNoMessage},
      {"float4 P : DIFFUSE;", -1, 0, "Warning: annotation 'Object' is not found. ignored. (parameter: P)\n"},
      {"shared float4 P : DIFFUSE;", -1, 0, kNoMessage},
      {"shared float4 P : DIFFUSE < string Object = \"Light\"; >;", 24, 1, kNoMessage},
      {"float4 P : SPECULAR < string Object = \"camera\"; >;", -1, 0,
       "Warning: object type 'camera' is not supported. ignored. (parameter: P)\n"},
      {"float4 P : DIFFUSE < bool Object = true; >;", -1, 0,
       "Warning: type of annotation 'Object' is invalid. ignored. (parameter: P)\n"},
      // Emissive and SpecularPower: the geometry only.
      {"float4 P : EMISSIVE;", 26, 0, kNoMessage},
      {"float4 P : EMISSIVE < string Object = \"GEOMETRY\"; >;", 26, 0, kNoMessage},
      {"float4 P : EMISSIVE < string Object = \"light\"; >;", -1, 0,
       "Warning: object type 'light' is not supported. ignored. (parameter: P)\n"},
      {"float P : SPECULARPOWER < string Object = \"Light\"; >;", -1, 0,
       "Warning: object type 'Light' is not supported. ignored. (parameter: P)\n"},
      // Position and Direction: the camera or the light, and Object must be there.
      {"float3 P : POSITION < string Object = \"Camera\"; >;", 31, 0, kNoMessage},
      {"float4 P : DIRECTION < string Object = \"Light\"; >;", 32, 1, kNoMessage},
      {"float3 P : DIRECTION;", -1, 0, "Warning: annotation 'Object' is not found. ignored. (parameter: P)\n"},
      {"float3 P : POSITION < string Object = \"Geometry\"; >;", -1, 0,
       "Warning: object type 'Geometry' is not supported. ignored. (parameter: P)\n"},
      // The Time family: SyncInEditMode picks the clock.
      {"float P : TIME;", 34, 0, kNoMessage},
      {"float P : TIME < bool SyncInEditMode = true; >;", 36, 0, kNoMessage},
      {"float P : TIME2 < bool SyncInEditMode = false; >;", 34, 0, kNoMessage},
      {"float P : TIME2;", 36, 0, kNoMessage},
      {"float P : ELAPSEDTIME < bool syncineditmode = true; >;", 37, 0, kNoMessage},
      {"float P : ELAPSEDTIME2 < bool SyncInEditMode = false; >;", 35, 0, kNoMessage},
      {"float P : TIME < int SyncInEditMode = 1; >;", 36, 0, kNoMessage},  // D3DX reads an int as bool
      {"float P : TIME < string SyncInEditMode = \"true\"; >;", -1, 0,
       "Error: failed to get 'SyncInEditMode' (parameter: 'P')\n"},
      // Kinds that read no annotation.
      {"float4 P : TOONCOLOR < string Object = \"sun\"; >;", 28, 0, kNoMessage},
      {"float2 P : MOUSEPOSITION;", 46, 0, kNoMessage},
      {"float4x4 P : SOMETHING < string Object = \"Light\"; >; float4x4 matWorld;", -1, 0, kNoMessage},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.declaration);
    int rc = -1;
    auto e = Load(EffectWith(c.declaration), rc);
    // rc must be 1 exactly when the first message is an Error line; warning-only cases still load.
    EXPECT_EQ(rc, c.messages[0] == 'E' ? 1 : 0);
    EXPECT_EQ(e->messages, c.messages);
    const ParameterEntry* entry = Entry(*e, "P");
    if (c.kind < 0) {
      EXPECT_EQ(entry, nullptr);
      // Unregistered cases stop here, so the ASSERT below applies only to expected entries.
      continue;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, c.kind);
    EXPECT_EQ(entry->objectSelector, c.selector);
    // The recorded handle must be the one the loaded effect itself gives for P.
    EXPECT_EQ(entry->handle, e->effect->GetParameterByName(nullptr, "P"));
  }
}

// elementCount is the number of scalar components: 16 for float4x4, 3 for float3, 1 for float, 2
// for float2 and 0 for a texture.
TEST_F(RegisterParameterTest, RecordsElementCounts) {
  int rc = -1;
  auto e = Load(EffectWith("float4x4 M : WORLD; float3 C : EMISSIVE; float T : TIME; float2 V : VIEWPORTPIXELSIZE;"
                           " texture X : MATERIALTEXTURE;"),
                rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(Entry(*e, "M")->elementCount, 16);
  EXPECT_EQ(Entry(*e, "C")->elementCount, 3);
  EXPECT_EQ(Entry(*e, "T")->elementCount, 1);
  EXPECT_EQ(Entry(*e, "V")->elementCount, 2);
  EXPECT_EQ(Entry(*e, "X")->elementCount, 0);
}

// registered says whether P must get an entry; name and item are the expected controlName and
// controlItem.
struct ControlCase {
  const char* declaration;
  bool registered;
  const char* name;
  const char* item;
  const char* messages;
};

// Name is required and must be a string, otherwise the load fails with an Error; the annotation is
// also found as "name". Item is optional and defaults to an empty string, and a wrongly typed Item
// only warns. A shared control object without Name is skipped with no message.
TEST_F(RegisterParameterTest, ReadsTheNameAndItemOfAControlObject) {
  const ControlCase cases[] = {
      {"float3 P : CONTROLOBJECT < string Name = \"Model.pmd\"; string Item = \"Head\"; >;", true, "Model.pmd", "Head",
       kNoMessage},
      {"float P : CONTROLOBJECT < string name = \"(OffscreenOwner)\"; >;", true, "(OffscreenOwner)", "", kNoMessage},
      {"bool P : CONTROLOBJECT < string Name = \"a.x\"; string Item = \"\"; >;", true, "a.x", "", kNoMessage},
      {"float P : CONTROLOBJECT < string Name = \"a.x\"; int Item = 2; >;", true, "a.x", "",
       "Warning: type of annotation 'Item' is invalid. ignored. (parameter: P)\n"},
      {"float P : CONTROLOBJECT;", false, "", "", "Error: annotation 'Name' is not found. (parameter: P)\n"},
      {"float P : CONTROLOBJECT < float Name = 1; >;", false, "", "",
       "Error: type of annotation 'Name' is invalid. (parameter: P)\n"},
      {"shared float P : CONTROLOBJECT;", false, "", "", kNoMessage},
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.declaration);
    int rc = -1;
    auto e = Load(EffectWith(c.declaration), rc);
    EXPECT_EQ(rc, c.messages[0] == 'E' ? 1 : 0);
    EXPECT_EQ(e->messages, c.messages);
    const ParameterEntry* entry = Entry(*e, "P");
    ASSERT_EQ(entry != nullptr, c.registered);
    if (!entry) continue;
    EXPECT_EQ(entry->kind, SemanticId::ControlObject);
    EXPECT_EQ(entry->controlName, c.name);
    EXPECT_EQ(entry->controlItem, c.item);
  }
}

class AnimatedTextureTest : public EffectFileTest {
 protected:
  // An effect with one animated texture parameter P; the files of `files` exist beside it.
  std::unique_ptr<EffectData> LoadAnimated(const std::string& annotations, int& rc, bool probeOnly = false) {
    // The files hold the text "image" and are written again before each load. Names can then
    // resolve even though the contents are not real images.
    for (const char* file : {"clip.gif", "clip.PNG", "clip.bmp", "a.b"}) Write(file, "image");
    // seekInt is the parameter that the SeekVariable annotation names in the player cases.
    return Load(EffectWith("texture P : ANIMATEDTEXTURE < " + annotations + " >; float seekInt; texture seekTexture : MATERIALTEXTURE;"),
                rc, probeOnly);
  }
};

// A ResourceName that is missing, of the wrong type or naming no file fails the load with rc 1. No
// entry is made for P.
TEST_F(AnimatedTextureTest, NeedsAResourceNameThatResolvesToAFile) {
  struct {
    const char* annotations;
    const char* messages;
  } const cases[] = {
      {"", "Error: annotation 'ResourceName' is not found. (parameter: P)\n"},
      {"int ResourceName = 3;", "Error: type of annotation 'ResourceName' is invalid. (parameter: P)\n"},
      {"string ResourceName = \"missing.gif\";", "Error: failed to open file: missing.gif (parameter: P)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.annotations);
    int rc = -1;
    auto e = LoadAnimated(c.annotations, rc);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(e->messages, c.messages);
    EXPECT_EQ(Entry(*e, "P"), nullptr);
  }
  // No texture file is opened for any of them.
  EXPECT_THAT(NewLog(), ::testing::Not(::testing::Contains(::testing::StartsWith("Loading texture file: "))));
}

// The two rejections differ in timing. "a.b" fails with no texture file logged, while "clip.bmp"
// is logged as loaded before it fails. Gif and PNG names, PNG also in capitals, go on to a player.
TEST_F(AnimatedTextureTest, AcceptsOnlyGifAndPngNames) {
  int rc = -1;
  auto e = LoadAnimated("string ResourceName = \"a.b\";", rc);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(e->messages, "Error: unsupported file type: a.b (parameter: P)\n");
  EXPECT_THAT(NewLog(), ElementsAre(::testing::StartsWith("Loading effect file: ")));  // no texture line
  e.reset();
  // NewLog takes the lines logged so far, so the next check sees only the next load's lines.
  NewLog();

  e = LoadAnimated("string ResourceName = \"clip.bmp\";", rc);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(e->messages, "Error: unsupported file type: clip.bmp (parameter: P)\n");
  EXPECT_THAT(NewLog(), ElementsAre(::testing::StartsWith("Loading effect file: "), "Loading texture file: " + Path("clip.bmp")));
}

TEST_F(AnimatedTextureTest, PassesOnTheErrorTextOfTheAnimatedTexture) {
  // The files hold text, not images: each player says so in its own words.
  const std::pair<const char*, const char*> players[] = {{"clip.gif", "failed to open '"}, {"clip.PNG", "failed to load '"}};
  // The player's own error text is passed on with the resolved full path. It carries no
  // "(parameter: P)" suffix and no Error prefix, yet rc is still 1.
  for (const auto& [name, error] : players) {
    SCOPED_TRACE(name);
    int rc = -1;
    auto e = LoadAnimated(std::string("string ResourceName = \"") + name + "\"; float Speed = 2; string SeekVariable = \"seekInt\";", rc);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(e->messages, error + Path(name) + "'\n");
    EXPECT_THAT(NewLog(), ElementsAre(::testing::StartsWith("Loading effect file: "), "Loading texture file: " + Path(name)));
    e.reset();
    NewLog();
  }
}

// In a probe the animated texture is not opened at all, so even a missing file gives rc 0, no
// message and no entry. A shared one without ResourceName loads silently.
TEST_F(AnimatedTextureTest, IsSkippedInAProbeAndWhenSharedWithoutAName) {
  int rc = -1;
  auto e = LoadAnimated("string ResourceName = \"missing.gif\";", rc, true);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(e->messages, "");
  EXPECT_EQ(Entry(*e, "P"), nullptr);

  e = Load(EffectWith("shared texture P : ANIMATEDTEXTURE;"), rc);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(e->messages, "");
}

}  // namespace
