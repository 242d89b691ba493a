#pragma once
// PNG files read into and written from the rasteriser's pictures with libpng. Internal to the
// render module.

#include <string>

#include "engine/render/detail/Raster.h"

namespace engine::detail {

// The picture in a PNG file of any colour type, bit depth or interlacing, as premultiplied
// ARGB (sprites: straight alpha in the file). False with `error` saying why when the file
// cannot be read or is not a whole PNG picture; `out` is then left empty.
bool ReadPng(const std::string& file, raster::Image& out, std::string& error);

// An 8-bit RGBA PNG of ARGB pixels written as they are (the alpha byte becomes the file's
// alpha). False with `error` when the file cannot be written.
bool WritePng(const std::string& file, const raster::Image& argb, std::string& error);

}  // namespace engine::detail
