#include "engine/software/PixelConversion.h"

#include <immintrin.h>

#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "engine/foundation/PathUtil.h"
#include "engine/foundation/PlainFile.h"
#include "engine/graphics/picture/BMPHeader.h"
#include "engine/graphics/picture/PixelPack.h"
#include "engine/software/PixelFormats.h"
#include "engine/software/Surface.h"

namespace {

using pixel_format::Get16;
using pixel_format::Put16;

// The rules are types, so each member's loop is compiled around its own rule. Widening gives
// bytes blue, green, red with the stored bits at the top of each byte; the unpackers also write
// an alpha byte, so a 3-byte destination takes them through a copy.
template <uint8_t* (*Unpack)(uint8_t*, uint16_t)>
struct Widen24 {
  void operator()(uint8_t* out, const uint8_t* in) const {
    uint8_t bgra[4];
    std::memcpy(out, Unpack(bgra, Get16(in)), 3);
  }
};
template <uint8_t* (*Unpack)(uint8_t*, uint16_t)>
struct Widen32 {
  void operator()(uint8_t* out, const uint8_t* in) const { Unpack(out, Get16(in))[3] = 0; }
};
template <uint16_t& (*Pack)(uint16_t&, const uint8_t*)>
struct Narrow {
  void operator()(uint8_t* out, const uint8_t* bgr) const {
    uint16_t packed;
    Put16(out, Pack(packed, bgr));
  }
};

// One member: walks the rows bottom-up in the source and top-down in the destination. Whole
// groups of eight pixels go first, so a width that is a multiple of 8 runs without the tail.
template <int DestinationBytes, int SourceBytes, class Rule>
void ConvertMember(uint8_t* destination, const uint8_t* source, int destinationPitch, int sourcePitch, int width,
                   int height, Rule rule) {
  const uint8_t* sourceRow = source + static_cast<ptrdiff_t>(sourcePitch) * (height - 1);
  const int groups = width - (width & 7);
  for (int y = 0; y < height; ++y) {
    uint8_t* d = destination;
    const uint8_t* s = sourceRow;
    for (int x = 0; x < groups; x += 8) {
      for (int i = 0; i < 8; ++i) rule(d + i * DestinationBytes, s + i * SourceBytes);
      d += 8 * DestinationBytes;
      s += 8 * SourceBytes;
    }
    for (int x = groups; x < width; ++x, d += DestinationBytes, s += SourceBytes) rule(d, s);
    destination += destinationPitch;
    sourceRow -= sourcePitch;
  }
}

// 24 to 32 bits, the common load of a picture onto a 32-bit surface: four pixels a step through
// one byte shuffle that also clears the fourth byte. A step reads 16 bytes for the 12 it uses, so
// it runs only while the row has 16 bytes left to read; the rest goes through the plain rule.
__attribute__((target("ssse3"))) void Widen24To32Wide(uint8_t* destination, const uint8_t* source,
                                                       int destinationPitch, int sourcePitch, int width, int height) {
  const __m128i shuffle = _mm_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
  const uint8_t* sourceRow = source + static_cast<ptrdiff_t>(sourcePitch) * (height - 1);
  for (int y = 0; y < height; ++y) {
    uint8_t* d = destination;
    const uint8_t* s = sourceRow;
    int x = 0;
    for (; width - x >= 6; x += 4, d += 16, s += 12)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                       _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), shuffle));
    for (; x < width; ++x, d += 4, s += 3) {
      std::memcpy(d, s, 3);
      d[3] = 0;
    }
    destination += destinationPitch;
    sourceRow -= sourcePitch;
  }
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

}  // namespace

