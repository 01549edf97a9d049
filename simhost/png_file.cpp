// PNG files through libpng's simplified interface.
#include "simhost/png_file.h"

#include <png.h>

#include <cstring>

namespace simhost {

bool WritePng(const std::string& path, const Picture& picture, std::string& error) {
  // The byte count must match the header exactly, so a 2x2 picture with 4 channels needs 16 bytes;
  // an empty picture is refused before libpng sees it.
  if (picture.pixels.size() != std::size_t(picture.width) * picture.height * std::size_t(picture.channels) ||
      picture.width == 0 || picture.height == 0) {
    error = path + ": no picture to write";
    return false;
  }
  png_image image;
  // libpng's simplified interface expects a zeroed png_image carrying PNG_IMAGE_VERSION.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = picture.width;
  image.height = picture.height;
  // Any channel count other than 1 is written as RGBA.
  image.format = picture.channels == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGBA;
  // A row stride of 0 lets libpng derive rows from width and format, here tightly packed top to
  // bottom.
  if (!png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr)) {
    error = path + ": cannot write the picture (" + image.message + ")";
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, Picture& picture, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = path + ": cannot read the picture (" + image.message + ")";
    return false;
  }
  // Setting the format after begin_read makes libpng convert whatever the file holds to 8-bit
  // RGBA, which is why channels is always 4.
  image.format = PNG_FORMAT_RGBA;
  picture.width = image.width;
  picture.height = image.height;
  picture.channels = 4;
  // PNG_IMAGE_SIZE follows the format just set, e.g. 2x2 RGBA gives 16 bytes.
  picture.pixels.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
    error = path + ": cannot read the picture (" + image.message + ")";
    // A failed finish still holds libpng's read state, so it is released here.
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace simhost
