// Version 1.1 pixel shaders against what the version defines: each row is a shader, what it
// reads (diffuse colour, textures, constants, coordinates, bump states) and the pixel it must
// leave (within one step per channel). Rows are grouped by what they hold to.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8/PixelShader.h"
#include "platform/d3d8/PsSpanProgram.h"
#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/tests/D3D8Fixture.h"

namespace {

using namespace d3d8test;

// Position with rhw is already in screen space, so no transform or lighting touches it. Four pairs
// of floats follow the colour, one pair per stage, in the order u0, v0 to u3, v3; the vertex is 52
// bytes and that is the stride of the draw.
struct Tex4Vertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX4
  float x, y, z, rhw;
  uint32_t color;
  float uv[8];
};
constexpr DWORD kTex4Fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX4;

// Texel (x, y) of the 4 x 4 grid texture: red and green tell where it was read.
uint32_t Grid(int x, int y) { return 0xFF000011u | (static_cast<uint32_t>(x * 64) << 16) | (static_cast<uint32_t>(y * 64) << 8); }

// Run clears to this colour, so it is what remains where texkill drops the pixel. A row should not
// expect it for a pixel that is drawn, since the two cases would look the same.
constexpr uint32_t kBackground = 0x203040u;

// A row needs a name, a source and a result; the setters change single inputs and return the row
// itself, so they can be chained inside the braces of a table. The default coordinates, 0.125, lie
// in the middle of the first of the grid's four texels, away from an edge where rounding could
// pick a neighbour.
struct ShaderRow {
  ShaderRow(const char* w, const char* s, uint32_t e) : what(w), source(s), expected(e) {}
  ShaderRow& Tex0(uint32_t color) { return tex0 = color, *this; }
  ShaderRow& Diffuse(uint32_t color) { return diffuse = color, *this; }
  ShaderRow& Coords(float u0, float v0, float u1, float v1) {
    coords[0] = u0, coords[1] = v0, coords[2] = u1, coords[3] = v1;
    return *this;
  }
  ShaderRow& Coords23(float u2, float v2, float u3, float v3) {
    coords[4] = u2, coords[5] = v2, coords[6] = u3, coords[7] = v3;
    return *this;
  }
  ShaderRow& Stage1(std::vector<std::pair<DWORD, float>> states) { return stage1 = std::move(states), *this; }
  ShaderRow& Unbind(DWORD stage) { return unbound = stage, *this; }
  ShaderRow& Constant(int reg, std::array<float, 4> value) { return constants.push_back({reg, value}), *this; }

  const char* what;
  const char* source;
  uint32_t expected;  // RGB; kBackground where the pixel is killed
  uint32_t tex0 = 0xFF804020u;  // stage 0: one colour; stages 1 to 3 hold the grid
  uint32_t diffuse = 0xFFFFFFFFu;
  std::array<float, 8> coords = {0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f};  // u0 .. v3
  // Held as floats and turned into the DWORDs of the texture stage states by Run.
  std::vector<std::pair<DWORD, float>> stage1;                      // bump states of stage 1
  // Stage 0 stands for none here, because the loop that binds the grid starts at stage 1.
  DWORD unbound = 0;                                                // a stage left without a texture
  std::vector<std::pair<int, std::array<float, 4>>> constants;      // SetPixelShaderConstant
};

