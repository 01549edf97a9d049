// CAnimeGIF: its error texts, the timeline from delays and the loop count, the frames' pixels
// with disposal and transparency, drawing only on a frame change, and device loss and reset.
#include <optional>

#include "texture/AnimatedTextureFactory.h"
#include "texture/CAnimeGIF.h"
#include "texture/anime_fixture.h"

namespace {

using gifwriter::SolidFrame;

// Texel values in the texture's A8R8G8B8 layout, full alpha; the palette entries are plain RGB, so
// index 1 is red, 2 green, 3 blue and 4 white, and Texel reads them back with alpha FF added.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
const std::vector<uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// 4 x 4 frames filling the screen with palette colours 1, 2, 3, ... and the given delays.
gifwriter::Gif Animation(const std::vector<uint16_t>& delays) {
  gifwriter::Gif gif;
  gif.width = 4;
  gif.height = 4;
  gif.palette = kPalette;
  // Frame i takes palette index 1 + i % 4, so frames 0, 1, 2, 3 are red, green, blue, white and
  // frame 4 is red again; delays are in hundredths of a second, so {10, 20, 10} gives starts 0,
  // 0.1, 0.3.
  for (size_t i = 0; i < delays.size(); ++i) gif.frames.push_back(SolidFrame(4, 4, uint8_t(1 + i % 4), delays[i]));
  return gif;
}

// Start times in the timeline's own order, for comparing with an expected vector exactly.
std::vector<double> Starts(const CAnimeGIF& gif) {
  std::vector<double> starts;
  for (const auto& [start, index] : gif.Timeline().frameStarts) starts.push_back(start);
  return starts;
}

class CAnimeGifTest : public AnimeTest {};

// Delays {10, 20, 10} give starts 0, 0.1, 0.3 and a loop of 0.4 s, so 0.4 and 0.45 wrap to frame 0
// and show red again. The same pointer after every Update means the one texture is redrawn, never
// swapped.
TEST_F(CAnimeGifTest, PlaysTheFrameOfEachTimeIntoAScreenSizedDynamicTexture) {
  const std::string path = Gif("a.gif", Animation({10, 20, 10}));
  CAnimeGIF gif(path, Device());
  ASSERT_EQ(gif.errorText, "");
  EXPECT_EQ(gif.FrameCount(), 3u);
  IDirect3DTexture9* texture = gif.CurrentTexture();
  ASSERT_NE(texture, nullptr);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 4u);
  EXPECT_EQ(desc.Height, 4u);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_DYNAMIC));

  const double times[] = {0.0, 0.05, 0.1, 0.29, 0.3, 0.4, 0.45};
  const uint32_t colours[] = {kRed, kRed, kGreen, kGreen, kBlue, kRed, kRed};
  for (size_t i = 0; i < std::size(times); ++i) {
    gif.Update(times[i]);
    EXPECT_EQ(gif.CurrentTexture(), texture);
    EXPECT_EQ(Texel(texture, 3, 3), colours[i]) << "time " << times[i];
  }
}

TEST_F(CAnimeGifTest, ErrorTexts) {
  const std::string missing = Path("missing.gif");
  const std::string text = WriteFile("text.gif", "this is not an image\n");
  gifwriter::Gif still = Animation({10});
  const std::string single = Gif("single.gif", still);
  // Writing the same header and palette again with no frames gives a file that decodes to nothing,
  // which fails like an unreadable one rather than as a still.
  still.frames.clear();
  const std::string empty = Gif("empty.gif", still);
  // A PNG under a .gif name still opens but has a single page, so it fails the animation check.
  const std::string png = Png("still.gif", apngwriter::StillChunks(2, 2, {kRed, kRed, kRed, kRed}));

  const std::pair<std::string, std::string> cases[] = {
      {missing, "failed to open '" + missing + "'\n"},
      {text, "failed to open '" + text + "'\n"},
      {empty, "failed to open '" + empty + "'\n"},
      {single, "failed to open '" + single + "': source image must be animated\n"},
      {png, "failed to open '" + png + "': source image must be animated\n"},  // a PNG has one page
  };
  for (const auto& [path, expected] : cases) {
    CAnimeGIF gif(path, Device());
    EXPECT_EQ(gif.errorText, expected);
    EXPECT_EQ(gif.CurrentTexture(), nullptr);
  }
}