void ConvertPixelRows(uint8_t* destination, const uint8_t* source, int destinationDepth, int sourceDepth,
                      int destinationPitch, int sourcePitch, int width, int height) {
  if (destination == nullptr || source == nullptr || width <= 0 || height <= 0) return;
  auto run = [&](auto destinationBytes, auto sourceBytes, auto rule) {
    ConvertMember<decltype(destinationBytes)::value, decltype(sourceBytes)::value>(
        destination, source, destinationPitch, sourcePitch, width, height, rule);
  };
  using B2 = std::integral_constant<int, 2>;
  using B3 = std::integral_constant<int, 3>;
  using B4 = std::integral_constant<int, 4>;
  const int key = destinationDepth * 100 + sourceDepth;
  switch (key) {
    case 1515:
    case 1616:
      run(B2{}, B2{}, [](uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 2); });
      break;
    case 1516:
      run(B2{}, B2{}, [](uint8_t* d, const uint8_t* s) {
        unsigned v = Get16(s);
        Put16(d, ((v >> 1) & 0x7FE0) | (v & 0x1F));
      });
      break;
    case 1524:
      run(B2{}, B3{}, Narrow<PackPixel555>{});
      break;
    case 1532:
      run(B2{}, B4{}, Narrow<PackPixel555>{});
      break;
    case 1615:
      run(B2{}, B2{}, [](uint8_t* d, const uint8_t* s) {
        unsigned v = Get16(s);
        Put16(d, ((v << 1) & 0xFFC0) | (v & 0x1F));
      });
      break;
    case 1624:
      run(B2{}, B3{}, Narrow<PackPixel565>{});
      break;
    case 1632:
      run(B2{}, B4{}, Narrow<PackPixel565>{});
      break;
    case 2415:
      run(B3{}, B2{}, Widen24<UnpackX1R5G5B5>{});
      break;
    case 2416:
      run(B3{}, B2{}, Widen24<UnpackR5G6B5>{});
      break;
    case 2424:
    case 2432:
      if (sourceDepth == 24) {
        run(B3{}, B3{}, [](uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 3); });
      } else {
        run(B3{}, B4{}, [](uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 3); });
      }
      break;
    case 3215:
      run(B4{}, B2{}, Widen32<UnpackX1R5G5B5>{});
      break;
    case 3216:
      run(B4{}, B2{}, Widen32<UnpackR5G6B5>{});
      break;
    case 3224:
      if (HasSsse3()) {
        Widen24To32Wide(destination, source, destinationPitch, sourcePitch, width, height);
        break;
      }
      run(B4{}, B3{}, [](uint8_t* d, const uint8_t* s) {
        std::memcpy(d, s, 3);
        d[3] = 0;
      });
      break;
    case 3232:
      run(B4{}, B4{}, [](uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 4); });
      break;
    default:
      break;
  }
}

bool SaveSurfaceBMP(CSurface* image, const std::string& fileName) {
  int width = 0, height = 0;
  image->GetSize(&width, &height);
  uint8_t header[kBMPHeaderBytes];
  const int stride = MakeBMP24Header(header, width, height);
  if (stride < 0) return false;

  const size_t bytes = static_cast<size_t>(stride) * height;
  std::unique_ptr<uint8_t[]> rows(new (std::nothrow) uint8_t[bytes + 1]());
  if (!rows) return false;
  if (bytes > 0) {
    CImageLock lock(image);
    const uint8_t* bits = image->GetBits();
    if (!lock.IsLocked() || bits == nullptr) return false;
    const int pitch = image->GetPitch();
    const int depth = image->GetBpp();
    // The file holds the image's bottom row first: read the image as rows stored bottom-up.
    if (SurfaceDepthIndex(depth) >= 0) ConvertPixelRows(rows.get(), bits, 24, depth, stride, pitch, width, height);
  }
  // Through a temporary file: a save that stops half-way (a full disc, a refused lock) must not
  // cost the picture it replaces. The pictures the game writes are a save thumbnail's scratch
  // copies, read back at once: not waited onto the disc.
  return CPlainFile::WriteReplacing(GetFullPath(fileName).c_str(), {{header, kBMPHeaderBytes}, {rows.get(), bytes}},
                                    CPlainFile::Keeping::kScratch);
}