class PixelShaderConformanceTest : public D3D8Test {
 protected:
  // Each row gets a device of its own, so bump states, constants and textures do not carry over.
  // The order is inputs, assembly, creation, clear, draw and then reading the pixels. An ASSERT
  // that fails leaves Run, so later rows of the same table are not run.
  void Run(const std::vector<ShaderRow>& rows) {
    for (const ShaderRow& row : rows) {
      SCOPED_TRACE(std::string(row.what) + "\n" + row.source);
      ASSERT_EQ(CreateDevice(D3DFMT_X8R8G8B8, 64, 64), D3D_OK);
      // With a single texel, stage 0 gives tex0 at any coordinates, so rows can use t0 as a free
      // colour or offset.
      IDirect3DTexture8* t0 = MakeTexture(1, 1, D3DFMT_A8R8G8B8, [&](int, int) { return row.tex0; });
      IDirect3DTexture8* t1 = MakeTexture(4, 4, D3DFMT_A8R8G8B8, Grid);
      device->SetTexture(0, t0);
      for (DWORD stage = 1; stage < 4; ++stage) device->SetTexture(stage, stage == row.unbound ? nullptr : t1);
      for (const auto& [state, value] : row.stage1) {
        DWORD bits;
        // Bump states travel as the bits of a float in a DWORD; a numeric cast would turn 0.5 into
        // 0.
        std::memcpy(&bits, &value, 4);
        device->SetTextureStageState(1, static_cast<D3DTEXTURESTAGESTATETYPE>(state), bits);
      }
      for (const auto& [reg, value] : row.constants)
        ASSERT_EQ(device->SetPixelShaderConstant(static_cast<DWORD>(reg), value.data(), 1), D3D_OK);
      LPD3DXBUFFER code = nullptr, errors = nullptr;
      HRESULT hr = D3DXAssembleShader(row.source, static_cast<UINT>(std::strlen(row.source)), 0, nullptr, &code, &errors);
      // On failure the message carries the assembler's own text, if it gave any.
      ASSERT_EQ(hr, D3D_OK) << (errors != nullptr ? static_cast<const char*>(errors->GetBufferPointer()) : "");
      DWORD shader = 0;
      ASSERT_EQ(device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader), D3D_OK);
      code->Release();
      Clear(0xFF000000u | kBackground);
      device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
      ASSERT_EQ(device->SetPixelShader(shader), D3D_OK);
      // Direct3D 8 has pixel centres at whole coordinates, so -0.5 to 7.5 covers pixels 0 to 7
      // exactly in both directions.
      const float corners[4][2] = {{-0.5f, -0.5f}, {7.5f, -0.5f}, {-0.5f, 7.5f}, {7.5f, 7.5f}};
      Tex4Vertex v[4];
      for (int k = 0; k < 4; ++k) {
        v[k] = Tex4Vertex{corners[k][0], corners[k][1], 0, 1, row.diffuse, {}};
        // All four corners get the same coordinates, so each pixel of the quad runs the shader on
        // the same input and must give the same result.
        std::copy(row.coords.begin(), row.coords.end(), v[k].uv);
      }
      device->SetVertexShader(kTex4Fvf);
      ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Tex4Vertex)), D3D_OK);
      device->SetPixelShader(0);
      device->DeletePixelShader(shader);
      // The four corner pixels show both that the result is even and that the quad reaches its
      // edges.
      for (int y : {0, 7})
        for (int x : {0, 7}) {
          uint32_t got = Pixel(x, y);
          bool near = true;
          for (int shift = 0; shift < 24; shift += 8) {
            int d = static_cast<int>((got >> shift) & 255u) - static_cast<int>((row.expected >> shift) & 255u);
            near = near && std::abs(d) <= 1;
          }
          EXPECT_TRUE(near) << "(" << x << ", " << y << ") " << std::hex << got << " for " << row.expected;
        }
    }
  }
};

// Registers hold -1 to 1: a negative value survives to the next instruction, a sum clamps at the
// range's ends, _sat clamps to 0 to 1; the result is clamped to 0 to 1 once, at the end.
TEST_F(PixelShaderConformanceTest, SignedRegistersAndTheirRange) {
  // In the first row red goes 0x80 - 0xFF = -0x7F and then + 0x80 = 1; a clamp at 0 in between
  // would give 0x80. In the second, -1 - 1 stays at -1, so adding 1 twice ends at 1, white;
  // unclamped it would end at 0. The _x4 row also shows steps of 1/255: 0.1 is held as 26, times 4
  // is 104, plus 128 is 232 or 0xE8, while the exact sum would give 0xE6, outside the tolerance.
  Run({
      {"a negative intermediate survives", "ps.1.1\ndef c0, -1, -0.5, 0, 1\ntex t0\nadd r0, t0, c0\nadd r0, r0, t0\n",
       0x010040u},
      {"a sum clamps at -1 before the next instruction",
       "ps.1.1\ndef c0, -1, -1, -1, -1\ndef c1, 1, 1, 1, 1\nadd r0, c0, c0\nadd r0, r0, c1\nadd r0, r0, c1\n",
       0xFFFFFFu},
      {"_sat clamps a negative to 0", "ps.1.1\ndef c0, -1, -1, -1, -1\ndef c1, 0.5, 0.5, 0.5, 1\nmov_sat r0, c0\nadd r0, r0, c1\n",
       0x808080u},
      {"def values past 1 clamp to the range", "ps.1.1\ndef c0, 3, -2, 0.5, 1\ndef c1, 0, 1, 0, 1\nadd r0, c0, c1\n",
       0xFF0080u},
      ShaderRow("device constants are signed too", "ps.1.1\ndef c1, 1, 1, 1, 1\nadd r0, c0, c1\n", 0x7FBF00u)
          .Constant(0, {-0.5f, -0.25f, -1.5f, 1.0f}),
      {"_d2 of a negative halves it", "ps.1.1\ndef c0, -0.5, 0.25, 0.5, 1\ndef c1, 0.5, 0.5, 0.5, 1\nmov_d2 r0, c0\nadd r0, r0, c1\n",
       0x40A0C0u},
      {"_x4 of a negative", "ps.1.1\ndef c0, 0.1, -0.1, 0.3, 1\ndef c1, 0.5, 0.5, 0.5, 1\nmov_x4 r0, c0\nadd r0, r0, c1\n",
       0xE818FFu},
      {"mad with a negative product", "ps.1.1\ndef c0, -0.5, 0.5, 1, 1\ndef c1, 1, 1, 1, 1\ndef c2, 1, 0, 0.5, 1\nmad r0, c0, c1, c2\n",
       0x7F80FFu},
      {"the result below 0 is black", "ps.1.1\ndef c0, -1, -0.5, -0.1, 1\nmov r0, c0\n", 0x000000u},
  });
}