TEST_F(CAnimeGifTest, ATextureThatCannotBeCreatedFailsToLoadWithTheTimelineBuilt) {
  const std::string path = Gif("a.gif", Animation({10, 10}));
  // The first CreateTexture call fails: the load is reported, but the starts below show that the
  // timeline was already built from the delays.
  winsim::InjectFault("IDirect3DDevice9::CreateTexture", 1, E_OUTOFMEMORY);
  CAnimeGIF gif(path, Device());
  EXPECT_EQ(gif.errorText, "failed to load '" + path + "'\n");
  EXPECT_EQ(gif.CurrentTexture(), nullptr);
  EXPECT_EQ(Starts(gif), (std::vector<double>{0.0, 0.1}));
}

// Thousands of the longest delays (655.35 s each) pass 2^32 milliseconds: the starts keep
// growing instead of wrapping round to the start of the loop.
TEST_F(CAnimeGifTest, LongAnimationsOfLongDelaysDoNotWrap) {
  gifwriter::Gif gif;
  gif.width = 1;
  gif.height = 1;
  gif.palette = kPalette;
  // 6600 frames of 655.35 s make 4,325,310 s in all, well past 2^32 ms (about 4,294,967 s).
  for (int i = 0; i < 6600; ++i) gif.frames.push_back(SolidFrame(1, 1, uint8_t(1 + i % 3), 65535));
  CAnimeGIF player(Gif("long.gif", gif), Device());
  ASSERT_EQ(player.errorText, "");
  EXPECT_DOUBLE_EQ(player.Timeline().totalTime, 4325310.0);
  EXPECT_DOUBLE_EQ(std::prev(player.Timeline().frameStarts.end())->first, 6599 * 655.35);
  // 196.7 s is still inside frame 0, which lasts until 655.35.
  player.Update(196.7);
  EXPECT_EQ(Texel(player.CurrentTexture(), 0, 0), kRed);  // still frame 0
  // 6554 x 655.35 is about 4,295,164 s, just beyond 2^32 ms; one second later the frame must be
  // 6554, not an early frame reached by wrapping.
  player.Update(6554 * 655.35 + 1);
  EXPECT_EQ(player.Timeline().currentFrame->second, 6554u);
}

TEST_F(CAnimeGifTest, DelaysOfZeroOrMissingLastAThirtiethOfASecond) {
  struct Case {
    std::vector<uint16_t> delays;
    bool control;
    std::vector<double> starts;
    double total;
  };
  // Zero delays become 1/30 s each; without control blocks every frame gets 1/30 s even though the
  // writer holds delays of 10.
  const Case cases[] = {
      {{0, 0, 0}, true, {0.0, 1 / 30.0, 2 / 30.0}, 0.1},
      {{10, 0, 20}, true, {0.0, 0.1, 0.1 + 1 / 30.0}, 0.3 + 1 / 30.0},
      {{10, 10}, false, {0.0, 1 / 30.0}, 2 / 30.0},  // no control blocks: no delays
  };
  int n = 0;
  for (const Case& c : cases) {
    gifwriter::Gif file = Animation(c.delays);
    for (auto& frame : file.frames) frame.control = c.control;
    CAnimeGIF gif(Gif("d" + std::to_string(++n) + ".gif", file), Device());
    ASSERT_EQ(gif.errorText, "");
    EXPECT_EQ(Starts(gif), c.starts);
    EXPECT_DOUBLE_EQ(gif.Timeline().totalTime, c.total);
    // Besides closeness, the total must match the table's expression bit for bit, so the order in
    // which the durations are added matters.
    EXPECT_EQ(gif.Timeline().totalTime, c.total);
  }
}

