/*
 * Tests ps.1.0 and ps.1.1 pixel shaders from two sides: through the Direct3D 8 device, by
 * assembling text, drawing and reading pixels back, and directly on the span combiner, with no
 * device. The device tests share Assemble, which turns text into a handle, and check both rendered
 * colours and refusals. The combiner test feeds RandomProgram's text through the assembler and
 * decoder, then compares RunShader with InterpretShader on the same random spans. Raster switches
 * and device caps sit outside the test objects, so a switch has to be set before the step that
 * depends on it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/d3d8/FastPathTable.h"
#include "platform/d3d8/RasterCombine.h"
#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/tests/D3D8Fixture.h"

namespace {

using namespace d3d8test;
namespace seam = platform::d3d8::testing;

// The runs of tabs, the tab before each comma and the empty last line are part of the test: the
// assembler has to accept white space there.
const char kRuleSource[] = "ps.1.1\t\t\t\t\ntex t0\t\t\t\t\ntex t1\t\t\t\t\nmov r0.rgb\t, t0\t\nmov r0.a\t, t1\t\n\n";

// The field order is the one the vertex format dictates: position with rhw, then diffuse, then two
// coordinate pairs. sizeof(RuleVertex), 36 bytes, is passed as the stride, so a new field needs a
// matching change to kRuleFvf.
struct RuleVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2
  float x, y, z, rhw;
  uint32_t color;
  float u0, v0, u1, v1;
};
constexpr DWORD kRuleFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// Keeps the two ways of failing apart. An assembler error fails the test here and returns 0,
// leaving created untouched; a refusal by the device is not checked here but handed back through
// created, so a caller can expect it. The token buffer is released once CreatePixelShader has
// returned.
DWORD Assemble(IDirect3DDevice8* device, const char* source, HRESULT* created = nullptr) {
  LPD3DXBUFFER code = nullptr;
  HRESULT hr = D3DXAssembleShader(source, static_cast<UINT>(std::strlen(source)), 0, nullptr, &code, nullptr);
  EXPECT_EQ(hr, D3D_OK);
  if (FAILED(hr)) return 0;
  DWORD handle = 0;
  HRESULT result = device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &handle);
  if (created != nullptr) *created = result;
  code->Release();
  return handle;
}

class PixelShaderTest : public D3D8Test {
 protected:
  // Pixel centres lie on whole coordinates in Direct3D 8, hence the half-pixel shift. With x0 = 0
  // and w = 64 the edges are at -0.5 and 63.5, so pixel 0 samples u = 0.5/64, the centre of texel
  // 0, and a texture of the quad's size maps one texel to one pixel. The ASSERT leaves only this
  // helper; the calling test carries on.
  void DrawRuleQuad(float x0, float y0, float w, float h) {
    RuleVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0},
                       {x0 + w - 0.5f, y0 - 0.5f, 0, 1, 0xFFFFFFFF, 1, 0, 1, 0},
                       {x0 - 0.5f, y0 + h - 0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 0, 1},
                       {x0 + w - 0.5f, y0 + h - 0.5f, 0, 1, 0xFFFFFFFF, 1, 1, 1, 1}};
    // In Direct3D 8 a vertex format code goes in through SetVertexShader, which selects
    // fixed-function vertex processing.
    device->SetVertexShader(kRuleFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(RuleVertex)), D3D_OK);
  }
};

// The rule transition: colour from the picture, alpha from the mask texture, blended over.
TEST_F(PixelShaderTest, RuleShaderMatchesTheSameDrawWithTwoStages) {
  IDirect3DTexture8* picture = MakeTexture(64, 32, D3DFMT_X8R8G8B8, Pattern);
  // Alpha is 0 at (0, 0) and 160 + 60 = 220 at (40, 20), the two pixels checked at the end. The
  // constant colour 0x123456 must not reach the screen, since both draws take their colour from
  // the picture.
  IDirect3DTexture8* mask = MakeTexture(64, 32, D3DFMT_A8R8G8B8, [](int x, int y) {
    return (static_cast<uint32_t>((x * 4 + y * 3) & 255) << 24) | 0x123456u;
  });
  DWORD shader = Assemble(device, kRuleSource);
  ASSERT_NE(shader, 0u);
  // One clear serves both quads, so they blend over the same background and can be compared pixel
  // by pixel.
  Clear(0xFF406080);
  device->SetTexture(0, picture);
  device->SetTexture(1, mask);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  ASSERT_EQ(device->SetPixelShader(shader), D3D_OK);
  DrawRuleQuad(0, 0, 64, 32);
  // Handle 0 brings back the texture stages, which are ignored while a pixel shader is set. The
  // textures and blend states stay as they were for the second draw.
  device->SetPixelShader(0);
  // Stage 0 takes the picture's colour, stage 1 the mask's alpha.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  // Stage 1 would otherwise bring in the mask's colour; choosing D3DTA_CURRENT passes stage 0's
  // result through, as the shader's mov r0.rgb from t0 does.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  DrawRuleQuad(100, 0, 64, 32);
  // Counting mismatches gives one failure with a total instead of up to 2048 separate messages.
  int differing = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) differing += Pixel(x, y) != Pixel(100 + x, y);
  EXPECT_EQ(differing, 0);
  // And it really blended: alpha 0 keeps the background, full alpha shows the picture.
  EXPECT_EQ(Pixel(0, 0), 0x406080u);
  EXPECT_NE(Pixel(40, 20), 0x406080u);
  // The first delete has to succeed and end the handle's life, so that the second one is refused.
  ASSERT_EQ(device->DeletePixelShader(shader), D3D_OK);
  EXPECT_EQ(device->DeletePixelShader(shader), D3DERR_INVALIDCALL);
}

// Each case draws a single pixel at its own x and compares it with a value worked out by hand. The
// 1x1 texture makes t0 the same wherever it is sampled, and with blending off r0 reaches the
// target unmixed.
TEST_F(PixelShaderTest, ArithmeticInstructionsAndConstants) {
  IDirect3DTexture8* texture = MakeTexture(1, 1, D3DFMT_A8R8G8B8, [](int, int) { return 0xFF804020u; });
  device->SetTexture(0, texture);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  // Expected values are written as ARGB, but only the low 24 bits are compared, so a case about
  // alpha has to show its effect in the colour. The cnd cases do this by choosing red (c1) when
  // r0.a is above one half and blue (c2) otherwise.
  struct Case {
    const char* source;
    uint32_t expected;
  } cases[] = {
      {"ps.1.1\ndef c0, 1.0, 0.5, 0.0, 1.0\ntex t0\nmul r0, t0, c0\n", 0xFF802000u | Mul255(0x20, 0)},
      {"ps.1.1\ndef c1, 0.0, 0.0, 0.5, 1.0\ntex t0\nadd r0, t0, c1\n", 0xFF8040A0u},
      {"ps.1.1\ntex t0\nmov r0, 1-t0\n", 0x007FBFDFu},
      {"ps.1.1\ntex t0\nmov r0, t0.a\n", 0xFFFFFFFFu},
      {"ps.1.1 // colour times the diffuse\ntex t0\nmul_x2 r0, t0, v0\n", 0xFF804020u},
      {"ps.1.1\ndef c0, 0,0,0,0\ndef c1, 1,1,1,1\ndef c2, 0.5,0.5,0.5,0.5\nlrp r0, c2, c1, c0\n", 0x80808080u},
      // The condition made alone in r0.a from a texture register, then the whole of r0 chosen.
      {"ps.1.1\ndef c1, 1,0,0,1\ndef c2, 0,0,1,1\ntexcoord t0\nmov r0.a, t0\ncnd r0, r0.a, c1, c2\n", 0xFFFF0000u},
      {"ps.1.1\ndef c1, 1,0,0,1\ndef c2, 0,0,1,1\ntexcoord t0\nmov r0.a, 1-t0\ncnd r0, r0.a, c1, c2\n", 0xFF0000FFu},
      {"ps.1.1\ndef c1, 1,0,0,1\ndef c2, 0,0,1,1\ntex t0\nmov r0.a, t0\ncnd r0, r0.a, c1, c2\n", 0xFFFF0000u},
  };
  int x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    DWORD shader = Assemble(device, c.source);
    ASSERT_NE(shader, 0u);
    device->SetPixelShader(shader);
    Clear(0xFF000000);
    // The grey diffuse is what the mul_x2 case reads as v0: red is 0x80 * 0x80 / 255, about 0x40,
    // and doubling gives 0x80 again, so the texture colour comes back unchanged.
    ASSERT_EQ(DrawQuad(static_cast<float>(x), 0, static_cast<float>(x + 1), 1, 0, 0, 1, 1, 0xFF808080u), D3D_OK);
    EXPECT_EQ(Pixel(x, 0), c.expected & 0xFFFFFFu);
    // The shader is unset before it is deleted, so the device is not left with a deleted handle as
    // its current shader.
    device->SetPixelShader(0);
    device->DeletePixelShader(shader);
    ++x;
  }
}

// Each source breaks one rule: no version line, an unknown instruction, a register number out of
// range, a missing source, a bad write mask, an unsupported version, and a two-component source
// selector.
TEST_F(PixelShaderTest, AssemblerRefusesBadSource) {
  const char* bad[] = {"tex t0\n", "ps.1.1\nfoo r0, t0\n", "ps.1.1\nmov r9, t0\n", "ps.1.1\nmov r0\n",
                       "ps.1.1\nmov r0.q, t0\n", "ps.2.0\nmov r0, t0\n", "ps.1.1\nmov r0, t0.xy\n"};
  for (const char* source : bad) {
    SCOPED_TRACE(source);
    LPD3DXBUFFER code = nullptr, errors = nullptr;
    EXPECT_EQ(D3DXAssembleShader(source, static_cast<UINT>(std::strlen(source)), 0, nullptr, &code, &errors),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(code, nullptr);
    // An ASSERT, because the next line dereferences the buffer. A refused source has to leave code
    // null and still return a message, which the caller releases.
    ASSERT_NE(errors, nullptr);
    EXPECT_GT(std::strlen(static_cast<const char*>(errors->GetBufferPointer())), 0u);
    errors->Release();
  }
  // A texture register that no tex instruction wrote: the assembler refuses it, and so does the
  // device when handed such tokens (those of "mov r0, t0" with t0 changed to t1).
  const char* unwritten = "ps.1.1\nmov r0, t1\n";
  // Null for both outputs is deliberate: the refusal has to come through the return value alone.
  EXPECT_EQ(D3DXAssembleShader(unwritten, static_cast<UINT>(std::strlen(unwritten)), 0, nullptr, nullptr, nullptr),
            D3DXERR_INVALIDDATA);
  const char* written = "ps.1.1\ntex t0\nmov r0, t0\n";
  LPD3DXBUFFER code = nullptr;
  ASSERT_EQ(D3DXAssembleShader(written, static_cast<UINT>(std::strlen(written)), 0, nullptr, &code, nullptr), D3D_OK);
  // The tokens are copied because the buffer is released next and one of them is changed below.
  // GetBufferSize counts bytes, hence the division by 4.
  std::vector<DWORD> tokens(static_cast<const DWORD*>(code->GetBufferPointer()),
                            static_cast<const DWORD*>(code->GetBufferPointer()) + code->GetBufferSize() / 4);
  code->Release();
  ASSERT_EQ(tokens.size(), 7u);  // version, tex t0, mov r0 t0, end
  DWORD handle = 0;
  EXPECT_EQ(device->CreatePixelShader(tokens.data(), &handle), D3D_OK);
  // Index 5 is the source of the mov: version at 0, tex and t0 at 1 and 2, mov, r0 and t0 at 3 to
  // 5, end at 6. The low bits hold the register number, so setting bit 0 turns t0 into t1, which
  // nothing has written.
  tokens[5] |= 1u;
  EXPECT_EQ(device->CreatePixelShader(tokens.data(), &handle), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetPixelShader(12345), D3DERR_INVALIDCALL);
}

// The caps are changed before RecreateDirect3D so that the new device is made with them.
// Assembling must still work, as it needs no device; only CreatePixelShader refuses.
TEST_F(PixelShaderTest, DevicesWithoutPixelShadersRefuseThem) {
  D3DCAPS8 caps = seam::DefaultCaps();
  caps.PixelShaderVersion = 0;
  seam::SetCaps(caps);
  RecreateDirect3D();
  // Starts as success so that the check below fails if Assemble never stores a result.
  HRESULT created = D3D_OK;
  EXPECT_EQ(Assemble(device, kRuleSource, &created), 0u);
  EXPECT_EQ(created, D3DERR_INVALIDCALL);
}

// A random program the assembler accepts: every instruction, modifier, write mask, source
// register, source modifier and selector, co-issued pairs, the texture-addressing instructions
// and their matrices, textures loaded again after being written, constants at the edges of the
// range (negative ones too).
std::string RandomProgram(std::mt19937& random) {
  // Gives 0 to n - 1. All choices come from the one generator passed in, so a seed repeats its
  // program. The literal bounds used below must match the lengths of the arrays they index.
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
  bool v11 = below(2) != 0;
  std::string text = v11 ? "ps.1.1\n" : "ps.1.0\n";
  const char* values[] = {"0", "1", "0.5", "0.25", "-0.75", "-1", "0.9", "0.003", "-0.5", "2", "-3"};
  for (int c = 0; c < 8; ++c) {
    // About half the constants get no def, so programs also read the values the test puts in
    // DrawSetup.
    if (below(2) == 0) continue;
    text += "def c" + std::to_string(c);
    for (int k = 0; k < 4; ++k) text += std::string(", ") + values[below(11)];
    text += "\n";
  }
  // Marks the texture registers that can be read so far. The assembler refuses a read of an
  // unwritten one, so each write below must update this, or the generated program may be rejected.
  bool loaded[4] = {};
  auto reg = [](int t) { return "t" + std::to_string(t); };
  // The texture block: plain loads, coordinates, kills, dependent reads and matrices.
  switch (below(8)) {
    case 0: text += "texcoord t0\n"; loaded[0] = true; break;
    case 1: text += "tex t0\ntexkill t1\n"; loaded[0] = true; break;
    case 2: text += "tex t0\n" + std::string(below(2) ? "texreg2ar" : "texreg2gb") + " t1, t0\n"; loaded[0] = loaded[1] = true; break;
    case 3: text += "tex t0\n" + std::string(below(2) ? "texbem" : "texbeml") + " t1, t0\n"; loaded[0] = loaded[1] = true; break;
    case 4: text += "tex t0\ntexm3x2pad t1, t0\ntexm3x2tex t2, t0\n"; loaded[0] = loaded[2] = true; break;
    // The pad rows only feed the matrix, so t1 is not marked readable; the result lands in t2. The
    // 3x3 forms below likewise mark t3 but neither t1 nor t2.
    case 5: {
      // The second form ends in a bare "c" and gets its register number appended when which is 1,
      // giving for example "texm3x3spec t3, t0, c5".
      const char* last[] = {"texm3x3tex t3, t0", "texm3x3spec t3, t0, c" , "texm3x3vspec t3, t0"};
      int which = below(3);
      text += "texcoord t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\n" + std::string(last[which]) +
              (which == 1 ? std::to_string(below(8)) : "") + "\n";
      loaded[0] = loaded[3] = true;
      break;
    }
    // Cases 6 and 7 land here. Each of t0 and t1 is loaded three times in four, so now and then a
    // program starts with no texture at all.
    default:
      for (int t = 0; t < 2; ++t) {
        if (below(4) != 0) {
          text += "tex t" + std::to_string(t) + "\n";
          loaded[t] = true;
        }
      }
      break;
  }
  const char* ops[] = {"mov", "add", "sub", "mul", "mad", "lrp", "dp3", "cnd", "nop"};
  // Source counts, index for index with ops: mad at 4 takes three, nop at 8 none. The code below
  // also tests for 7 (cnd) and 8 (nop) by number, so reordering ops means changing those too.
  const int sources[] = {1, 2, 2, 2, 3, 3, 2, 3, 0};
  const char* scales[] = {"", "", "", "_x2", "_x4", "_d2", "_sat", "_x2_sat", "_d2_sat"};
  const char* masks[] = {"", "", "", ".rgb", ".a", ".r", ".g", ".b", ".rg", ".ba", ".xyz", ".w", ".rgba", ".ra", ".gb"};
  // Looks at loaded when it is called, so a register becomes a possible source only after the
  // instruction that wrote it. An unwritten texture register is replaced by v0.
  auto source = [&]() {
    std::string src;
    switch (below(5)) {
      case 0: src = "r" + std::to_string(below(2)); break;
      case 1: src = "v" + std::to_string(below(2)); break;
      case 2: src = "c" + std::to_string(below(8)); break;
      default: {
        int t = below(4);
        src = loaded[t] ? reg(t) : "v0";
      }
    }
    switch (below(12)) {
      case 0: return "1-" + src;
      case 1: return src + (below(2) != 0 ? ".a" : ".w");
      case 2: return "1-" + src + ".a";
      case 3: return src + ".rgba";
      case 4: return "-" + src;
      case 5: return src + "_bias";
      case 6: return "-" + src + "_bx2";
      case 7: return src + "_bx2" + (below(2) != 0 ? ".b" : "");
      case 8: return "-" + src + "_bias.a";
      default: return src;
    }
  };
  // Builds one line such as "mad_x2 r1.rgb, t0, 1-c3, v0.a". In ps.1.1 the condition of cnd has to
  // be r0.a, so its first source is fixed there and left random for ps.1.0.
  auto instruction = [&](int op, const std::string& dst, const std::string& mask) {
    std::string line = std::string(ops[op]) + scales[below(9)] + " " + dst + mask;
    for (int s = 0; s < sources[op]; ++s) line += ", " + (s == 0 && op == 7 && v11 ? std::string("r0.a") : source());
    return line + "\n";
  };
  int count = 1 + below(7);
  if (below(6) == 0) {
    // Only loads and plain moves, as the rule transition's shader: a run of its own.
    for (int i = 0; i < count; ++i) {
      int t = below(4);
      std::string src = below(3) == 0 ? "c" + std::to_string(below(8)) : (loaded[t] ? reg(t) : "r" + std::to_string(below(2)));
      std::string dst = below(6) == 0 ? "t" + std::to_string(below(4)) : "r" + std::to_string(below(2));
      if (below(5) == 0) {
        text += "mov " + dst + ".rgb, " + src + "\n+mov r" + std::to_string(below(2)) + ".a, v" + std::to_string(below(2)) + "\n";
        if (dst[0] == 't') loaded[dst[1] - '0'] = true;
      } else {
        if (below(8) == 0) {
          text += "tex t" + std::to_string(t) + "\n";
          loaded[t] = true;
        } else {
          text += "mov " + dst + masks[below(15)] + ", " + src + "\n";
          if (dst[0] == 't') loaded[dst[1] - '0'] = true;
        }
      }
    }
    return text;
  }
  for (int i = 0; i < count; ++i) {
    if (below(10) == 0) {  // a texture register sampled (again), maybe one no stage has
      int t = below(4);
      text += "tex t" + std::to_string(t) + "\n";
      loaded[t] = true;
      continue;
    }
    int op = below(9);
    // Handled apart because nop takes no destination. For the same reason the second half of a
    // pair below draws from below(8), which cannot give nop.
    if (op == 8) {
      text += "nop\n";
      continue;
    }
    std::string dst = below(8) == 0 ? "t" + std::to_string(below(4)) : "r" + std::to_string(below(2));
    if (below(5) == 0) {
      // A co-issued pair: colour and alpha apart, both reading the registers as before the pair.
      std::string second = below(2) == 0 ? dst : "r" + std::to_string(below(2));
      text += instruction(op, dst, ".rgb");
      // Both halves are built before loaded changes. A texture register first written by the
      // colour half therefore cannot be picked as a source by the alpha half, which would read it
      // as it was before the pair.
      text += "+" + instruction(below(8), second, ".a");
      if (second[0] == 't') loaded[second[1] - '0'] = true;
    } else {
      text += instruction(op, dst, masks[below(15)]);
    }
    if (dst[0] == 't') loaded[dst[1] - '0'] = true;  // written, so readable after
  }
  return text;
}

// Spans that reach the edges: random bytes, channels at 0 and 255, and runs of one value.
void RandomSpan(std::mt19937& random, std::vector<uint32_t>& span) {
  // Styles 0 and 3 keep the random words, so half the spans are plain noise. Style 1 forces each
  // channel, with even odds, to 0 or 255; style 2 repeats one word throughout.
  int style = static_cast<int>(random() % 4);
  uint32_t run = random();
  for (uint32_t& word : span) {
    word = random();
    if (style == 1) {
      for (int sh = 0; sh < 32; sh += 8)
        if (random() % 2 == 0) word = (word & ~(255u << sh)) | ((random() % 2 != 0 ? 255u : 0u) << sh);
    }
    if (style == 2) word = run;
  }
}

// A texture as a function of where it is read, so that a dependent read that goes wrong shows.
void HashSample(void*, int stage, const int32_t* u, const int32_t* v, int n, uint32_t* out) {
  for (int i = 0; i < n; ++i) {
    // The low 12 bits of a coordinate are dropped before hashing, so only positions in different
    // steps of 4096 give different texels. Adding the stage makes a read through the wrong stage
    // show as well.
    uint32_t h = static_cast<uint32_t>(u[i] >> 12) * 0x9E3779B1u ^ static_cast<uint32_t>(v[i] >> 12) * 0x85EBCA77u;
    out[i] = (h ^ (h >> 15)) + static_cast<uint32_t>(stage);
  }
}

// The span steps against the pixel-by-pixel reference, with the AVX2 loops and the baseline
// ones, over random programs and pixels. VELMORA_SHADER_SEEDS sets how many programs run (and
// VELMORA_SHADER_FIRST_SEED the first, to repeat a failing one).
TEST(PixelShaderStepsTest, SpanStepsEqualTheInterpreter) {
  // An unset or empty variable gives the fallback.
  auto number = [](const char* name, uint32_t fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
  };
  const uint32_t first = number("VELMORA_SHADER_FIRST_SEED", 1);
  const uint32_t count = number("VELMORA_SHADER_SEEDS", 3000);
  // Restores both raster switches in its destructor, because a failing ASSERT returns from the
  // middle of the loop and later tests would otherwise run with the baseline loops.
  struct Guard {
    ~Guard() {
      seam::SetRasterFastPaths(true);
      seam::SetRasterWideVectors(true);
    }
  } guard;
  seam::SetRasterFastPaths(true);
  // One combiner serves all seeds, so anything an earlier program leaves behind that Begin does
  // not reset can show up as a mismatch.
  auto combine = std::make_unique<platform::d3d8::RasterCombine>();
  constexpr int kMax = platform::d3d8::kMaxSpan;
  std::vector<uint32_t> diffuse(kMax), tex0(kMax), tex1(kMax), tex2(kMax), tex3(kMax);
  std::vector<int32_t> coords[8];
  for (auto& c : coords) c.resize(kMax);
  // Each seed starts its own generator, so a failing program can be rerun alone, with its inputs,
  // without the seeds before it.
  for (uint32_t seed = first; seed < first + count; ++seed) {
    std::mt19937 random(seed);
    std::string source = RandomProgram(random);
    SCOPED_TRACE("seed " + std::to_string(seed) + "\n" + source);
    std::vector<DWORD> tokens;
    std::string error;
    ASSERT_TRUE(platform::d3d8::AssemblePixelShader(source.c_str(), source.size(), tokens, error)) << error;
    platform::d3d8::PsProgram program;
    // 0xFFFF0101 is the ps.1.1 version token; programs that begin with ps.1.0 have to decode under
    // it as well.
    ASSERT_TRUE(platform::d3d8::DecodePixelShader(tokens.data(), tokens.size(), 0xFFFF0101u, program));
    RandomSpan(random, diffuse);
    RandomSpan(random, tex0);
    RandomSpan(random, tex1);
    RandomSpan(random, tex2);
    RandomSpan(random, tex3);
    // Coordinates within two units either side of the texture, some negative for texkill.
    for (auto& c : coords)
      for (int32_t& value : c) value = static_cast<int32_t>(random() % (4u << 24)) - (2 << 24);
    // Odd lengths reach the loops' tails.
    int n = random() % 4 == 0 ? kMax - static_cast<int>(random() % 8) : 1 + static_cast<int>(random() % 80);
    platform::d3d8::DrawSetup setup;
    setup.shader = &program;
    setup.textureFactor = random();
    // Gives -255 to 255, so constants without a def can be negative too.
    for (auto& lanes : setup.shaderConstants)
      for (int16_t& lane : lanes) lane = static_cast<int16_t>(static_cast<int>(random() % 511) - 255);
    // Holds bare pointers into the vectors above, which must not be resized before the last run of
    // this seed.
    platform::d3d8::PsSpanInputs in;
    in.diffuse = diffuse.data();
    in.samples[0] = tex0.data();
    in.samples[1] = tex1.data();
    in.samples[2] = tex2.data();
    in.samples[3] = tex3.data();
    for (int t = 0; t < 4; ++t) {
      in.coordU[t] = coords[2 * t].data();
      in.coordV[t] = coords[2 * t + 1].data();
    }
    in.sample = &HashSample;
    in.constants = setup.shaderConstants;
    // The first four values run from -1 to 1 in quarters, the fifth from 0 to 2 in halves, the
    // sixth from -0.5 to 0.5 in quarters. A float holds all of these exactly.
    for (auto& bump : in.bump)
      bump = {static_cast<float>(random() % 9) / 4 - 1, static_cast<float>(random() % 9) / 4 - 1,
              static_cast<float>(random() % 9) / 4 - 1, static_cast<float>(random() % 9) / 4 - 1,
              static_cast<float>(random() % 5) / 2, static_cast<float>(random() % 5) / 4 - 0.5f};
    // Copies of the diffuse span and the first two texture spans, taken before any run so that a
    // write into them can be detected afterwards.
    const std::vector<uint32_t> inputs[3] = {diffuse, tex0, tex1};
    combine->Begin(setup, 0);
    const uint8_t* keep = nullptr;
    const uint32_t* p = combine->InterpretShader(in, n, &keep).p;
    // Copied at once, so the later runs on the same combiner cannot disturb the reference result.
    const std::vector<uint32_t> expected(p, p + n);
    // An empty vector stands for a null keep pointer. As n is at least 1, it cannot be confused
    // with a real mask, so the comparison below also checks that both paths agree on whether there
    // is one.
    const std::vector<uint8_t> expectedKeep = keep != nullptr ? std::vector<uint8_t>(keep, keep + n) : std::vector<uint8_t>();
    EXPECT_EQ(keep != nullptr, program.kills);
    for (bool wide : {true, false}) {
      seam::SetRasterWideVectors(wide);
      // Begin is repeated after the switch changes, so each run is set up afresh under the loops
      // it is meant to test.
      combine->Begin(setup, 0);
      const uint8_t* gotKeep = nullptr;
      p = combine->RunShader(in, n, &gotKeep).p;
      ASSERT_EQ(std::vector<uint32_t>(p, p + n), expected) << (wide ? "wide" : "baseline") << " loops, " << n
                                                           << " pixels";
      ASSERT_EQ(gotKeep != nullptr ? std::vector<uint8_t>(gotKeep, gotKeep + n) : std::vector<uint8_t>(), expectedKeep);
    }
    // The last pass leaves the wide loops off; the next seed's reference run should start from the
    // same setting as the first.
    seam::SetRasterWideVectors(true);
    // Texture spans are read where they are, never written.
    EXPECT_EQ(diffuse, inputs[0]);
    EXPECT_EQ(tex0, inputs[1]);
    EXPECT_EQ(tex1, inputs[2]);
  }
}

}  // namespace