TEST_F(PixelShaderConformanceTest, SourceModifiersAndSelectors) {
  // Most rows use t0 = 0x804020. _bias takes off 0x80: red gives 0, plus 0.25 is 0x40, and green
  // gives -0x40, plus 0x40 is 0. _bx2 doubles and takes off 0xFF: green is 0x80 - 0xFF = -0x7F, so
  // its negative shows as 0x7F. In the selector row the order matters: alpha 1 is picked first,
  // then biased to 0.5, and 0.5 more makes white.
  Run({
      {"-x", "ps.1.1\ndef c0, 1, 1, 1, 1\ntex t0\nadd r0, -t0, c0\n", 0x7FBFDFu},
      {"x_bias: x - 0.5", "ps.1.1\ndef c0, 0.25, 0.25, 0.25, 1\ntex t0\nadd r0, t0_bias, c0\n", 0x400000u},
      {"-x_bias", "ps.1.1\ntex t0\nmov r0, -t0_bias\n", 0x004060u},
      {"x_bx2: 2 x - 1", "ps.1.1\ndef c0, 1, 1, 1, 1\ntex t0\nadd r0, t0_bx2, c0\n", 0xFF8040u},
      {"-x_bx2", "ps.1.1\ntex t0\nmov r0, -t0_bx2\n", 0x007FBFu},
      {"1-x of a negative is past 1 and clamps", "ps.1.1\ndef c0, -0.5, 0.5, 1, 1\nmov r0, 1-c0\n", 0xFF7F00u},
      {".b replicates blue", "ps.1.1\ndef c0, 0.2, 0.4, 0.6, 0.8\nmov r0, c0.b\n", 0x999999u},
      {".a replicates alpha", "ps.1.1\ndef c0, 0.2, 0.4, 0.6, 0.8\nmov r0, c0.a\n", 0xCCCCCCu},
      {"a modifier after a selector", "ps.1.1\ndef c0, 0, 0, 0, 1\ndef c1, 0.5, 0.5, 0.5, 0.5\nadd r0, c1, c0.a_bias\n",
       0xFFFFFFu},
      {"1- with blanks inside", "ps.1.1\ntex t0\nmov r0, 1 - t0\n", 0x7FBFDFu},
      {"write masks keep the other channels", "ps.1.1\ndef c0, 1, 1, 1, 1\ndef c1, 0, 0, 0, 0\nmov r0, c0\nmov r0.g, c1\n",
       0xFF00FFu},
  });
}