TEST_F(CAnimeGifTest, LoopCounts) {
  // Absent, 0 and 0xFFFF all end as loop count 0, the value that loops without end; other counts
  // pass through unchanged.
  const std::pair<std::optional<uint16_t>, uint32_t> cases[] = {
      {std::nullopt, 0}, {uint16_t(0), 0}, {uint16_t(0xFFFF), 0}, {uint16_t(2), 2}, {uint16_t(7), 7}};
  int n = 0;
  for (const auto& [property, loops] : cases) {
    gifwriter::Gif file = Animation({10, 10});
    file.loopCount = property;
    CAnimeGIF gif(Gif("l" + std::to_string(++n) + ".gif", file), Device());
    ASSERT_EQ(gif.errorText, "");
    EXPECT_EQ(gif.Timeline().loopCount, loops);
  }
}

TEST_F(CAnimeGifTest, AfterItsLoopsTheAnimationHoldsItsLastFrame) {
  gifwriter::Gif file = Animation({10, 10});
  file.loopCount = 2;
  CAnimeGIF gif(Gif("a.gif", file), Device());
  ASSERT_EQ(gif.errorText, "");
  // One loop is 0.2 s: 0.25 is 0.05 into the second loop, frame 0, red.
  gif.Update(0.25);  // second loop, first frame
  EXPECT_EQ(Texel(gif.CurrentTexture(), 0, 0), kRed);
  gif.Update(0.4);  // 2 x 0.2: held on the last frame
  EXPECT_EQ(Texel(gif.CurrentTexture(), 0, 0), kGreen);
  gif.Update(50.0);
  EXPECT_EQ(Texel(gif.CurrentTexture(), 0, 0), kGreen);
}

TEST_F(CAnimeGifTest, OffsetAndSpeedMoveTheClock) {
  CAnimeGIF gif(Gif("a.gif", Animation({10, 10, 10})), Device());
  ASSERT_EQ(gif.errorText, "");
  gif.offset = 1.0;
  gif.speed = 2.0;
  // t = (1.1 - 1.0) x 2 = 0.2, the start of the third frame with starts 0, 0.1, 0.2.
  gif.Update(1.1);  // t = 0.2: the third frame
  EXPECT_EQ(Texel(gif.CurrentTexture(), 0, 0), kBlue);
  gif.Update(0.5);  // before the offset: the first frame
  EXPECT_EQ(Texel(gif.CurrentTexture(), 0, 0), kRed);
  gif.speed = -1.0;
  // t = (3 - 1) x -1 = -2, a time before the start, which shows frame 0.
  gif.Update(3.0);  // a negative speed shows the first frame after the offset
  EXPECT_EQ(Texel(gif.CurrentTexture(), 0, 0), kRed);
}

TEST_F(CAnimeGifTest, DrawsOnlyWhenTheFrameChanges) {
  CAnimeGIF gif(Gif("a.gif", Animation({10, 10})), Device());
  ASSERT_EQ(gif.errorText, "");
  gif.Update(0.0);
  IDirect3DTexture9* texture = gif.CurrentTexture();
  // The mark survives only if neither an Update at the same time nor one at another time inside
  // the same frame writes into the texture.
  SetTexel(texture, 0, 0, 0x12345678);  // a mark that any drawing would overwrite
  gif.Update(0.0);
  EXPECT_EQ(Texel(texture, 0, 0), 0x12345678u);
  gif.Update(0.05);  // another time, the same frame
  EXPECT_EQ(Texel(texture, 0, 0), 0x12345678u);
  gif.Update(0.15);
  EXPECT_EQ(Texel(texture, 0, 0), kGreen);
  gif.Update(0.02);  // rewound: the ordered search finds the first frame
  EXPECT_EQ(Texel(texture, 0, 0), kRed);
}

