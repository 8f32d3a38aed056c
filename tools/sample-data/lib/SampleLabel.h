// Labels for the sample pictures: a small built-in 5x7 pixel font, so each picture can carry
// its own file name and a person looking at the screen knows which file is shown.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace sampledata {

// Width and height in pixels of text drawn at a scale (each font pixel a scale x scale block,
// one column between characters).
int LabelWidth(const std::string& text, int scale);
int LabelHeight(int scale);
// Whether the point (x, y), relative to the text's top-left corner, is inked.
bool LabelInk(const std::string& text, int scale, int x, int y);

// A picture colour with the text written over it: centred at (cx, cy), in ink with a one-pixel
// outline of the opposite brightness so it reads on any background. Scale shrinks until the text fits the width.
std::function<uint32_t(int, int)> WithLabel(const std::function<uint32_t(int, int)>& colour, int width,
                                            const std::string& text, int cx, int cy, int scale,
                                            uint32_t ink = 0xFFFFFF);

}  // namespace sampledata