// dp3 gives one signed value in every channel, alpha included; cnd picks by r0.a > 0.5.
TEST_F(PixelShaderConformanceTest, Dp3AndCnd) {
  // The negative row computes -1 x 0.5 + 0.5 x 0.5 = -0.25, and adding 0.5 leaves 0.25, or 0x40.
  // With _bx2 the colour (0.5, 1, 0.5) becomes about (0, 1, 0), whose product with itself is 1.
  // The two cnd rows take 0.55 and 0.45, close on either side of the threshold, and pick red from
  // c1 or blue from c2.
  Run({
      {"dp3 of a colour and a unit vector", "ps.1.1\ndef c0, 1, 0, 0, 0\ntex t0\ndp3 r0, t0, c0\n", 0x808080u},
      {"dp3 goes negative before the next instruction",
       "ps.1.1\ndef c0, -1, 0.5, 0, 0\ndef c1, 0.5, 0.5, 0, 0\ndef c2, 0.5, 0.5, 0.5, 0.5\ndp3 r0, c0, c1\nadd r0, r0, c2\n",
       0x404040u},
      {"dp3 writes alpha too", "ps.1.1\ndef c0, 1, 0, 0, 0\ndef c1, 0.5, 0, 0, 0\ndp3 r0, c0, c1\nmov r0, r0.a\n",
       0x808080u},
      {"dp3 of two normals by _bx2",
       "ps.1.1\ndef c0, 0.5, 1, 0.5, 1\ndef c1, 0.5, 1, 0.5, 1\ndp3_sat r0, c0_bx2, c1_bx2\n", 0xFFFFFFu},
      {"cnd above one half", "ps.1.1\ndef c0, 0, 0, 0, 0.55\ndef c1, 1, 0, 0, 1\ndef c2, 0, 0, 1, 1\nmov r0, c0\ncnd r0, r0.a, c1, c2\n",
       0xFF0000u},
      {"cnd below one half", "ps.1.1\ndef c0, 0, 0, 0, 0.45\ndef c1, 1, 0, 0, 1\ndef c2, 0, 0, 1, 1\nmov r0, c0\ncnd r0, r0.a, c1, c2\n",
       0x0000FFu},
      {"cnd on a texture's alpha", "ps.1.1\ndef c1, 1, 1, 0, 1\ntex t0\nmov r0, t0\ncnd r0, r0.a, c1, t0\n", 0xFFFF00u},
  });
}

// A co-issued pair reads the registers as they were before it, then writes both.
TEST_F(PixelShaderConformanceTest, CoissuedPairs) {
  // In the first row r0 has blue 0.2 before the pair. The colour half sets blue to 1, yet the
  // alpha half must still read 0.2, so the result is 0x33 in each channel; run one after the
  // other, the halves would give white. In the last row the colour half makes 0x402010 and the
  // alpha half 0.5 + 0.5 = 1, so the final product leaves the colour unchanged.
  Run({
      {"the alpha half reads the colour before the pair",
       "ps.1.1\ndef c0, 0, 0, 0.2, 0.6\ndef c1, 0, 0, 1, 1\nmov r0, c0\nmov r0.rgb, c1\n+mov r0.a, r0.b\nmov r0, r0.a\n",
       0x333333u},
      {"the pair writes two registers",
       "ps.1.1\ndef c0, 1, 0, 0, 1\ndef c1, 0, 1, 0, 0.5\nmov r0.rgb, c0\n+ mov r1.a, c1\nadd r0.rgb, r0, r1.a\n",
       0xFF8080u},
      {"both halves with their own modifiers",
       "ps.1.1\ndef c0, 0.25, 0.25, 0.25, 0.5\ntex t0\nmul_x2 r0.rgb, t0, c0\n+add_sat r0.a, c0, c0\nmul r0, r0, r0.a\n",
       0x402010u},
  });
}