// Frame 0 fills the screen red; frame 1 puts green on (1,1)-(2,2) with the disposal under test;
// frame 2 draws one blue pixel at (0,0). What frame 2 shows at (1,1) tells the disposal.
TEST_F(CAnimeGifTest, DisposalMethods) {
  const std::pair<uint8_t, uint32_t> cases[] = {
      {0, kGreen},  // not specified: left in place
      {1, kGreen},  // do not dispose
      {2, 0x00000000},  // restore to background: transparent
      {3, kRed},    // restore to previous
  };
  for (const auto& [disposal, expected] : cases) {
    gifwriter::Gif file = Animation({10});
    gifwriter::Frame green = SolidFrame(2, 2, 2, 10);
    green.left = 1;
    green.top = 1;
    green.disposal = disposal;
    gifwriter::Frame blue = SolidFrame(1, 1, 3, 10);
    file.frames.push_back(green);
    file.frames.push_back(blue);
    CAnimeGIF gif(Gif("disposal" + std::to_string(disposal) + ".gif", file), Device());
    ASSERT_EQ(gif.errorText, "");
    gif.Update(0.15);
    EXPECT_EQ(Texel(gif.CurrentTexture(), 1, 1), kGreen);
    gif.Update(0.25);
    EXPECT_EQ(Texel(gif.CurrentTexture(), 1, 1), expected) << "disposal " << int(disposal);
    EXPECT_EQ(Texel(gif.CurrentTexture(), 0, 0), kBlue);
    EXPECT_EQ(Texel(gif.CurrentTexture(), 3, 3), kRed);
    // Back to the first frame and on again: the same composition.
    gif.Update(0.05);
    gif.Update(0.25);
    EXPECT_EQ(Texel(gif.CurrentTexture(), 1, 1), expected) << "disposal " << int(disposal);
  }
}

TEST_F(CAnimeGifTest, TransparentPixelsShowThePreviousFrameAndReachTheTextureAsAlpha) {
  gifwriter::Gif file;
  file.width = 2;
  file.height = 1;
  file.palette = kPalette;
  gifwriter::Frame first = SolidFrame(2, 1, 1, 10);
  first.indices = {1, 4};
  first.transparent = 4;  // the right pixel is transparent
  gifwriter::Frame second = SolidFrame(2, 1, 2, 10);
  second.indices = {4, 2};
  second.transparent = 4;  // the left pixel lets the red through
  file.frames = {first, second};
  CAnimeGIF gif(Gif("t.gif", file), Device());
  ASSERT_EQ(gif.errorText, "");
  gif.Update(0.0);
  // A white mark where frame 0 is transparent; the same time again leaves it, and only the later
  // redraw of frame 0 replaces it.
  SetTexel(gif.CurrentTexture(), 1, 0, 0xFFFFFFFF);
  gif.Update(0.0);
  gif.Update(0.15);
  gif.Update(0.05);  // source-copy: the transparent texel replaces what the texture held
  EXPECT_EQ(Texel(gif.CurrentTexture(), 0, 0), kRed);
  // The transparent texel is written as zero alpha instead of leaving the white mark beneath it.
  EXPECT_EQ(Texel(gif.CurrentTexture(), 1, 0), 0x00000000u);
  gif.Update(0.15);
  // Frame 1's transparent left pixel keeps frame 0's red, its right pixel becomes green.
  EXPECT_EQ(Texel(gif.CurrentTexture(), 0, 0), kRed);
  EXPECT_EQ(Texel(gif.CurrentTexture(), 1, 0), kGreen);
}

TEST_F(CAnimeGifTest, InterlacedFramesHaveTheirRowsInPlace) {
  gifwriter::Gif file;
  file.width = 1;
  file.height = 10;
  file.palette = kPalette;
  for (int f = 0; f < 2; ++f) {
    gifwriter::Frame frame = SolidFrame(1, 10, 0, 10);
    // Row y of frame f has index 1 + (y + f) % 3, so frame 0 runs red, green, blue down the rows;
    // rows stored in interlaced order must land back at these positions.
    for (int y = 0; y < 10; ++y) frame.indices[y] = uint8_t(1 + (y + f) % 3);
    frame.interlaced = true;
    file.frames.push_back(frame);
  }
  CAnimeGIF gif(Gif("i.gif", file), Device());
  ASSERT_EQ(gif.errorText, "");
  gif.Update(0.0);
  const uint32_t colours[] = {kRed, kGreen, kBlue};
  for (UINT y = 0; y < 10; ++y) EXPECT_EQ(Texel(gif.CurrentTexture(), 0, y), colours[y % 3]) << y;
}

