// Reviewed pictures for the renderer checks: reading a saved frame back, the QV_UPDATE_GOLDEN
// switch that writes a new reviewed picture, and comparing a frame with one within a tolerance.
#pragma once
#include <string>
#include <vector>

#include "tools/bmpwriter.h"

namespace qvtest {

// A 24-bit picture as the screenshot writer saves it.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rows;  // bottom-up, blue, green, red
  qvbmp::Rgb At(int x, int y) const;
};

// Reads a 24-bit picture; an empty one (width 0) if the file is missing or not a picture.
Picture ReadBmp(const std::string& path);

// With QV_UPDATE_GOLDEN set, copies the shot over the reviewed picture and returns true (the
// check then skips); otherwise returns false.
bool UpdateGolden(const std::string& golden, const std::string& shot);

// Checks a shot of width x height against the reviewed picture: the same size, and each
// channel within two steps of 5-6-5 except for a few edge pixels.
void ExpectNearGolden(const std::string& golden, const std::string& shot, int width, int height);

}  // namespace qvtest