// The texture-addressing instructions read stage 1's grid at the coordinates they compute.
TEST_F(PixelShaderConformanceTest, TextureAddressing) {
  using P = std::pair<DWORD, float>;
  // t0's red is added to u and its green to v. For 0x408000 that is 0.125 + 0.25 = 0.375 and 0.125
  // + 0.5 = 0.625, which fall in texels 1 and 2 of 4.
  const std::vector<P> identity = {P{D3DTSS_BUMPENVMAT00, 1.0f}, P{D3DTSS_BUMPENVMAT01, 0.0f},
                                   P{D3DTSS_BUMPENVMAT10, 0.0f}, P{D3DTSS_BUMPENVMAT11, 1.0f}};
  std::vector<P> luminance = identity;
  // Luminance is blue x scale + offset, here 1 x 0.5 + 0.25 = 0.75. Texel (1, 2) is 0x408011, and
  // three quarters of it is 0x30600D.
  luminance.push_back({D3DTSS_BUMPENVLSCALE, 0.5f});
  luminance.push_back({D3DTSS_BUMPENVLOFFSET, 0.25f});
  // u gets -green and v gets +red, so a transposed matrix would be noticed: 0.625 - 0.5 = 0.125
  // and 0.375 + 0.25 = 0.625, texel (0, 2).
  const std::vector<P> swap = {P{D3DTSS_BUMPENVMAT00, 0.0f}, P{D3DTSS_BUMPENVMAT01, 1.0f},
                               P{D3DTSS_BUMPENVMAT10, -1.0f}, P{D3DTSS_BUMPENVMAT11, 0.0f}};
  // A coordinate times 4, rounded down, is the texel: in the texreg2ar row alpha 0xA0 gives 2 and
  // red 0x60 gives 1. In the texm3x3spec row the normal is (0, 0, 1) and the eye (0.4, 0.1, 1), so
  // the reflection is (-0.4, -0.1, 1). Its first two parts wrap to 0.6 and 0.9, texel (2, 3).
  Run({
      {"tex samples its stage", "ps.1.1\ntex t1\nmov r0, t1\n", Grid(0, 0) & 0xFFFFFFu},
      ShaderRow("texcoord gives the coordinates as a colour", "ps.1.1\ntexcoord t0\nmov r0, t0\n", 0x40BF00u)
          .Coords(0.25f, 0.75f, 0, 0),
      ShaderRow("texcoord clamps to 0 to 1", "ps.1.1\ntexcoord t1\nmov r0, t1\n", 0xFF0000u).Coords(0, 0, 1.5f, -0.5f),
      ShaderRow("texkill keeps a pixel of positive coordinates", "ps.1.1\ntexkill t0\nmov r0, v0\n", 0x102030u)
          .Diffuse(0xFF102030u)
          .Coords(0.25f, 0.0f, 0, 0),
      ShaderRow("texkill drops a pixel of a negative coordinate", "ps.1.1\ntexkill t0\nmov r0, v0\n", kBackground)
          .Diffuse(0xFF102030u)
          .Coords(0.25f, -0.01f, 0, 0),
      ShaderRow("texreg2ar reads at (alpha, red)", "ps.1.1\ntex t0\ntexreg2ar t1, t0\nmov r0, t1\n", Grid(2, 1) & 0xFFFFFFu)
          .Tex0(0xA0600000u),
      ShaderRow("texreg2gb reads at (green, blue)", "ps.1.1\ntex t0\ntexreg2gb t1, t0\nmov r0, t1\n", Grid(3, 0) & 0xFFFFFFu)
          .Tex0(0xFF00E020u),
      ShaderRow("texbem moves the coordinates by the matrix", "ps.1.1\ntex t0\ntexbem t1, t0\nmov r0, t1\n",
                Grid(1, 2) & 0xFFFFFFu)
          .Tex0(0xFF408000u)
          .Stage1(identity),
      ShaderRow("texbem with a rotating matrix", "ps.1.1\ntex t0\ntexbem t1, t0\nmov r0, t1\n", Grid(0, 2) & 0xFFFFFFu)
          .Tex0(0xFF408000u)
          .Coords(0, 0, 0.625f, 0.375f)
          .Stage1(swap),
      ShaderRow("texbeml scales by the blue's luminance", "ps.1.1\ntex t0\ntexbeml t1, t0\nmov r0, t1\n", 0x30600Du)
          .Tex0(0xFF4080FFu)
          .Stage1(luminance),
      // The matrices: a red t0 makes each row's dot product its stage's u.
      ShaderRow("texm3x2 reads at the rows' dot products", "ps.1.1\ntex t0\ntexm3x2pad t1, t0\ntexm3x2tex t2, t0\nmov r0, t2\n",
                Grid(1, 3) & 0xFFFFFFu)
          .Tex0(0xFFFF0000u)
          .Coords(0, 0, 0.3f, 0.9f)
          .Coords23(0.8f, 0.1f, 0, 0),
      ShaderRow("texm3x3tex reads at the first two rows",
                "ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3tex t3, t0\nmov r0, t3\n",
                Grid(2, 1) & 0xFFFFFFu)
          .Tex0(0xFFFF0000u)
          .Coords(0, 0, 0.6f, 0)
          .Coords23(0.3f, 0, 0.9f, 0),
      ShaderRow("texm3x3spec reflects the eye about the normal, wrapping",
                "ps.1.1\ndef c0, 0.4, 0.1, 1, 1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3spec t3, t0, c0\n"
                "mov r0, t3\n",
                Grid(2, 3) & 0xFFFFFFu)
          .Tex0(0xFFFF0000u)
          .Coords(0, 0, 0, 0)
          .Coords23(0, 0, 1, 0),
      ShaderRow("a stage without a texture reads white", "ps.1.1\ntex t0\ntexm3x2pad t1, t0\ntexm3x2tex t2, t0\nmov r0, t2\n",
                0xFFFFFFu)
          .Unbind(2),
  });
}

