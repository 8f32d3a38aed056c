/*
 * Builds the header one byte at a time, low byte first, as BMP requires whatever the machine's own
 * order. Fields not set stay zero from the memset, which also marks the pixels as uncompressed.
 */
#include "engine/graphics/picture/BMPHeader.h"

#include <cstring>

namespace {

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

}  // namespace

int MakeBMP24Header(uint8_t (&header)[kBMPHeaderBytes], int width, int height) {
  if (width < 0 || height < 0) return -1;
  int64_t stride = static_cast<int64_t>(width) * 3;
  // Width 5 gives 15 bytes; 15 & 3 is 3, so one is added to make 16.
  if (stride & 3) stride += 4 - (stride & 3);
  int64_t image = stride * height;
  if (image + kBMPHeaderBytes > 0x7FFFFFFF) return -1;

  std::memset(header, 0, sizeof header);
  header[0] = 'B';
  header[1] = 'M';
  Put32(header + 2, static_cast<uint32_t>(image + kBMPHeaderBytes));
  Put32(header + 10, kBMPHeaderBytes);
  Put32(header + 14, 40);
  Put32(header + 18, static_cast<uint32_t>(width));
  Put32(header + 22, static_cast<uint32_t>(height));
  Put16(header + 26, 1);
  Put16(header + 28, 24);
  Put32(header + 34, static_cast<uint32_t>(image));
  return static_cast<int>(stride);
}
