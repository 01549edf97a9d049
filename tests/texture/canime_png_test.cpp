// CAnimePNG: its error texts, the timeline, the two memory modes, dispose and blend operations,
// the kept chunks, damaged files, and device loss and reset.
#include "texture/AnimatedTextureFactory.h"
#include "texture/CAnimePNG.h"
#include "texture/anime_fixture.h"

namespace {

using apngwriter::Chunk;
using apngwriter::SolidFrame;

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// A canvas too large to be pre-rendered (1024 x 1281 x 4 bytes x 2 frames passes 10 MiB), with
// 1 x 1 frames of the given colours at its top-left corner.
apngwriter::Apng OnDemand(const std::vector<uint32_t>& colours) {
  apngwriter::Apng apng;
  apng.width = 1024;
  apng.height = 1281;
  for (uint32_t colour : colours) apng.frames.push_back(SolidFrame(1, 1, colour));
  return apng;
}

// Canvas-filling frames of the given colours, each 1/10 second.
apngwriter::Apng Animation(uint32_t width, uint32_t height, const std::vector<uint32_t>& colours) {
  apngwriter::Apng apng;
  apng.width = width;
  apng.height = height;
  for (uint32_t colour : colours) apng.frames.push_back(SolidFrame(width, height, colour));
  return apng;
}

std::vector<Chunk> Without(std::vector<Chunk> chunks, const std::string& type, int nth = 0) {
  int seen = 0;
  for (auto it = chunks.begin(); it != chunks.end(); ++it) {
    if (it->type == type && seen++ == nth) {
      chunks.erase(it);
      break;
    }
  }
  return chunks;
}

size_t IndexOf(const std::vector<Chunk>& chunks, const std::string& type, int nth = 0) {
  int seen = 0;
  for (size_t i = 0; i < chunks.size(); ++i)
    if (chunks[i].type == type && seen++ == nth) return i;
  return chunks.size();
}

std::vector<double> Starts(const CAnimePNG& png) {
  std::vector<double> starts;
  for (const auto& [start, index] : png.Timeline().frameStarts) starts.push_back(start);
  return starts;
}

class CAnimePngTest : public AnimeTest {};

TEST_F(CAnimePngTest, PlaysPreRenderedFramesFromManagedTextures) {
  CAnimePNG png(Png("a.png", apngwriter::Chunks(Animation(4, 3, {kRed, kGreen, kBlue}))), Device());
  ASSERT_EQ(png.errorText, "");
  EXPECT_EQ(png.NumFrames(), 3u);
  EXPECT_TRUE(png.PreRendered());
  const double times[] = {0.0, 0.1, 0.25, 0.31, 0.05};
  const uint32_t colours[] = {kRed, kGreen, kBlue, kRed, kRed};
  for (size_t i = 0; i < std::size(times); ++i) {
    png.Update(times[i]);
    IDirect3DTexture9* texture = png.CurrentTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Pool(texture), D3DPOOL_MANAGED);
    EXPECT_EQ(Texel(texture, 3, 2), colours[i]) << "time " << times[i];
  }
  D3DSURFACE_DESC desc{};
  png.CurrentTexture()->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 4u);
  EXPECT_EQ(desc.Height, 3u);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
}