// The matrix instructions, run by the span steps and the reference on coordinates of their own.
TEST(PixelShaderMatrixTest, MatricesReadAtTheirDotProducts) {
  // Here no device, rasteriser or texture is involved: a row gives t0 and the coordinates
  // directly, so a failure points to the shader code itself. The result is compared in full, alpha
  // included, with no tolerance.
  struct Row {
    const char* what;
    const char* source;
    uint32_t t0;                 // the normal or row source
    float coords[4][2];          // each stage's (u, v)
    uint32_t expected;
  } rows[] = {
      {"texm3x2: u and v are the rows' dot products", "ps.1.1\ntex t0\ntexm3x2pad t1, t0\ntexm3x2tex t2, t0\nmov r0, t2\n",
       0xFFFF0000u, {{0, 0}, {0.3f, 0.9f}, {0.8f, 0.1f}, {0, 0}}, Grid(1, 3)},
      {"texm3x2 with green", "ps.1.1\ntex t0\ntexm3x2pad t1, t0\ntexm3x2tex t2, t0\nmov r0, t2\n", 0xFF00FF00u,
       {{0, 0}, {0.3f, 0.9f}, {0.8f, 0.1f}, {0, 0}}, Grid(3, 0)},
      {"texm3x3tex reads at the first two rows", "ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3tex t3, t0\nmov r0, t3\n",
       0xFFFF0000u, {{0, 0}, {0.6f, 0}, {0.3f, 0}, {0.9f, 0}}, Grid(2, 1)},
      {"texm3x3spec reflects the eye about the normal",
       "ps.1.1\ndef c0, 0.4, 0.1, 1, 1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3spec t3, t0, c0\nmov r0, t3\n",
       0xFFFF0000u, {{0, 0}, {0, 0}, {0, 0}, {1, 0}}, Grid(2, 3)},
  };
  // Stands in for the texture sampler and answers each stage with the same grid, ignoring the
  // context and stage arguments.
  auto grid = [](void*, int, const int32_t* u, const int32_t* v, int n, uint32_t* out) {
    for (int i = 0; i < n; ++i) {
      // Coordinates are fixed point with 24 fraction bits. The product is taken in 64 bits so that
      // it cannot overflow, the shift rounds down, and the mask wraps: -0.4 x 4 = -1.6 goes to -2,
      // and -2 & 3 is texel 2.
      auto texel = [](int32_t c) { return static_cast<int>((static_cast<int64_t>(c) * 4) >> 24) & 3; };
      out[i] = Grid(texel(u[i]), texel(v[i]));
    }
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<DWORD> tokens;
    std::string error;
    ASSERT_TRUE(platform::d3d8::AssemblePixelShader(row.source, std::strlen(row.source), tokens, error)) << error;
    platform::d3d8::PsProgram program;
    // The third argument is the highest version accepted, written as the version token of ps.1.1.
    ASSERT_TRUE(platform::d3d8::DecodePixelShader(tokens.data(), tokens.size(), 0xFFFF0101u, program));
    constexpr int n = 3;
    uint32_t diffuse[n] = {}, t0[n] = {row.t0, row.t0, row.t0};
    int32_t coords[4][2][n];
    platform::d3d8::PsSpanInputs in;
    in.diffuse = diffuse;
    // Stage 0 is sampled ahead of time; the stages whose coordinates the shader computes go
    // through the callback instead.
    in.samples[0] = t0;
    in.sample = grid;
    for (int t = 0; t < 4; ++t) {
      for (int i = 0; i < n; ++i)
        for (int k = 0; k < 2; ++k)
          coords[t][k][i] = static_cast<int32_t>(row.coords[t][k] * platform::d3d8::kPsCoordOne);
      in.coordU[t] = coords[t][0];
      in.coordV[t] = coords[t][1];
    }
    uint32_t reference[n];
    // Both ways of running a program get the same inputs. Checking each against the expected
    // value, and not just against the other, also catches an error that they share.
    platform::d3d8::RunPixelShaderReference(program, in, n, reference, nullptr);
    auto steps = std::make_unique<platform::d3d8::PsSpanProgram>();
    steps->Compile(program, nullptr, false);
    const uint8_t* keep = nullptr;
    const uint32_t* got = steps->Run(in, n, &keep);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(reference[i], row.expected) << std::hex << reference[i];
      EXPECT_EQ(got[i], row.expected) << std::hex << got[i];
    }
  }
}

