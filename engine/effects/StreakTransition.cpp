#include "engine/effects/StreakTransition.h"

#include <algorithm>
#include <cstring>

#include "engine/effects/TransitionCpuFrame.h"
#include "engine/foundation/RandomMT.h"
#include "engine/graphics/D3DImage.h"

namespace {

// Source pixels widened to ARGB (alpha in the top byte). The low bits of a widened channel stay
// 0: nothing is replicated into them.
uint16_t Word16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

uint32_t WidenR3G3B2(uint32_t u) { return Argb(0, u & 0xE0, (u & 0x1C) << 3, (u & 0x03) << 6); }

uint32_t AlphaOfNibble(uint32_t nibble) { return nibble == 0 ? 0 : (nibble << 4) + 15; }

struct FromR8G8B8 {
  static constexpr int kBytes = 3;
  static uint32_t Load(const uint8_t* p) { return Argb(255, p[2], p[1], p[0]); }
};
struct FromA8R8G8B8 {
  static constexpr int kBytes = 4;
  static uint32_t Load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
};
struct FromX8R8G8B8 {
  static constexpr int kBytes = 4;
  static uint32_t Load(const uint8_t* p) { return FromA8R8G8B8::Load(p) | 0xFF000000u; }
};
struct FromR5G6B5 {
  static constexpr int kBytes = 2;
  static uint32_t Load(const uint8_t* p) {
    uint32_t v = Word16(p);
    return Argb(255, (v >> 8) & 0xF8, (v >> 3) & 0xFC, (v & 0x1F) << 3);
  }
};
struct FromX1R5G5B5 {
  static constexpr int kBytes = 2;
  static uint32_t Load(const uint8_t* p) {
    uint32_t v = Word16(p);
    return Argb(255, (v >> 7) & 0xF8, (v >> 2) & 0xF8, (v & 0x1F) << 3);
  }
};
struct FromA1R5G5B5 {
  static constexpr int kBytes = 2;
  static uint32_t Load(const uint8_t* p) {
    uint32_t v = Word16(p);
    return Argb((v & 0x8000) != 0 ? 255 : 0, (v >> 7) & 0xF8, (v >> 2) & 0xF8, (v & 0x1F) << 3);
  }
};
struct FromA4R4G4B4 {
  static constexpr int kBytes = 2;
  static uint32_t Load(const uint8_t* p) {
    uint32_t v = Word16(p);
    return Argb(AlphaOfNibble(v >> 12), (v >> 4) & 0xF0, v & 0xF0, (v & 0x0F) << 4);
  }
};
struct FromX4R4G4B4 {
  static constexpr int kBytes = 2;
  static uint32_t Load(const uint8_t* p) { return FromA4R4G4B4::Load(p) | 0xFF000000u; }
};
struct FromR3G3B2 {
  static constexpr int kBytes = 1;
  static uint32_t Load(const uint8_t* p) { return WidenR3G3B2(p[0]) | 0xFF000000u; }
};
struct FromA8R3G3B2 {
  static constexpr int kBytes = 2;
  static uint32_t Load(const uint8_t* p) { return WidenR3G3B2(p[0]) | static_cast<uint32_t>(p[1]) << 24; }
};

// Destination pixels packed from ARGB.
struct ToA8R8G8B8 {
  static constexpr int kBytes = 4;
  using Word = uint32_t;
  static Word Pack(uint32_t argb) { return argb; }
};
struct ToA4R4G4B4 {
  static constexpr int kBytes = 2;
  using Word = uint16_t;
  // Each channel keeps its top four bits.
  static Word Pack(uint32_t argb) {
    return static_cast<Word>((argb >> 16 & 0xF000) | (argb >> 12 & 0x0F00) | (argb >> 8 & 0x00F0) |
                             (argb >> 4 & 0x000F));
  }
};

// Half the longest segment: grows to 1024 at the middle and falls back to 4; 0 or less outside
// the transition, where nothing is written.
int StreakSpan(int progress) { return progress < 512 ? 2 * progress : 2 * (1024 - progress); }

// One segment of every line: the colour of the source pixel at its centre over the part of the
// segment inside the line; a segment centred outside the line paints nothing. Each line draws
// its start and then one length per segment, lines in order; the next segment starts at the
// centre of the last.
template <class Paint>
void WalkLine(CRandomMT& random, int span, int length, Paint&& paint) {
  const uint32_t range = static_cast<uint32_t>(span);
  int at = static_cast<int>(random.NextBelow(range)) - span / 2;
  while (at < length + span) {
    int n = static_cast<int>(random.NextBelow(range));
    if (n / 2 == 0) n = 2;
    int centre = at + n / 2;
    if (centre >= 0 && centre < length) paint(centre, std::max(at, 0), std::min(at + n, length));
    at += n / 2;
  }
}

template <class To, class From>
void Rows(void* destination, const void* source, int destinationPitch, int sourcePitch, int width, int height,
          int progress) {
  int span = StreakSpan(progress);
  if (span <= 0 || height <= 0) return;
  CRandomMT random;
  auto* to = static_cast<uint8_t*>(destination);
  auto* from = static_cast<const uint8_t*>(source);
  for (int y = 0; y < height; ++y, to += destinationPitch, from += sourcePitch) {
    WalkLine(random, span, width, [&](int centre, int begin, int end) {
      typename To::Word word = To::Pack(From::Load(from + centre * From::kBytes));
      uint8_t* p = to + begin * To::kBytes;
      for (int x = begin; x < end; ++x, p += To::kBytes) std::memcpy(p, &word, sizeof word);
    });
  }
}

template <class To, class From>
void Columns(void* destination, const void* source, int destinationPitch, int sourcePitch, int width, int height,
             int progress) {
  int span = StreakSpan(progress);
  if (span <= 0 || width <= 0) return;
  CRandomMT random;
  auto* to = static_cast<uint8_t*>(destination);
  auto* from = static_cast<const uint8_t*>(source);
  for (int x = 0; x < width; ++x, to += To::kBytes, from += From::kBytes) {
    WalkLine(random, span, height, [&](int centre, int begin, int end) {
      typename To::Word word = To::Pack(From::Load(from + static_cast<ptrdiff_t>(centre) * sourcePitch));
      uint8_t* p = to + static_cast<ptrdiff_t>(begin) * destinationPitch;
      for (int y = begin; y < end; ++y, p += destinationPitch) std::memcpy(p, &word, sizeof word);
    });
  }
}

template <bool kRows, class To>
StreakBlitFunction Member(D3DFORMAT source) {
  auto pick = []<class From>(From*) -> StreakBlitFunction {
    if constexpr (kRows)
      return &Rows<To, From>;
    else
      return &Columns<To, From>;
  };
  switch (source) {
    case D3DFMT_R8G8B8: return pick(static_cast<FromR8G8B8*>(nullptr));
    case D3DFMT_A8R8G8B8: return pick(static_cast<FromA8R8G8B8*>(nullptr));
    // Four bytes a pixel in both families, whatever the destination.
    case D3DFMT_X8R8G8B8: return pick(static_cast<FromX8R8G8B8*>(nullptr));
    case D3DFMT_R5G6B5: return pick(static_cast<FromR5G6B5*>(nullptr));
    case D3DFMT_X1R5G5B5: return pick(static_cast<FromX1R5G5B5*>(nullptr));
    case D3DFMT_A1R5G5B5: return pick(static_cast<FromA1R5G5B5*>(nullptr));
    case D3DFMT_A4R4G4B4: return pick(static_cast<FromA4R4G4B4*>(nullptr));
    case D3DFMT_R3G3B2: return pick(static_cast<FromR3G3B2*>(nullptr));
    case D3DFMT_A8R3G3B2: return pick(static_cast<FromA8R3G3B2*>(nullptr));
    case D3DFMT_X4R4G4B4: return pick(static_cast<FromX4R4G4B4*>(nullptr));
    default: return nullptr;
  }
}

template <bool kRows>
StreakBlitFunction FindMember(D3DFORMAT destination, D3DFORMAT source) {
  switch (destination) {
    case D3DFMT_A8R8G8B8: return Member<kRows, ToA8R8G8B8>(source);
    case D3DFMT_A4R4G4B4: return Member<kRows, ToA4R4G4B4>(source);
    default: return nullptr;
  }
}

}  // namespace