TEST_F(CAnimePngTest, ErrorTexts) {
  const std::vector<Chunk> good = apngwriter::Chunks(Animation(2, 2, {kRed, kGreen}));
  const std::string goodBytes = apngwriter::Write(good);
  std::vector<Chunk> threeClaimed = good;
  threeClaimed[IndexOf(good, "acTL")].data = apngwriter::Actl(3, 0);
  std::vector<Chunk> noFrames = Without(Without(Without(good, "fcTL", 1), "fdAT"), "fcTL");
  noFrames[IndexOf(noFrames, "acTL")].data = apngwriter::Actl(0, 0);
  std::vector<Chunk> zeroWidth = good;
  zeroWidth[0].data = apngwriter::Ihdr(0, 2);
  std::vector<Chunk> huge = good;
  huge[0].data = apngwriter::Ihdr(100000, 100000);
  std::vector<Chunk> shortFctl = good;
  shortFctl[IndexOf(good, "fcTL", 1)].data.resize(20);
  std::vector<Chunk> textFirst = good;
  textFirst.insert(textFirst.begin(), Chunk{"tEXt", std::string("Comment\0first", 13)});
  std::vector<Chunk> badFrame = good;
  badFrame[IndexOf(good, "fdAT")].data = apngwriter::BigEndian32(2) + "not a zlib stream";
  std::vector<Chunk> shortFdat = good;
  shortFdat[IndexOf(good, "fdAT")].data = "ab";
  std::vector<Chunk> zeroFrame = good;
  apngwriter::Frame empty = SolidFrame(0, 0, 0);
  zeroFrame[IndexOf(good, "fcTL", 1)].data = apngwriter::Fctl(1, empty);
  // A tEXt chunk whose length points far past the end of the file.
  std::string pastEnd = apngwriter::Write(Without(good, "IEND"));
  pastEnd += apngwriter::BigEndian32(0x10000000) + "tEXtshort";
  std::string overLimit = apngwriter::Write(Without(good, "IEND"));
  overLimit += apngwriter::BigEndian32(0x80000000) + "tEXt";

  struct Case {
    std::string name;
    std::string bytes;
    std::string error;  // %s stands for the path
  };
  const std::string loadFailure = "failed to load '%s'\n";
  const Case cases[] = {
      {"text.png", "plain text, no signature", loadFailure},
      {"still.png", apngwriter::Write(apngwriter::StillChunks(2, 2, {kRed, kRed, kRed, kRed})),
       "failed to open '%s': source image must be animated\n"},
      {"no-frames.png", apngwriter::Write(noFrames), "failed to open '%s': source image must be animated\n"},
      {"three-claimed.png", apngwriter::Write(threeClaimed), loadFailure},
      {"no-actl.png", apngwriter::Write(Without(good, "acTL")), loadFailure},
      {"cut-before-iend.png", goodBytes.substr(0, goodBytes.size() - 12), loadFailure},
      {"cut-in-iend.png", goodBytes.substr(0, goodBytes.size() - 2), loadFailure},
      {"cut-in-fdat.png", goodBytes.substr(0, goodBytes.size() - 30), loadFailure},
      {"signature-only.png", goodBytes.substr(0, 8), loadFailure},
      {"past-end.png", pastEnd, loadFailure},
      {"over-limit.png", overLimit, loadFailure},
      {"zero-width.png", apngwriter::Write(zeroWidth), loadFailure},
      {"no-ihdr.png", apngwriter::Write(Without(good, "IHDR")), loadFailure},
      {"text-first.png", apngwriter::Write(textFirst), loadFailure},
      {"huge.png", apngwriter::Write(huge), loadFailure},
      {"short-fctl.png", apngwriter::Write(shortFctl), loadFailure},
      {"bad-frame.png", apngwriter::Write(badFrame), loadFailure},       // pre-rendering fails
      {"short-fdat.png", apngwriter::Write(shortFdat), loadFailure},     // a frame without data
      {"zero-frame.png", apngwriter::Write(zeroFrame), loadFailure},     // a frame of no pixels
  };
  const HCURSOR cursor = GetCursor();
  for (const Case& c : cases) {
    const std::string path = WriteFile(c.name, c.bytes);
    CAnimePNG png(path, Device());
    std::string expected = c.error;
    expected.replace(expected.find("%s"), 2, path);
    EXPECT_EQ(png.errorText, expected) << c.name;
    EXPECT_EQ(png.NumFrames(), 0u) << c.name;
    png.Update(0.5);  // not called after a failure, but harmless
    EXPECT_EQ(png.CurrentTexture(), nullptr) << c.name;
    EXPECT_EQ(GetCursor(), cursor) << c.name;  // the wait cursor is gone again
  }
  const std::string missing = Path("missing.png");
  CAnimePNG png(missing, Device());
  EXPECT_EQ(png.errorText, "failed to open '" + missing + "'\n");
  const std::string folder = Path("");
  CAnimePNG directory(folder, Device());
  EXPECT_EQ(directory.errorText, "failed to open '" + folder + "'\n");
}

TEST_F(CAnimePngTest, AStreamThatCannotBeCreatedIsAnInternalError) {
  const std::string path = Png("a.png", apngwriter::Chunks(Animation(2, 2, {kRed, kGreen})));
  winsim::InjectFault("CreateStreamOnHGlobal", 1, E_OUTOFMEMORY);
  CAnimePNG png(path, Device());
  EXPECT_EQ(png.errorText, "failed to open '" + path + "': internal error: 8007000E\n");
  png.Update(0.0);
  png.Update(0.15);
  EXPECT_EQ(png.CurrentTexture(), nullptr);
}

