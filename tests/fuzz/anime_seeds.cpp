// Writes the seed files of the animated-texture fuzz targets into the folder given as the first
// argument: GIF and APNG files from the fixture writers, so that no binary seed is kept.
#include <cstdio>
#include <fstream>
#include <string>

#include "support/apng_writer.h"
#include "support/gif_writer.h"

namespace {

// The temporary stream writes in binary and closes at the end of the statement, so the file is
// complete before main goes on.
void Save(const std::string& folder, const std::string& name, const std::string& bytes) {
  std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: anime_seeds FOLDER\n");
    // Exit code 2 for a wrong argument count.
    return 2;
  }
  const std::string folder = argv[1];

  gifwriter::Gif gif;
  gif.width = 6;
  gif.height = 5;
  gif.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  gif.loopCount = 2;
  gif.frames = {gifwriter::SolidFrame(6, 5, 0, 10), gifwriter::SolidFrame(3, 3, 1, 0),
                gifwriter::SolidFrame(2, 4, 2, 20)};
  // The second frame is placed at left 2, top 1, inside the 6x5 canvas.
  gif.frames[1].left = 2;
  gif.frames[1].top = 1;
  gif.frames[1].disposal = 2;
  gif.frames[1].transparent = 3;
  gif.frames[2].disposal = 3;
  gif.frames[2].interlaced = true;
  Save(folder, "anim.gif", gifwriter::Write(gif));
  // Keeps only the first frame and drops the loop count, making a single-frame file.
  gif.frames.resize(1);
  gif.loopCount.reset();
  Save(folder, "still.gif", gifwriter::Write(gif));

  apngwriter::Apng apng;
  apng.width = 5;
  apng.height = 4;
  apng.plays = 1;
  apng.frames = {apngwriter::SolidFrame(5, 4, 0xFFFF0000), apngwriter::SolidFrame(2, 2, 0x8000FF00, 1, 1),
                 apngwriter::SolidFrame(3, 1, 0xFF0000FF, 2, 3)};
  apng.frames[1].blend = 1;
  apng.frames[1].dispose = 1;
  apng.frames[2].dispose = 2;
  apng.frames[2].delayDen = 0;
  Save(folder, "anim.png", apngwriter::Write(apngwriter::Chunks(apng)));
  // The default image is no longer the first frame: 20 pixels fill the 5x4 canvas.
  apng.defaultImageIsFirstFrame = false;
  apng.defaultImage.assign(20, 0xFF123456);
  std::vector<apngwriter::Chunk> chunks = apngwriter::Chunks(apng);
  // Twelve bytes, with the NUL in the middle counted (7 + 1 + 4); the explicit length keeps the
  // string from ending at the NUL. The chunk goes just before the last chunk.
  chunks.insert(chunks.end() - 1, apngwriter::Chunk{"tEXt", std::string("Comment\0seed", 12)});
  Save(folder, "default.png", apngwriter::Write(chunks));
  // A 2x2 still image, so its four pixels are listed directly.
  Save(folder, "still.png", apngwriter::Write(apngwriter::StillChunks(2, 2, {0, 0xFFFFFFFF, 0x80808080, 0})));
  return 0;
}
