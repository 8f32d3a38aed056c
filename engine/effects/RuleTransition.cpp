/*
 * Draws one frame of a plain fade-out or of a reveal ordered by the global rule image. The reveal
 * first fits the rule to the screen size as a RuleMask, then turns level and progress into an
 * alpha table. On the shader path the table fills a temporary alpha texture that is combined with
 * the picture in a single quad; on the CPU path a loop chosen by the two pixel formats writes
 * colour and alpha into a frame that is then drawn. Mask and alpha are worked out afresh on each
 * call, so nothing carries over between frames.
 */
#include "engine/effects/RuleTransition.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/effects/RuleImage.h"
#include "engine/effects/RuleTransitionPixels.h"
#include "engine/effects/TransitionColors.h"
#include "engine/effects/TransitionCpuFrame.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DDeviceCaps.h"
#include "engine/graphics/D3DImage.h"
#include "engine/graphics/D3DTexture.h"

namespace {

template <D3DFORMAT R, D3DFORMAT S>
void RuleBlend(uint8_t* result, const uint8_t* source, const uint8_t* mask, int resultPitch, int sourcePitch,
               int maskPitch, int resultX, int resultY, int sourceX, int sourceY, int width, int height, int level,
               int progress) {
  using Out = transitionpixels::Result<R>;
  using In = transitionpixels::Source<S>;
  uint8_t table[256];
  BuildRuleAlphaTable(level, progress, table);
  uint32_t alpha[256];
  // The alphas are moved to the top byte once here, so the pixel loop needs only a lookup and an
  // OR. With level 255 and progress 512, a mask value of 128 becomes 0x7F000000.
  for (int i = 0; i < 256; ++i) alpha[i] = static_cast<uint32_t>(table[i]) << 24;
  for (int y = 0; y < height; ++y) {
    uint8_t* out = result + static_cast<ptrdiff_t>(resultY + y) * resultPitch + resultX * Out::kBytes;
    const uint8_t* in = source + static_cast<ptrdiff_t>(sourceY + y) * sourcePitch + sourceX * In::kBytes;
    // The result and source rows are shifted by their offsets but the mask row is not: the mask
    // starts at the area's own corner.
    const uint8_t* rule = mask + static_cast<ptrdiff_t>(y) * maskPitch;
    for (int x = 0; x < width; ++x)
      Out::Write(out + x * Out::kBytes, (In::Read(in + x * In::kBytes) & 0xFFFFFFu) | alpha[rule[x]]);
  }
}

// The mask of the reveal over a w x h screen: the rule image itself when it covers the screen,
// else a copy in which every pixel the rule does not reach is revealed last (value 255).
class RuleMask {
 public:
  // When the rule is large enough its bits are borrowed, not copied, so the rule must outlive this
  // object and must not be rebuilt meanwhile. Otherwise m_Bits points into this object's own
  // m_Copy, which is why masks are passed by reference: a copied RuleMask would still point into
  // the first one.
  RuleMask(const CRuleImage& rule, int w, int h) {
    auto [ruleWidth, ruleHeight] = rule.GetSize();
    const uint8_t* bits = rule.GetBits();
    if (bits != nullptr && ruleWidth >= w && ruleHeight >= h) {
      m_Bits = bits;
      m_Pitch = rule.GetPitch();
      return;
    }
    // A missing rule leaves the whole mask at 255, so all pixels then appear together late in the
    // transition.
    m_Copy.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 255);
    int copyWidth = bits != nullptr ? std::min(w, ruleWidth) : 0, copyHeight = bits != nullptr ? std::min(h, ruleHeight) : 0;
    for (int y = 0; y < copyHeight; ++y)
      std::memcpy(&m_Copy[static_cast<size_t>(y) * static_cast<size_t>(w)],
                  bits + static_cast<ptrdiff_t>(y) * rule.GetPitch(), static_cast<size_t>(copyWidth));
    m_Bits = m_Copy.data();
    m_Pitch = w;
  }
  const uint8_t* Row(int y) const { return m_Bits + static_cast<ptrdiff_t>(y) * m_Pitch; }
  const uint8_t* Bits() const { return m_Bits; }
  int Pitch() const { return m_Pitch; }

 private:
  const uint8_t* m_Bits = nullptr;
  int m_Pitch = 0;
  std::vector<uint8_t> m_Copy;
};

// The alpha of each texel from the mask, by the texture's real format (a device without
// A8R8G8B8 textures gives A4R4G4B4, whose alpha is the top nibble).
bool FillAlphaTexture(CD3DTexture& texture, const RuleMask& mask, const uint8_t table[256], int w, int h) {
  if (!texture.Lock()) return false;
  auto* bits = static_cast<uint8_t*>(texture.GetBits());
  int pitch = texture.GetPitch();
  D3DFORMAT format = texture.GetFormat();
  bool filled = bits != nullptr && (format == D3DFMT_A8R8G8B8 || format == D3DFMT_A4R4G4B4);
  if (filled) {
    for (int y = 0; y < h; ++y) {
      uint8_t* row = bits + static_cast<ptrdiff_t>(y) * pitch;
      const uint8_t* rule = mask.Row(y);
      if (format == D3DFMT_A8R8G8B8) {
        // Alpha is the fourth byte of a little-endian A8R8G8B8 texel. The colour bytes are left as
        // they are, since the shader takes only alpha from this texture.
        for (int x = 0; x < w; ++x) row[x * 4 + 3] = table[rule[x]];
      } else {
        // Alpha is the upper nibble of the second byte, and the red nibble below it is kept. A
        // table value of 127 (0x7F) is stored as 0x70.
        for (int x = 0; x < w; ++x)
          row[x * 2 + 1] = static_cast<uint8_t>((row[x * 2 + 1] & 0x0F) | (table[rule[x]] & 0xF0));
      }
    }
  }
  texture.Unlock();
  return filled;
}