// Every instruction and modifier of version 1.1 assembles; what 1.1 lacks, or breaks its rules,
// is refused with the line it is on.
TEST(PixelShaderAssemblerTest, AcceptsVersion11AndRefusesTheRest) {
  const char* accepted[] = {
      "ps.1.1\nnop\n",
      "ps.1.1\ntex t0\ntex t1\ntex t2\ntex t3\nmov r0, t3\n",
      "ps.1.1\ntexcoord t0\ntexkill t1\nmov r0, t0\n",
      "ps.1.1\ntex t0\ntexbem t1, t0\ntexbeml t2, t0\ntexreg2ar t3, t1\nmov r0, t3\n",
      "ps.1.1\ntex t0\ntexreg2gb t1, t0\nmov r0, t1\n",
      "ps.1.1\ntex t0\ntexm3x2pad t1, t0\ntexm3x2tex t2, t0\nmov r0, t2\n",
      "ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3tex t3, t0\nmov r0, t3\n",
      "ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3spec t3, t0, c0\nmov r0, t3\n",
      "ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3vspec t3, t0\nmov r0, t3\n",
      "ps.1.1\ntex t0\ndp3_sat r0, t0_bx2, v0_bx2\nmul r0.rgb, r0, t0\n+mov r0.a, t0.b\n",
      "ps.1.1\nmov r0, c0\ncnd_x2 r0, r0.a, -c1_bias, 1-v1\n",
      "PS.1.1\nMOV_X4_SAT R0.RGB, -C0_BX2.A\n",
      "ps.1.0\ncnd r0, c0.a, c1, c2\n",  // 1.0 takes any condition
  };
  // Each source must pass the assembler and then the decoder, so the two cannot drift apart in
  // what they take. Upper case, stacked modifiers and a version 1.0 program are among them, the
  // last under a limit of 1.1.
  for (const char* source : accepted) {
    SCOPED_TRACE(source);
    std::vector<DWORD> tokens;
    std::string error;
    EXPECT_TRUE(platform::d3d8::AssemblePixelShader(source, std::strlen(source), tokens, error)) << error;
    platform::d3d8::PsProgram program;
    EXPECT_TRUE(platform::d3d8::DecodePixelShader(tokens.data(), tokens.size(), 0xFFFF0101u, program));
  }
  struct Refused {
    const char* source;
    const char* message;  // the start of the error
  } refused[] = {
      {"ps.1.1\ndp4 r0, c0, c1\n", "line 2: dp4 needs a later"},
      {"ps.1.1\ncmp r0, c0, c1, c2\n", "line 2: cmp needs a later"},
      {"ps.1.1\ntexdp3 t1, t0\n", "line 2: texdp3 needs a later"},
      {"ps.1.1\nmov r0, c0\ncnd r0, c0.a, c1, c2\n", "line 3: cnd's condition"},
      {"ps.1.1\nmov r0.rgb, c0\n+mov r0.rgb, c1\n", "line 3: co-issued"},
      {"ps.1.1\n+mov r0.a, c1\n", "line 2: a co-issued"},
      {"ps.1.1\ntex t0\n+tex t1\n", "line 3: tex cannot be co-issued"},
      {"ps.1.1\ntex_x2 t0\n", "line 2: tex takes no modifier"},
      {"ps.1.1\ntex t0\ntexm3x2pad t1, t0\nmov r0, t1\n", "line 4: a matrix without"},
      {"ps.1.1\ntex t0\ntexm3x2tex t2, t0\n", "line 3: texm3x2tex without"},
      {"ps.1.1\ntex t1\ntexbem t1, t1\n", "line 3: a texture instruction reads an earlier"},
      {"ps.1.1\ntex t0\ntexbem t1, t0_bx2\n", "line 3: texture instructions take plain"},
      {"ps.1.1\nmov r0, 1--c0\n", "line 2: bad source"},
      {"ps.1.1\nmov r0, -1-c0\n", "line 2:"},
      {"ps.1.1\nmov r0, c0_bx2_bias\n", "line 2:"},
      {"ps.1.1\nmov_x2_x4 r0, c0\n", "line 2: two scales"},
      {"ps.1.1\nmov r0, c0.g\n", "line 2: unsupported selector"},
      {"ps.1.1\nmov c0, r0\n", "line 2: writes a read-only"},
      {"ps.1.1\nmov v0, r0\n", "line 2: writes a read-only"},
      {"ps.1.1\nmov r0.rr, c0\n", "line 2: bad write mask"},
      {"ps.1.1\ndef c0, 1, 1, 1\n", "line 2: wrong number"},
      {"ps.1.1\nmov r0, t1\n", "line 2: reads a texture register"},
  };
  for (const Refused& row : refused) {
    SCOPED_TRACE(row.source);
    std::vector<DWORD> tokens;
    std::string error;
    EXPECT_FALSE(platform::d3d8::AssemblePixelShader(row.source, std::strlen(row.source), tokens, error));
    // A search from the end limited to position 0 finds the text only at the very start, so this
    // is a test for a prefix.
    EXPECT_EQ(error.rfind(row.message, 0), 0u) << error;
    // A refused source must leave no tokens, not even those of the good lines before the error.
    EXPECT_TRUE(tokens.empty());
  }
}