TEST_F(CAnimePngTest, ResourcesThatCannotBeCreatedFailTheLoad) {
  const std::string small = Png("small.png", apngwriter::Chunks(Animation(2, 2, {kRed, kGreen})));
  const std::string large = Png("large.png", apngwriter::Chunks(OnDemand({kRed, kGreen})));
  const std::pair<std::string, std::pair<const char*, int>> cases[] = {
      {small, {"IDirect3DDevice9::CreateTexture", 1}},  // the first frame's texture
      {small, {"IDirect3DDevice9::CreateTexture", 2}},  // the second
      {large, {"IDirect3DDevice9::CreateTexture", 1}},  // the dynamic texture
      {small, {"GdipCreateBitmapFromScan0", 1}},        // the canvas
  };
  for (const auto& [path, fault] : cases) {
    winsim::InjectFault(fault.first, fault.second, E_OUTOFMEMORY);
    CAnimePNG png(path, Device());
    winsim::ClearFaults();
    EXPECT_EQ(png.errorText, "failed to load '" + path + "'\n") << fault.first << " " << fault.second;
    EXPECT_EQ(png.CurrentTexture(), nullptr);
  }
}

TEST_F(CAnimePngTest, FrameDelays) {
  struct Case {
    std::vector<std::pair<uint16_t, uint16_t>> delays;
    std::vector<double> starts;
    double total;
  };
  const Case cases[] = {
      {{{1, 10}, {1, 3}, {1, 30}}, {0.0, 0.1, 13.0 / 30.0}, 7.0 / 15.0},
      {{{5, 0}, {5, 0}}, {0.0, 0.05}, 0.1},                 // a denominator of 0 means 100
      {{{0, 10}, {0, 0}, {1, 10}}, {0.0, 1.0 / 30.0, 2.0 / 30.0}, 1.0 / 6.0},  // 0: 1/30
  };
  int n = 0;
  for (const Case& c : cases) {
    apngwriter::Apng apng = Animation(2, 2, std::vector<uint32_t>(c.delays.size(), kRed));
    for (size_t i = 0; i < c.delays.size(); ++i) {
      apng.frames[i].delayNum = c.delays[i].first;
      apng.frames[i].delayDen = c.delays[i].second;
    }
    CAnimePNG png(Png("d" + std::to_string(++n) + ".png", apngwriter::Chunks(apng)), Device());
    ASSERT_EQ(png.errorText, "");
    EXPECT_EQ(Starts(png), c.starts);
    EXPECT_EQ(png.Timeline().totalTime, c.total);
  }
}

TEST_F(CAnimePngTest, NumPlaysBoundsTheLoops) {
  for (uint32_t plays : {0u, 1u}) {
    apngwriter::Apng apng = Animation(2, 2, {kRed, kGreen});
    apng.plays = plays;
    CAnimePNG png(Png("p" + std::to_string(plays) + ".png", apngwriter::Chunks(apng)), Device());
    ASSERT_EQ(png.errorText, "");
    EXPECT_EQ(png.Timeline().loopCount, plays);
    png.Update(0.15);
    EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), kGreen);
    png.Update(0.2);  // one loop done
    EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), plays == 1 ? kGreen : kRed) << plays;
    png.Update(1000.05);
    EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), plays == 1 ? kGreen : kRed) << plays;
  }
}

TEST_F(CAnimePngTest, TenMebibytesOfFramesAreRenderedInAdvanceAndMoreOnDemand) {
  // 100 x 100 x 4 bytes a frame: 262 frames are 10,480,000 bytes, 263 are 10,520,000.
  for (uint32_t frames : {262u, 263u}) {
    apngwriter::Apng apng;
    apng.width = 100;
    apng.height = 100;
    for (uint32_t i = 0; i < frames; ++i) apng.frames.push_back(SolidFrame(1, 1, 0xFF000000u | i, i % 100, 0));
    CAnimePNG png(Png("m" + std::to_string(frames) + ".png", apngwriter::Chunks(apng)), Device());
    ASSERT_EQ(png.errorText, "");
    EXPECT_EQ(png.PreRendered(), frames == 262);
    png.Update(0.0);
    ASSERT_NE(png.CurrentTexture(), nullptr);
    EXPECT_EQ(Pool(png.CurrentTexture()), frames == 262 ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT);
    size_t textures = 0;
    for (const std::string& object : winsim::LiveObjects()) textures += object.rfind("IDirect3DTexture9", 0) == 0;
    EXPECT_EQ(textures, frames == 262 ? 262u : 1u);
    png.Update(15.05);  // frame 150, drawn at (50, 0) over what frames 100 to 149 left
    EXPECT_EQ(Texel(png.CurrentTexture(), 50, 0), 0xFF000000u | 150);
  }
}