bool DrawWithShader(CD3DDevice* device, CD3DImage* image, const RuleMask& mask, const uint8_t table[256]) {
  auto [w, h] = image->GetSize();
  CD3DTexture alpha;
  if (!alpha.Create(w, h, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false)) return false;
  if (!FillAlphaTexture(alpha, mask, table, w, h)) return false;
  CD3DTexture* tile = image->GetTile(0, 0);
  auto [textureWidth, textureHeight] = tile->GetTextureSize();
  // The picture may fill only part of its texture, so the coordinates stop at its edge: 800 pixels
  // in a 1024-wide texture end at 0.78125. Both stages get the same pair, so picture and alpha
  // line up only while the two textures have the same real size.
  float tuEnd = static_cast<float>(w) / static_cast<float>(textureWidth);
  float tvEnd = static_cast<float>(h) / static_cast<float>(textureHeight);
  // Direct3D 8 places pixel centres at whole coordinates, so the quad is moved by half a pixel to
  // map texels one to one; without that, filtering could blur the picture.
  float right = static_cast<float>(w) - 0.5f, bottom = static_cast<float>(h) - 0.5f;
  RuleVertex vertices[4];
  const float corners[4][4] = {
      {-0.5f, -0.5f, 0, 0}, {right, -0.5f, tuEnd, 0}, {-0.5f, bottom, 0, tvEnd}, {right, bottom, tuEnd, tvEnd}};
  for (int i = 0; i < 4; ++i) {
    vertices[i].SetPosition(corners[i][0], corners[i][1], 0.0f, 1.0f);
    vertices[i].SetColor(kOpaqueWhite);
    vertices[i].SetTexCoords(corners[i][2], corners[i][3]);
  }
  device->SetVertexShader(kRuleVertexFVF);
  device->SetTexture(0, tile);
  device->SetTexture(1, &alpha);
  device->EnableAlphaBlend(true);
  device->SetAlphaBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  device->SetPixelShader(GetRuleShader().GetHandle());
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(RuleVertex));
  // The shader and both stages are cleared so later draws don't inherit them. Stage 1 matters
  // most, since the alpha texture is a local that is destroyed on return.
  device->SetPixelShader(0);
  device->SetVertexShader(0);
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  return true;
}

bool DrawOnCpu(CD3DImage* image, const RuleMask& mask, int level, int progress) {
  auto [w, h] = image->GetSize();
  CTransitionCpuFrame frame;
  if (!frame.Begin(image, w, h)) return false;
  // A format pair with no loop skips the blend, yet the frame is still drawn.
  if (RuleBlendLoop loop = FindRuleBlendLoop(frame.ResultFormat(), frame.SourceFormat()))
    loop(frame.ResultBits(), frame.SourceBits(), mask.Bits(), frame.ResultPitch(), frame.SourcePitch(), mask.Pitch(),
         0, 0, 0, 0, w, h, level, progress);
  return frame.Draw(D3DPOOL_MANAGED);
}

}  // namespace

RuleBlendLoop FindRuleBlendLoop(D3DFORMAT result, D3DFORMAT source) {
  RuleBlendLoop loop = nullptr;
  // The lambda runs at most once, with the matching formats as template arguments, and taking the
  // address instantiates that loop. An unsupported pair never calls it, so the result stays null.
  transitionpixels::DispatchFormats(result, source, [&]<D3DFORMAT R, D3DFORMAT S>() { loop = &RuleBlend<R, S>; });
  return loop;
}

bool UsesRuleShader(CD3DDevice* device, CD3DImage* image) {
  // The shader samples two textures, hence two stages and version 1.1. It draws one quad from one
  // texture, so an image split into several tiles has to take the CPU path.
  CD3DDeviceCaps* caps = device != nullptr ? device->GetCaps() : nullptr;
  return caps != nullptr && caps->GetMaxTextureBlendStages() >= 2 && caps->IsPixelShaderVersion(1, 1) &&
         image != nullptr && image->GetColumnCount() == 1 && image->GetRowCount() == 1;
}

bool Trans_Fade::DrawOut(CD3DDevice* device, CD3DImage* oldImage, int32_t progress) {
  if (device == nullptr || oldImage == nullptr) return false;
  if (progress <= 0) return DrawWhole(oldImage);
  // From 1023 on the old picture counts as gone: drawing nothing is a success, not a failure.
  if (progress >= 1023) return true;
  return oldImage->Draw(0, 0, FadeOutColor(progress), nullptr, nullptr);
}

bool Trans_BitmapFade::DrawIn(CD3DDevice* device, CD3DImage* newImage, int32_t progress) {
  if (device == nullptr || newImage == nullptr) return false;
  // The ends mirror the fade-out: nothing is drawn before progress 1, and from 1023 the plain
  // picture is drawn without building a mask.
  if (progress < 1) return true;
  if (progress >= 1023) return DrawWhole(newImage);
  auto [w, h] = newImage->GetSize();
  if (w <= 0 || h <= 0) return false;
  const CRuleImage& rule = TransitionRuleImage;
  RuleMask mask(rule, w, h);
  int level = rule.GetLevel();
  // A shader that cannot be made leaves the CPU path, which every device can take.
  if (UsesRuleShader(device, newImage) && GetRuleShader().Ensure()) {
    uint8_t table[256];
    // Only the shader path needs the table here; the CPU loop builds its own from level and
    // progress.
    BuildRuleAlphaTable(level, progress, table);
    return DrawWithShader(device, newImage, mask, table);
  }
  return DrawOnCpu(newImage, mask, level, progress);
}
