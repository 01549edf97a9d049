// Writes seed files for fuzz_images into the folder given: one small image of each kind the
// loaders read, made by the tests' fixture writers.
#include <string>
#include <vector>

#include "support/image_writers.h"

// Exits with 2 unless exactly one folder argument is given, with 1 if any file fails to write, and
// with 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  std::vector<uint32_t> argb;
  // Each pixel has alpha 0x80 and colour i * 0x050301, which stays below 0x1000000 up to i = 47
  // (0xEB8D2F), so it never carries into the alpha byte; for example, i = 2 gives 0x800A0602.
  for (uint32_t i = 0; i < 8 * 6; ++i) argb.push_back(0x80000000u | (i * 0x050301u));
  const imagewriter::Pixels image{8, 6, argb};
  bool ok = true;
  // The write comes before `&& ok`, so every file is still tried after a failure, and any single
  // failure leaves ok false.
  auto put = [&](const char* name, const std::string& bytes) { ok = imagewriter::WriteFile(folder + "/" + name, bytes) && ok; };
  put("rgba.png", imagewriter::Png(image, true));
  put("grey.png", imagewriter::Png(image, false, true));
  put("photo.jpg", imagewriter::Jpeg(image, 90));
  put("true.bmp", imagewriter::Bmp(image, 24));
  put("palette.bmp", imagewriter::Bmp(image, 8));
  put("rle.tga", imagewriter::Tga(image, 32, true));
  put("grey.tga", imagewriter::Tga(image, 8));
  imagewriter::Dds dds;
  dds.width = 4, dds.height = 4, dds.levels = 3;
  // Three mip levels of a 4x4 image at 4 bytes a pixel: (16 + 4 + 1) pixels * 4 = 84 bytes.
  dds.data = std::string((16 + 4 + 1) * 4, '\x55');
  put("levels.dds", imagewriter::WriteDds(dds));
  dds.cube = true, dds.levels = 1;
  // Six faces of one 4x4 level at 4 bytes a pixel.
  dds.data = std::string(6 * 16 * 4, '\x33');
  put("cube.dds", imagewriter::WriteDds(dds));
  dds.cube = false, dds.volume = true, dds.depth = 2;
  // Two 4x4 depth slices, with levels still 1 from the cube seed.
  dds.data = std::string(2 * 16 * 4, '\x22');
  put("volume.dds", imagewriter::WriteDds(dds));
  dds.volume = false, dds.depth = 0, dds.fourCC = imagewriter::FourCC("DXT5");
  // One 4x4 DXT5 block is 16 bytes, and the single level set for the cube seed is kept.
  dds.data = std::string(16, '\x11');
  put("dxt5.dds", imagewriter::WriteDds(dds));
  return ok ? 0 : 1;
}