// Exactly 10 MiB of frames (10 frames of 512 x 512) are still rendered in advance; one row more
// is rendered on demand. Both play their frames.
TEST_F(CAnimePngTest, TheTenMebibyteBoundaryItselfIsRenderedInAdvance) {
  for (uint32_t height : {512u, 513u}) {
    SCOPED_TRACE(height);
    apngwriter::Apng apng;
    apng.width = 512;
    apng.height = height;
    for (uint32_t i = 0; i < 10; ++i) apng.frames.push_back(SolidFrame(1, 1, 0xFF000000u | (i + 1), i, 0));
    CAnimePNG png(Png("b" + std::to_string(height) + ".png", apngwriter::Chunks(apng)), Device());
    ASSERT_EQ(png.errorText, "");
    EXPECT_EQ(png.PreRendered(), height == 512);
    png.Update(0.0);
    EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), 0xFF000001u);
    png.Update(0.95);
    ASSERT_NE(png.CurrentTexture(), nullptr);
    EXPECT_EQ(Pool(png.CurrentTexture()), height == 512 ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT);
    EXPECT_EQ(Texel(png.CurrentTexture(), 9, 0), 0xFF00000Au);
    EXPECT_EQ(Texel(png.CurrentTexture(), 4, 0), 0xFF000005u);
  }
}

// The two modes must composite alike; the large canvas forces rendering on demand.
class CAnimePngModeTest : public CAnimePngTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The animation on a canvas small enough to be pre-rendered, or too large for it.
  std::string Write(apngwriter::Apng apng) {
    if (!GetParam()) {
      apng.width = 1024;
      apng.height = 1281;
    }
    return Png("mode.png", apngwriter::Chunks(apng));
  }
  void ExpectMode(const CAnimePNG& png) { EXPECT_EQ(png.PreRendered(), GetParam()); }
};

TEST_P(CAnimePngModeTest, DisposeOps) {
  // Frame 0 red everywhere; frame 1 green on (1,1)-(2,2) with the dispose op under test; frame 2
  // one blue pixel at (0,0), blended over.
  const std::pair<uint8_t, uint32_t> cases[] = {{0, kGreen}, {1, 0x00000000}, {2, kRed}, {3, kRed}};
  for (const auto& [dispose, expected] : cases) {
    apngwriter::Apng apng = Animation(4, 4, {kRed});
    apngwriter::Frame green = SolidFrame(2, 2, kGreen, 1, 1);
    green.dispose = dispose;
    apngwriter::Frame blue = SolidFrame(1, 1, kBlue, 0, 0);
    blue.blend = 1;
    apng.frames.push_back(green);
    apng.frames.push_back(blue);
    CAnimePNG png(Write(apng), Device());
    ASSERT_EQ(png.errorText, "");
    ExpectMode(png);
    png.Update(0.0);
    png.Update(0.15);
    // dispose_op 3 is no operation the format knows: the canvas is shown without the frame.
    EXPECT_EQ(Texel(png.CurrentTexture(), 1, 1), dispose == 3 ? kRed : kGreen) << int(dispose);
    png.Update(0.25);
    EXPECT_EQ(Texel(png.CurrentTexture(), 1, 1), expected) << int(dispose);
    EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), kBlue);
    EXPECT_EQ(Texel(png.CurrentTexture(), 3, 3), kRed);
  }
}

TEST_P(CAnimePngModeTest, BlendOps) {
  const std::pair<uint8_t, uint32_t> cases[] = {{0, 0x8000FF00}, {1, 0xFF7F8000}};
  for (const auto& [blend, expected] : cases) {
    apngwriter::Apng apng = Animation(2, 2, {kRed});
    apngwriter::Frame half = SolidFrame(1, 1, 0x8000FF00, 1, 1);
    half.blend = blend;
    apng.frames.push_back(half);
    CAnimePNG png(Write(apng), Device());
    ASSERT_EQ(png.errorText, "");
    png.Update(0.0);
    png.Update(0.1);
    EXPECT_EQ(Texel(png.CurrentTexture(), 1, 1), expected) << int(blend);
    EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), kRed);
  }
}

