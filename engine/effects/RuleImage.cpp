/*
 * Turns the blue channel of a picture into a byte mask, and a softness level and progress into a
 * 256-entry table that gives each mask byte its alpha. A picture file goes through Load into
 * Build, which tiles it to the wanted size; a drawer then looks up each mask byte in the table.
 * The pixel shader of the one-pass path is also made here, and Ensure has to succeed before its
 * handle is used.
 */
#include "engine/effects/RuleImage.h"

#include <algorithm>
#include <memory>

#include "engine/foundation/Singleton.h"
#include "engine/graphics/D3DResource.h"
#include "engine/software/SurfaceHolder.h"

CRuleImage TransitionRuleImage;

void CRuleImage::Free() {
  m_Bits.clear();
  m_Bits.shrink_to_fit();
  m_Width = m_Height = m_Pitch = 0;
}

int CRuleImage::SetLevel(int level) {
  m_Level = static_cast<uint8_t>(std::clamp(level, 0, 255));
  return m_Level;
}

// The old mask is dropped before anything can fail, so after a false return GetBits gives null and
// the size is 0 x 0.
bool CRuleImage::Load(const char* path, int width, int height) {
  Free();
  auto holder = std::make_unique<CSurfaceHolder>();
  if (path == nullptr || !holder->Load(path, 24, false)) return false;
  return Build(holder.get(), width, height);
}

bool CRuleImage::Build(CSurface* image, int width, int height) {
  Free();
  if (image == nullptr || width < 0 || height < 0) return false;
  int imageWidth = 0, imageHeight = 0;
  image->GetSize(&imageWidth, &imageHeight);
  if (imageWidth <= 0 || imageHeight <= 0) return false;
  if (width == 0) width = imageWidth;
  if (height == 0) height = imageHeight;
  // Rows are padded to a multiple of four bytes: a width of 5 gives a pitch of 8, so readers must
  // step by the pitch.
  int pitch = (width + 3) & ~3;
  m_Bits.assign(static_cast<size_t>(pitch) * static_cast<size_t>(height), 0);
  m_Width = width;
  m_Height = height;
  m_Pitch = pitch;
  if (!image->Lock()) {
    Free();
    return false;
  }
  const uint8_t* bits = image->GetBits();
  int imagePitch = image->GetPitch();
  int depth = image->GetBpp();
  // The mask takes blue: a 15/16-bit pixel's low byte moved up 3 bits, else the first byte.
  int bytes = depth == 15 || depth == 16 ? 2 : depth == 24 ? 3 : depth == 32 ? 4 : 0;
  if (bits != nullptr && bytes != 0) {
    bool lowByte = bytes == 2;
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = bits + static_cast<ptrdiff_t>(y % imageHeight) * imagePitch;
      uint8_t* out = m_Bits.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch);
      for (int x = 0, sx = 0; x < width; ++x) {
        uint8_t blue = row[static_cast<ptrdiff_t>(sx) * bytes];
        // The shift also pushes out the green bits sharing the low byte: 0xFF becomes 0xF8.
        out[x] = lowByte ? static_cast<uint8_t>(blue << 3) : blue;
        if (++sx == imageWidth) sx = 0;
      }
    }
  }
  image->Unlock();
  return true;
}

void BuildRuleAlphaTable(int level, int progress, uint8_t table[256]) {
  level = std::clamp(level, 0, 255);
  // The threshold ends at level + 256, so at 1024 even mask value 255 is opaque. Level 255 at
  // progress 512 gives 255: mask 0 gets alpha 255, mask 128 gets 127 and mask 255 gets 0.
  int threshold = (level + 256) * progress / 1024;
  for (int i = 0; i < 256; ++i) {
    int entry = 256 * (threshold - i) / (level + 1);  // truncates toward zero
    table[i] = static_cast<uint8_t>(std::clamp(entry, 0, 255));
  }
}

namespace {

constexpr char kRuleShaderSource[] =
    "ps.1.1\t\t\t\t\ntex t0\t\t\t\t\ntex t1\t\t\t\t\nmov r0.rgb\t, t0\t\nmov r0.a\t, t1\t\n\n";
static_assert(sizeof(kRuleShaderSource) - 1 == 66, "the shader's fixed text");

}  // namespace

CRuleShader::CRuleShader() { CreateShader(kRuleShaderSource, sizeof(kRuleShaderSource) - 1); }

bool CRuleShader::Ensure() {
  if (IsCreated()) return true;
  // A device made anew (not reset) gave no notice to a shader of the old one: follow the
  // current window's device from now on.
  UnregisterD3DResource(this);
  RegisterD3DResource(this);
  return CreateShader(kRuleShaderSource, sizeof(kRuleShaderSource) - 1);
}

CRuleShader& GetRuleShader() { return EngineSingleton<CRuleShader>(); }
