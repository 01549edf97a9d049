// An effect's AnimatedTexture parameter gets a playing GIF or APNG object with the Offset and
// Speed of its annotations, or fails to load with the player's error text.
#include <winsim/control.h>

#include <filesystem>

#include "effect/effect_file_fixture.h"
#include "support/apng_writer.h"
#include "support/gif_writer.h"

namespace {

// The GDI+ count is checked after the base TearDown, so whatever that teardown frees is released
// before the count.
class AnimatedTextureParameterTest : public EffectFileTest {
 protected:
  void TearDown() override {
    EffectFileTest::TearDown();
    EXPECT_EQ(winsim::LiveGdiplusObjects(), 0);
  }

  // clip.gif has two 2x2 frames, red then green, each with a delay of 10 hundredths. still.gif is
  // the same file cut to its first frame. clip.png is a two-frame APNG whose first frame is the
  // IDAT, with each frame 1/10 s from the Frame defaults.
  void WriteImages() {
    gifwriter::Gif gif;
    gif.width = 2;
    gif.height = 2;
    gif.palette = {0xFF0000, 0x00FF00};
    gif.frames = {gifwriter::SolidFrame(2, 2, 0, 10), gifwriter::SolidFrame(2, 2, 1, 10)};
    Write("clip.gif", gifwriter::Write(gif));
    // resize(1) keeps only the red first frame.
    gif.frames.resize(1);
    Write("still.gif", gifwriter::Write(gif));
    apngwriter::Apng apng;
    apng.width = 2;
    apng.height = 2;
    apng.frames = {apngwriter::SolidFrame(2, 2, 0xFFFF0000), apngwriter::SolidFrame(2, 2, 0xFF00FF00)};
    Write("clip.png", apngwriter::Write(apngwriter::Chunks(apng)));
  }

  // Every load rewrites the images first. The annotations go between the angle brackets, and the
  // float `seek` exists so SeekVariable can name it.
  std::unique_ptr<EffectData> LoadAnimated(const std::string& annotations, int& rc) {
    WriteImages();
    return Load(EffectWith("texture P : ANIMATEDTEXTURE < " + annotations + " >; float seek;"), rc);
  }
};

TEST_F(AnimatedTextureParameterTest, GifAndApngFilesPlay) {
  for (const char* name : {"clip.gif", "clip.png"}) {
    SCOPED_TRACE(name);
    int rc = -1;
    auto e = LoadAnimated(std::string("string ResourceName = \"") + name +
                              "\"; float Offset = 1.5; float Speed = 2; string SeekVariable = \"seek\";",
                          rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(e->messages, "");
    const ParameterEntry* entry = Entry(*e, "P");
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->animatedTexture, nullptr);
    EXPECT_EQ(entry->animatedTexture->errorText, "");
    EXPECT_EQ(entry->animatedTexture->offset, 1.5);
    EXPECT_EQ(entry->animatedTexture->speed, 2.0);
    EXPECT_EQ(entry->seekVariable, e->effect->GetParameterByName(nullptr, "seek"));
    // Only checks that a texture exists after the update, not which frame it shows.
    entry->animatedTexture->Update(1.55);  // t = 0.1: the second frame
    EXPECT_NE(entry->animatedTexture->CurrentTexture(), nullptr);
  }
}

// A one-frame GIF is rejected: the load returns 1, the message carries the path, and no entry is
// made for P.
TEST_F(AnimatedTextureParameterTest, AStillImageFailsTheLoadWithThePlayersText) {
  int rc = -1;
  auto e = LoadAnimated("string ResourceName = \"still.gif\";", rc);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(e->messages, "failed to open '" + Path("still.gif") + "': source image must be animated\n");
  EXPECT_EQ(Entry(*e, "P"), nullptr);
}

// A folder named like an animation is no file: the player says it cannot open it.
TEST_F(AnimatedTextureParameterTest, AFolderNamedLikeAnAnimationFailsTheLoad) {
  for (const char* name : {"dir.gif", "dir.png"}) {
    SCOPED_TRACE(name);
    // The folder is made through the host path, because Path gives the Windows path.
    std::filesystem::create_directory(winsim::ToHostPath(Path(name)));
    int rc = -1;
    auto e = LoadAnimated(std::string("string ResourceName = \"") + name + "\";", rc);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(e->messages, "failed to open '" + Path(name) + "'\n");
    EXPECT_EQ(Entry(*e, "P"), nullptr);
  }
}

// Annotations that cannot be read as what they stand for fail the load with one line each.
TEST_F(AnimatedTextureParameterTest, UnreadableAnnotationsFailTheLoadNamingThem) {
  // Each case pairs the annotations with the single message line it must produce.
  const struct {
    const char* annotations;
    const char* message;
  } cases[] = {
      {"float Offset = 0; string Speed = \"fast\";", "Error: failed to get 'Speed' (parameter: 'P')\n"},
      {"string Offset = \"later\";", "Error: failed to get 'Offset' (parameter: 'P')\n"},
      {"string SeekVariable = \"nowhere\";", "Error: unknown parameter name: nowhere (parameter: 'P')\n"},
      {"string SeekVariable = \"P\";", "Error: type of SeekVariable must be 'float': P (parameter: 'P')\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.annotations);
    int rc = -1;
    // Every case names the valid clip.gif, so only the annotation under test can fail the load.
    auto e = LoadAnimated(std::string("string ResourceName = \"clip.gif\"; ") + c.annotations, rc);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(e->messages, c.message);
    EXPECT_EQ(Entry(*e, "P"), nullptr);
  }
}

}  // namespace