TEST_P(CAnimePngModeTest, FrameZeroStartsFromATransparentCanvas) {
  apngwriter::Apng apng;
  apng.width = 2;
  apng.height = 2;
  apngwriter::Frame first = SolidFrame(1, 1, 0x80FF0000, 0, 0);
  first.blend = 1;  // over the transparent canvas: the frame's own pixels
  apng.frames = {first, SolidFrame(1, 1, kGreen, 1, 1)};
  CAnimePNG png(Write(apng), Device());
  ASSERT_EQ(png.errorText, "");
  png.Update(0.0);
  EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), 0x80FF0000u);
  png.Update(0.1);
  EXPECT_EQ(Texel(png.CurrentTexture(), 1, 1), kGreen);
  png.Update(0.2);  // the next loop: frame 0 again, on a cleared canvas
  EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), 0x80FF0000u);
  EXPECT_EQ(Texel(png.CurrentTexture(), 1, 1), 0x00000000u);
}

// Frames the time skips over still leave their pixels on the canvas, and a step backwards shows
// the canvas as it was at that frame: both modes give the same pictures.
TEST_P(CAnimePngModeTest, SkippedFramesAreCompositedAndBackwardStepsStartAgain) {
  apngwriter::Apng apng = Animation(4, 4, {kRed});
  apng.frames.push_back(SolidFrame(1, 1, kGreen, 0, 0));
  apng.frames.push_back(SolidFrame(1, 1, kBlue, 1, 1));
  apng.frames.push_back(SolidFrame(1, 1, kGreen, 2, 2));
  CAnimePNG png(Write(apng), Device());
  ASSERT_EQ(png.errorText, "");
  ExpectMode(png);
  png.Update(0.0);
  png.Update(0.35);  // frame 3, past frames 1 and 2
  EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), kGreen);
  EXPECT_EQ(Texel(png.CurrentTexture(), 1, 1), kBlue);
  EXPECT_EQ(Texel(png.CurrentTexture(), 2, 2), kGreen);
  png.Update(0.15);  // back to frame 1: frames 2 and 3 have not happened yet
  EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), kGreen);
  EXPECT_EQ(Texel(png.CurrentTexture(), 1, 1), kRed);
  EXPECT_EQ(Texel(png.CurrentTexture(), 2, 2), kRed);
  png.Update(0.25);
  EXPECT_EQ(Texel(png.CurrentTexture(), 1, 1), kBlue);
  EXPECT_EQ(Texel(png.CurrentTexture(), 2, 2), kRed);
}

// A frame disposed to the previous state is drawn into the texture with its own blend op, and
// leaves the canvas untouched for the next frame.
TEST_P(CAnimePngModeTest, ATranslucentFrameDisposedToThePreviousStateBlendsByItsOp) {
  const std::pair<uint8_t, uint32_t> cases[] = {{0, 0x8000FF00}, {1, 0xFF7F8000}};
  for (const auto& [blend, shown] : cases) {
    SCOPED_TRACE(int(blend));
    apngwriter::Apng apng = Animation(2, 2, {kRed});
    apngwriter::Frame half = SolidFrame(1, 1, 0x8000FF00, 1, 1);
    half.dispose = 2;
    half.blend = blend;
    apng.frames.push_back(half);
    apng.frames.push_back(SolidFrame(1, 1, kBlue, 0, 0));
    CAnimePNG png(Write(apng), Device());
    ASSERT_EQ(png.errorText, "");
    png.Update(0.0);
    png.Update(0.1);
    EXPECT_EQ(Texel(png.CurrentTexture(), 1, 1), shown);
    EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), kRed);
    png.Update(0.2);
    EXPECT_EQ(Texel(png.CurrentTexture(), 1, 1), kRed);
    EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), kBlue);
  }
}

