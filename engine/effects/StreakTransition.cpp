#include "engine/effects/StreakTransition.h"

#include <algorithm>
#include <cstring>

#include "engine/effects/RuleTransitionPixels.h"
#include "engine/effects/TransitionCpuFrame.h"
#include "engine/foundation/RandomMT.h"
#include "engine/graphics/D3DImage.h"

namespace {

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

// One result pixel packed once and copied over [begin, end) with the given stride.
template <D3DFORMAT R>
void PaintRun(uint8_t* p, ptrdiff_t stride, int begin, int end, uint32_t argb) {
  using Out = transitionpixels::Result<R>;
  uint8_t packed[Out::kBytes];
  Out::Write(packed, argb);
  for (int i = begin; i < end; ++i, p += stride) std::memcpy(p, packed, Out::kBytes);
}

template <D3DFORMAT R, D3DFORMAT S>
void Rows(void* destination, const void* source, int destinationPitch, int sourcePitch, int width, int height,
          int progress) {
  using Out = transitionpixels::Result<R>;
  using In = transitionpixels::Source<S>;
  int span = StreakSpan(progress);
  if (span <= 0 || height <= 0) return;
  CRandomMT random;
  auto* to = static_cast<uint8_t*>(destination);
  auto* from = static_cast<const uint8_t*>(source);
  for (int y = 0; y < height; ++y, to += destinationPitch, from += sourcePitch) {
    WalkLine(random, span, width, [&](int centre, int begin, int end) {
      PaintRun<R>(to + begin * Out::kBytes, Out::kBytes, begin, end, In::Read(from + centre * In::kBytes));
    });
  }
}

template <D3DFORMAT R, D3DFORMAT S>
void Columns(void* destination, const void* source, int destinationPitch, int sourcePitch, int width, int height,
             int progress) {
  using Out = transitionpixels::Result<R>;
  using In = transitionpixels::Source<S>;
  int span = StreakSpan(progress);
  if (span <= 0 || width <= 0) return;
  CRandomMT random;
  auto* to = static_cast<uint8_t*>(destination);
  auto* from = static_cast<const uint8_t*>(source);
  for (int x = 0; x < width; ++x, to += Out::kBytes, from += In::kBytes) {
    WalkLine(random, span, height, [&](int centre, int begin, int end) {
      PaintRun<R>(to + static_cast<ptrdiff_t>(begin) * destinationPitch, destinationPitch, begin, end,
                  In::Read(from + static_cast<ptrdiff_t>(centre) * sourcePitch));
    });
  }
}

template <bool kRows>
StreakBlitFunction FindMember(D3DFORMAT destination, D3DFORMAT source) {
  StreakBlitFunction blit = nullptr;
  transitionpixels::DispatchFormats(destination, source, [&]<D3DFORMAT R, D3DFORMAT S>() {
    if constexpr (kRows)
      blit = &Rows<R, S>;
    else
      blit = &Columns<R, S>;
  });
  return blit;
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
