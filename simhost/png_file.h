// Pictures as PNG files (libpng): 8-bit RGBA or grey rows, top to bottom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace simhost {

struct Picture {
  uint32_t width = 0, height = 0;
  int channels = 4;             // 4: RGBA, 1: grey
  std::vector<uint8_t> pixels;  // width * height * channels
};

// False with a message naming the file when it cannot be written.
bool WritePng(const std::string& path, const Picture& picture, std::string& error);
// False with a message when the file is missing or no PNG; any PNG is read as 8-bit RGBA.
bool ReadPng(const std::string& path, Picture& picture, std::string& error);

}  // namespace simhost