// Samples of 16 bits and files that state their gamma decode as the platform's decoder delivers
// them: without gAMA (or with sRGB's 1/2.2) the samples are sRGB already and come out as they
// stand, at 16 bits scaled to 8; a linear file (gamma 1.0) is encoded for the screen.
TEST_P(CAnimePngModeTest, SixteenBitAndGammaTaggedFrames) {
  struct Case {
    int bitDepth;
    uint32_t gamma;
    uint32_t expected;
  };
  const Case cases[] = {{8, 0, 0xFF8040C8},      {16, 0, 0xFF8040C8},      {8, 45455, 0xFF8040C8},
                        {16, 45455, 0xFF8040C8}, {8, 100000, 0xFFBA88E4}, {16, 100000, 0xFFBA88E4}};
  const auto near = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1) return false;
    return true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bitDepth) + " bits, gamma " + std::to_string(c.gamma));
    apngwriter::Apng apng = Animation(2, 2, {0xFF8040C8, 0xFF8040C8});
    apng.frames[1] = SolidFrame(1, 1, 0xFF8040C8, 1, 1);
    apng.bitDepth = c.bitDepth;
    apng.gamma = c.gamma;
    CAnimePNG png(Write(apng), Device());
    ASSERT_EQ(png.errorText, "");
    ExpectMode(png);
    png.Update(0.0);
    EXPECT_PRED2(near, Texel(png.CurrentTexture(), 0, 0), c.expected);
    png.Update(0.1);
    EXPECT_PRED2(near, Texel(png.CurrentTexture(), 1, 1), c.expected);
    EXPECT_PRED2(near, Texel(png.CurrentTexture(), 0, 1), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, CAnimePngModeTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("PreRendered") : std::string("OnDemand");
                         });

TEST_F(CAnimePngTest, FramesOutsideTheCanvasAreClipped) {
  apngwriter::Apng apng = Animation(4, 4, {kRed});
  apng.frames.push_back(SolidFrame(4, 4, kGreen, 3, 2));            // mostly off the canvas
  apng.frames.push_back(SolidFrame(2, 2, kBlue, 0xFFFFFFFF, 0));     // at x = -1 as a signed offset
  apng.frames.push_back(SolidFrame(9, 9, 0xFF000000, 0x7FFFFFF0, 1));  // far off, larger than the canvas
  CAnimePNG png(Png("outside.png", apngwriter::Chunks(apng)), Device());
  ASSERT_EQ(png.errorText, "");
  png.Update(0.15);
  EXPECT_EQ(Texel(png.CurrentTexture(), 3, 3), kGreen);
  EXPECT_EQ(Texel(png.CurrentTexture(), 2, 3), kRed);
  png.Update(0.25);
  EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), kBlue);
  EXPECT_EQ(Texel(png.CurrentTexture(), 1, 0), kRed);
  png.Update(0.35);
  EXPECT_EQ(Texel(png.CurrentTexture(), 3, 3), kGreen);
}

TEST_F(CAnimePngTest, ChunksAfterTheImageDataGoBeforeItInEveryFrame) {
  // A palette image whose PLTE stands after all image data: the frames decode only if it is
  // written ahead of their data. Chunk CRCs are wrong everywhere, and nobody checks them.
  apngwriter::Apng apng = Animation(2, 1, {0, 0});
  std::vector<Chunk> chunks = apngwriter::Chunks(apng);
  chunks[0].data = apngwriter::IhdrIndexed(2, 1);
  chunks[IndexOf(chunks, "IDAT")].data = apngwriter::IndexedImageData(2, 1, {0, 1});
  chunks[IndexOf(chunks, "fdAT")].data = apngwriter::BigEndian32(2) + apngwriter::IndexedImageData(2, 1, {1, 2});
  chunks.insert(chunks.end() - 1, Chunk{"PLTE", std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 9)});
  chunks.insert(chunks.end() - 1, Chunk{"tEXt", std::string("Comment\0late", 12)});
  for (Chunk& chunk : chunks) chunk.badCrc = true;
  CAnimePNG png(Png("late.png", chunks), Device());
  ASSERT_EQ(png.errorText, "");
  png.Update(0.0);
  EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), kRed);
  EXPECT_EQ(Texel(png.CurrentTexture(), 1, 0), kGreen);
  png.Update(0.1);
  EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), kGreen);
  EXPECT_EQ(Texel(png.CurrentTexture(), 1, 0), kBlue);
}