// Tokens from elsewhere: cut short, with unknown bits, or without an end are refused, never read
// past the count given.
TEST(PixelShaderAssemblerTest, DecoderRefusesDamagedTokens) {
  // Chosen to hold a def, a plain and a reading texture instruction, scale and saturation, source
  // modifiers and a co-issued pair, so that the damage below reaches each of these token kinds.
  const char* source = "ps.1.1\ndef c0, 0.5, -0.5, 1, 0\ntex t0\ntexbem t1, t0\nmad_x2_sat r0.rgb, t1, c0_bx2, -v0\n+mov r0.a, t0.b\n";
  std::vector<DWORD> tokens;
  std::string error;
  ASSERT_TRUE(platform::d3d8::AssemblePixelShader(source, std::strlen(source), tokens, error)) << error;
  platform::d3d8::PsProgram program;
  ASSERT_TRUE(platform::d3d8::DecodePixelShader(tokens.data(), tokens.size(), 0xFFFF0101u, program));
  // The same valid tokens fail under a lower limit, so the version check is separate from the
  // check of the contents.
  EXPECT_FALSE(platform::d3d8::DecodePixelShader(tokens.data(), tokens.size(), 0xFFFF0100u, program));  // 1.0 device
  // Starts with a length of 0, where not even the version token may be read.
  for (size_t cut = 0; cut + 1 < tokens.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(platform::d3d8::DecodePixelShader(tokens.data(), cut, 0xFFFF0101u, program));
  }
  // No token of version 1.1 sets bit 13; bit 27 makes each modifier and shift of this program one
  // that version 1.1 does not have.
  for (DWORD bit : {0x00002000u, 0x08000000u})
    for (size_t k = 1; k + 1 < tokens.size(); ++k) {
      // Index 0 is the version, 1 the def and 2 its register, so the four floats are at 3 to 6.
      // The loop's bounds leave out the version and the end token.
      if (k >= 3 && k <= 6) continue;  // the def's floats take any bits
      // A fresh copy each time, so exactly one bit differs from the valid program.
      std::vector<DWORD> damaged = tokens;
      damaged[k] ^= bit;
      EXPECT_FALSE(platform::d3d8::DecodePixelShader(damaged.data(), damaged.size(), 0xFFFF0101u, program))
          << k << " " << bit;
    }
}

// The device takes tokens without a count: a def value whose bits are those of the end token is
// still a value, and the program goes on after it.
TEST(PixelShaderAssemblerTest, DefValuesMayLookLikeTheEnd) {
  const char* source = "ps.1.1\ndef c0, 0, 0, 0, 0\nmov r0, c0\n";
  std::vector<DWORD> tokens;
  std::string error;
  ASSERT_TRUE(platform::d3d8::AssemblePixelShader(source, std::strlen(source), tokens, error)) << error;
  ASSERT_EQ(tokens.size(), 11u);  // version, def c0 and four values, mov r0 c0, end
  tokens[3] = 0x0000FFFFu;        // red: the end token's bits, a tiny positive value
  platform::d3d8::PsProgram program;
  // This overload gets no token count, so it has to find the end by walking whole instructions; a
  // plain search for the end token would stop at tokens[3].
  ASSERT_TRUE(platform::d3d8::DecodePixelShader(tokens.data(), 0xFFFF0101u, program));
  // The def is not counted as an instruction, so the mov after it is the single entry. Its
  // presence shows that decoding went on past the look-alike value.
  ASSERT_EQ(program.code.size(), 1u);
  EXPECT_EQ(program.code[0].op, platform::d3d8::PsOp::Mov);
}

}  // namespace