StreakBlitFunction StreakRowsBlit::Find(D3DFORMAT destination, D3DFORMAT source) {
  return FindMember<true>(destination, source);
}

StreakBlitFunction StreakColumnsBlit::Find(D3DFORMAT destination, D3DFORMAT source) {
  return FindMember<false>(destination, source);
}

bool DrawStreakFrame(CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage, int32_t progress,
                     StreakBlitFunction (*find)(D3DFORMAT destination, D3DFORMAT source)) {
  if (device == nullptr || oldImage == nullptr || newImage == nullptr) return false;
  if (progress <= 0) return oldImage->Draw(0, 0, 0xFFFFFFFFu, nullptr, nullptr);
  if (progress >= 1023) return newImage->Draw(0, 0, 0xFFFFFFFFu, nullptr, nullptr);

  auto [width, height] = oldImage->GetSize();
  CD3DImage* picture = progress < 512 ? oldImage : newImage;
  // The streaks leave the start of some lines unpainted: those show opaque black, never what
  // the surface's memory or the render target held before.
  const D3DCOLOR black = 0xFF000000u;
  CTransitionCpuFrame frame;
  if (!frame.Begin(picture, width, height, &black)) return false;
  if (StreakBlitFunction blit = find(frame.ResultFormat(), frame.SourceFormat()); blit != nullptr)
    blit(frame.ResultBits(), frame.SourceBits(), frame.ResultPitch(), frame.SourcePitch(), width, height, progress);
  return frame.Draw(D3DPOOL_DEFAULT);
}

bool Trans_Streak1::DrawCross(CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage, int32_t progress) {
  return DrawStreakFrame(device, oldImage, newImage, progress, &StreakRowsBlit::Find);
}

bool Trans_Streak2::DrawCross(CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage, int32_t progress) {
  return DrawStreakFrame(device, oldImage, newImage, progress, &StreakColumnsBlit::Find);
}