TEST_F(CAnimeGifTest, DamagedFilesFailOrPlaySafely) {
  const std::string whole = gifwriter::Write(Animation({10, 10, 10}));
  const std::string two = gifwriter::Write(Animation({10, 10}));
  // The header and global table take 13 + 768 bytes, then the frames follow, all the same size.
  const size_t header = 13 + 768;
  // The 1 is the trailer byte at the end of the file; two equal frames share the rest.
  const size_t frameSize = (two.size() - 1 - header) / 2;
  // Five bytes before the end of frame 0, which cuts its image data.
  const size_t insideFirst = header + frameSize - 5;  // inside its image data
  const size_t insideSecond = insideFirst + frameSize;

  gifwriter::Gif outside = Animation({10, 10});
  outside.frames[1].left = 3;  // 4 x 4 at (3, 2): mostly off the screen
  outside.frames[1].top = 2;
  gifwriter::Gif zero = Animation({10, 10, 10});
  zero.frames[1] = SolidFrame(0, 0, 0, 10);
  gifwriter::Gif noTrailer = Animation({10, 10});
  noTrailer.trailer = false;
  gifwriter::Gif emptyScreen = Animation({10, 10});
  emptyScreen.width = 0;
  gifwriter::Gif huge = Animation({10, 10});
  huge.width = 65535;
  huge.height = 65535;

  struct Case {
    std::string name;
    std::string bytes;
    std::string error;  // with %s for the path; empty when the file plays
  };
  const Case cases[] = {
      {"cut-in-second.gif", two.substr(0, insideSecond), "failed to open '%s': source image must be animated\n"},
      {"cut-in-first.gif", whole.substr(0, insideFirst), "failed to open '%s'\n"},
      {"cut-in-header.gif", whole.substr(0, 9), "failed to open '%s'\n"},
      {"cut-before-trailer.gif", whole.substr(0, whole.size() - 1), ""},
      {"no-trailer.gif", gifwriter::Write(noTrailer), ""},
      {"outside.gif", gifwriter::Write(outside), ""},
      {"zero-frame.gif", gifwriter::Write(zero), ""},
      {"empty-screen.gif", gifwriter::Write(emptyScreen), "failed to open '%s'\n"},
      {"huge.gif", gifwriter::Write(huge), "failed to open '%s'\n"},
  };
  // Files that load must also survive Updates that step forward, jump and go back, and still hold
  // a texture.
  for (const Case& c : cases) {
    const std::string path = WriteFile(c.name, c.bytes);
    CAnimeGIF gif(path, Device());
    std::string expected = c.error;
    // Only the first %s is replaced; cases with an empty error expect the file to play.
    if (const size_t at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, path);
    EXPECT_EQ(gif.errorText, expected) << c.name;
    if (!gif.errorText.empty()) continue;
    for (double t : {0.0, 0.15, 0.25, 0.05}) gif.Update(t);
    EXPECT_NE(gif.CurrentTexture(), nullptr) << c.name;
  }
}

TEST_F(CAnimeGifTest, FramesPartlyOffTheScreenAreClipped) {
  gifwriter::Gif file = Animation({10, 10});
  file.frames[1] = SolidFrame(4, 4, 3, 10);
  file.frames[1].left = 3;
  file.frames[1].top = 2;
  CAnimeGIF gif(Gif("o.gif", file), Device());
  ASSERT_EQ(gif.errorText, "");
  // Frame 1, 4 x 4 at (3, 2) on a 4 x 4 screen, covers only (3,2) and (3,3); the texels left of
  // and above it keep frame 0's red.
  gif.Update(0.15);
  EXPECT_EQ(Texel(gif.CurrentTexture(), 3, 3), kBlue);
  EXPECT_EQ(Texel(gif.CurrentTexture(), 3, 1), kRed);
  EXPECT_EQ(Texel(gif.CurrentTexture(), 2, 3), kRed);
}

