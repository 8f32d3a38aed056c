// Labels for the sample pictures: a small built-in 5x7 pixel font for the figures and marks the
// pictures write, and the record of every text drawn on a picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// Every text drawn on a picture is noted here, so the writer can file it under the path of the
// file it went into and a test can read what each screen says.
void NoteDrawnText(const std::string& text);
// The texts noted since the last call, each once, in the order first drawn.
std::vector<std::string> TakeDrawnTexts();

}  // namespace sampledata
