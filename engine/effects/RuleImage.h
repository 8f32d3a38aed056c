// The rule image: an 8-bit mask telling in which order a rule transition reveals the pixels
// (low values first), with a softness level, plus the alpha table a reveal draws with, the
// one-pass pixel shader of the reveal and its two-coordinate vertex.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/graphics/D3DPixelShader.h"

class CSurface;

class CRuleImage {
 public:
  CRuleImage() = default;
  virtual ~CRuleImage() = default;
  CRuleImage(const CRuleImage&) = delete;
  CRuleImage& operator=(const CRuleImage&) = delete;

  // The level stays.
  void Free();
  // Clamped to 0..255; answers what was stored.
  int SetLevel(int level);
  // The picture file at 24 bits, made into a mask of width x height (0 = the picture's own).
  bool Load(const char* path, int width, int height);
  // A mask of width x height (0 = the image's own) from the blue channel of the image, which is
  // repeated as tiles when smaller.
  bool Build(CSurface* image, int width, int height);

  const uint8_t* GetBits() const { return m_Bits.empty() ? nullptr : m_Bits.data(); }
  int GetPitch() const { return m_Pitch; }
  int GetLevel() const { return m_Level; }
  void GetSize(int* width, int* height) const {
    *width = m_Width;
    *height = m_Height;
  }
  std::pair<int, int> GetSize() const { return {m_Width, m_Height}; }

 private:
  std::vector<uint8_t> m_Bits;
  int m_Width = 0;
  int m_Height = 0;
  int m_Pitch = 0;
  uint8_t m_Level = 255;
};

// The rule of the bitmap fade: the game loads the picture of a rule transition into it right
// before starting one, and it keeps the last rule for the whole run.
extern CRuleImage TransitionRuleImage;

// The alpha of each mask value for softness level (0..255) at progress (1024 = complete): a
// pixel starts to show once the progress threshold passes its mask value and is whole level + 1
// values later.
void BuildRuleAlphaTable(int level, int progress, uint8_t table[256]);

// The reveal's pixel shader: colour from stage 0, alpha from stage 1.
class CRuleShader : public CD3DPixelShader {
 public:
  CRuleShader();
  // Made again when gone, as after the window's device was made anew; false when it cannot be.
  bool Ensure();
};

// Built on first use; kept to the end of the process and made again after a device reset.
CRuleShader& GetRuleShader();

// The vertex of the one-pass reveal: position, colour, and one coordinate pair per stage.
struct RuleVertex {
  float x = 0, y = 0, z = 0, rhw = 0;
  uint32_t color = 0;
  float tu0 = 0, tv0 = 0, tu1 = 0, tv1 = 0;

  void SetPosition(float px, float py, float pz, float prhw) {
    x = px;
    y = py;
    z = pz;
    rhw = prhw;
  }
  void SetColor(uint32_t c) { color = c; }
  void SetTexCoords(float tu, float tv) {
    tu0 = tu1 = tu;
    tv0 = tv1 = tv;
  }
};
static_assert(sizeof(RuleVertex) == 36, "the stride the reveal passes");
constexpr uint32_t kRuleVertexFVF = 0x244;  // XYZRHW | DIFFUSE | TEX2
