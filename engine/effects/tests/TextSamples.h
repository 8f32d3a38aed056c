// Texts the text picture tests draw, and a way to make long ones.
#pragma once

#include <string>

inline const std::string kSquares = "■■";  // solid glyphs: their insides are fully covered at any sampling
inline const std::string kLine = "Ab■字";

inline std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
