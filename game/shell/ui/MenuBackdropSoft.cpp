/*
 * Draws the backdrop's scroller and first strip through CImage when the graphics object doesn't
 * use Direct3D. Load must succeed before Draw shows anything; Advance moves the offset that Draw
 * turns into a starting column.
 */
#include "game/shell/ui/MenuBackdropSoft.h"

#include <algorithm>

#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/GraphicsHandle.h"
#include "game/shell/ui/MenuBackdropLayout.h"

namespace {

constexpr D3DCOLOR kOpaque = 0xFFFFFFFFu;

}  // namespace

CSoftBackdropLayers::~CSoftBackdropLayers() = default;

// Without a graphics object the answer is false, which leaves the caller on the texture path.
bool CSoftBackdropLayers::IsWanted() {
  CGraphicsHandle* graphics = CAppManager::GetGraphics(0);
  return graphics != nullptr && !graphics->UsesDirect3D();
}

bool CSoftBackdropLayers::Load() {
  Release();
  // The strips' pure green is keyed out, as the textures' colour key does.
  if (!m_Scroller.LoadFile(backdrop::kScrollerPath, false, true) ||
      !m_Strips.LoadFile(backdrop::kStripsPath, true, true)) {
    // Drops the scroller if only the strips failed, so the two are loaded together or not at all.
    Release();
    return false;
  }
  m_Offset = 0.0f;
  return true;
}

bool CSoftBackdropLayers::IsLoaded() { return m_Scroller.IsCreated() && m_Strips.IsCreated(); }

void CSoftBackdropLayers::Release() {
  m_Scroller.Release();
  m_Strips.Release();
}

void CSoftBackdropLayers::Advance() {
  if (!m_Scroller.IsCreated()) return;
  m_Offset += backdrop::kScrollPerFrame;
  if (m_Offset > 1.0f) m_Offset -= 1.0f;
}

// An 800-pixel window of the scroller at its own scale, wrapping past its right edge, then the
// first strip over it.
void CSoftBackdropLayers::Draw() {
  if (!IsLoaded()) return;
  const auto [width, height] = m_Scroller.GetSize();
  if (width > 0) {
    // The offset can be exactly 1, which gives column width; the remainder brings it back to 0.
    int source = static_cast<int>(m_Offset * static_cast<float>(width)) % width;
    int x = 0;
    while (x < backdrop::kScreenWidth) {
      // For a picture 1000 wide starting at column 700, the first run is 300 pixels and the second
      // 500, from column 0.
      const int run = std::min(width - source, backdrop::kScreenWidth - x);
      m_Scroller.DrawStretch(RECT{x, backdrop::kScrollerTop, x + run, backdrop::kScrollerTop + height},
                             RECT{source, 0, source + run, height}, kOpaque);
      x += run;
      source = 0;
    }
  }
  using backdrop::kStripHeight, backdrop::kStripTop, backdrop::kStripWidth;
  m_Strips.DrawStretch(RECT{0, kStripTop, kStripWidth, kStripTop + kStripHeight}, RECT{0, 0, kStripWidth, kStripHeight},
                       kOpaque);
}