TEST_F(CAnimeGifTest, DeviceLossAndReset) {
  CAnimeGIF gif(Gif("a.gif", Animation({10, 10})), Device());
  ASSERT_EQ(gif.errorText, "");
  gif.Update(0.15);
  gif.OnDeviceLost();
  EXPECT_EQ(gif.CurrentTexture(), nullptr);
  // The reset succeeds only if the lost texture in the default pool has been released.
  ASSERT_EQ(ResetDevice(), D3D_OK);  // nothing of the default pool is left to block it
  EXPECT_EQ(gif.OnDeviceReset(), D3D_OK);
  ASSERT_NE(gif.CurrentTexture(), nullptr);
  // Although 0.15 is the frame already current, the fresh texture has no picture yet and must be
  // drawn.
  gif.Update(0.15);  // the same frame: the new texture is drawn all the same
  EXPECT_EQ(Texel(gif.CurrentTexture(), 0, 0), kGreen);
  gif.Update(0.05);
  EXPECT_EQ(Texel(gif.CurrentTexture(), 0, 0), kRed);
}

TEST_F(CAnimeGifTest, AFailedResetLeavesNoTextureAndUpdatesSafely) {
  CAnimeGIF gif(Gif("a.gif", Animation({10, 10})), Device());
  ASSERT_EQ(gif.errorText, "");
  gif.Update(0.0);
  gif.OnDeviceLost();
  winsim::InjectFault("IDirect3DDevice9::CreateTexture", 1, E_OUTOFMEMORY);
  // The failed reset returns the device's error, and the Update after it must not create a texture
  // of its own.
  EXPECT_EQ(gif.OnDeviceReset(), E_OUTOFMEMORY);
  EXPECT_EQ(gif.CurrentTexture(), nullptr);
  gif.Update(0.15);
  EXPECT_EQ(gif.CurrentTexture(), nullptr);
  EXPECT_EQ(gif.OnDeviceReset(), D3D_OK);
  // Frame 1 became current during the failed Update, yet after the second reset it is drawn into
  // the new texture.
  gif.Update(0.15);
  EXPECT_EQ(Texel(gif.CurrentTexture(), 0, 0), kGreen);
}

TEST_F(CAnimeGifTest, AFailedLockLeavesTheFrameUndrawnUntilTheNextOne) {
  CAnimeGIF gif(Gif("a.gif", Animation({10, 10, 10})), Device());
  ASSERT_EQ(gif.errorText, "");
  gif.Update(0.0);
  // The next LockRect fails once: frame 1 is not drawn, and 0.16, still frame 1, does not try
  // again; only the change to frame 2 draws.
  winsim::InjectFault("IDirect3DTexture9::LockRect", 1, D3DERR_INVALIDCALL);
  gif.Update(0.15);
  EXPECT_EQ(Texel(gif.CurrentTexture(), 0, 0), kRed);
  gif.Update(0.16);
  EXPECT_EQ(Texel(gif.CurrentTexture(), 0, 0), kRed);
  gif.Update(0.25);
  EXPECT_EQ(Texel(gif.CurrentTexture(), 0, 0), kBlue);
}

TEST_F(CAnimeGifTest, TheFactoryMakesAGifPlayer) {
  const std::string path = Gif("a.gif", Animation({10, 10}));
  std::unique_ptr<CAnimeTex> texture = CreateAnimatedTexture(AnimatedImageType::Gif, path, Device());
  ASSERT_NE(dynamic_cast<CAnimeGIF*>(texture.get()), nullptr);
  EXPECT_EQ(texture->errorText, "");
  // A player made by the factory starts with speed 1 and offset 0, so its clock follows the time
  // unchanged.
  EXPECT_EQ(texture->speed, 1.0);
  EXPECT_EQ(texture->offset, 0.0);
}

}  // namespace