TEST_F(CAnimePngTest, TheDefaultImageOutsideTheAnimationIsNeverShown) {
  apngwriter::Apng apng = Animation(2, 2, {kGreen, kBlue});
  apng.defaultImageIsFirstFrame = false;
  apng.defaultImage.assign(4, kRed);
  for (bool preRendered : {true, false}) {
    if (!preRendered) {
      apng.width = 1024;
      apng.height = 1281;
      apng.defaultImage.assign(size_t(1024) * 1281, kRed);
    }
    CAnimePNG png(Png(preRendered ? "d1.png" : "d2.png", apngwriter::Chunks(apng)), Device());
    ASSERT_EQ(png.errorText, "");
    EXPECT_EQ(png.NumFrames(), 2u);
    EXPECT_EQ(png.PreRendered(), preRendered);
    png.Update(0.0);
    EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), kGreen);
    png.Update(0.1);
    EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), kBlue);
  }
}

TEST_F(CAnimePngTest, OnDemandAFrameThatCannotBeRenderedIsSkipped) {
  apngwriter::Apng apng = OnDemand({kRed, kGreen, kBlue});
  std::vector<Chunk> chunks = apngwriter::Chunks(apng);
  chunks[IndexOf(chunks, "fdAT")].data = apngwriter::BigEndian32(2) + "broken";
  CAnimePNG png(Png("skip.png", chunks), Device());
  ASSERT_EQ(png.errorText, "");
  ASSERT_FALSE(png.PreRendered());
  png.Update(0.0);
  EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), kRed);
  png.Update(0.1);  // not shown, but current
  EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), kRed);
  EXPECT_EQ(png.Timeline().currentFrame->second, 1u);
  png.Update(0.2);
  EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), kBlue);
}

TEST_F(CAnimePngTest, DeviceLossAndResetOnDemand) {
  CAnimePNG png(Png("a.png", apngwriter::Chunks(OnDemand({kRed, kGreen, kBlue}))), Device());
  ASSERT_EQ(png.errorText, "");
  png.Update(0.0);
  png.OnDeviceLost();
  EXPECT_EQ(png.CurrentTexture(), nullptr);
  ASSERT_EQ(ResetDevice(), D3D_OK);
  EXPECT_EQ(png.OnDeviceReset(), D3D_OK);
  ASSERT_NE(png.CurrentTexture(), nullptr);
  EXPECT_EQ(Pool(png.CurrentTexture()), D3DPOOL_DEFAULT);
  // A paused animation shows its frame again in the new texture.
  SetTexel(png.CurrentTexture(), 0, 0, 0x12345678);
  png.Update(0.0);
  EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), kRed);
  png.Update(0.15);
  EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), kGreen);

  // A failed reset leaves no texture, and updates render nothing.
  png.OnDeviceLost();
  winsim::InjectFault("IDirect3DDevice9::CreateTexture", 1, E_OUTOFMEMORY);
  EXPECT_EQ(png.OnDeviceReset(), E_OUTOFMEMORY);
  png.Update(0.25);
  EXPECT_EQ(png.CurrentTexture(), nullptr);
}

TEST_F(CAnimePngTest, PreRenderedTexturesSurviveAReset) {
  CAnimePNG png(Png("a.png", apngwriter::Chunks(Animation(2, 2, {kRed, kGreen}))), Device());
  ASSERT_EQ(png.errorText, "");
  png.Update(0.15);
  png.OnDeviceLost();
  EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), kGreen);
  ASSERT_EQ(ResetDevice(), D3D_OK);
  EXPECT_EQ(png.OnDeviceReset(), D3D_OK);
  EXPECT_EQ(Pool(png.CurrentTexture()), D3DPOOL_MANAGED);
  EXPECT_EQ(Texel(png.CurrentTexture(), 0, 0), kGreen);
  png.OnDeviceLost();  // lets the dynamic texture of the reset go again
  EXPECT_EQ(ResetDevice(), D3D_OK);
}

TEST_F(CAnimePngTest, TheFactoryMakesAnApngPlayer) {
  const std::string path = Png("a.png", apngwriter::Chunks(Animation(2, 2, {kRed, kGreen})));
  std::unique_ptr<CAnimeTex> texture = CreateAnimatedTexture(AnimatedImageType::Png, path, Device());
  ASSERT_NE(dynamic_cast<CAnimePNG*>(texture.get()), nullptr);
  EXPECT_EQ(texture->errorText, "");
}

}  // namespace
