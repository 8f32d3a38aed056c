// Pixel shader tokens in Direct3D 8's own layout: programs assembled elsewhere are taken as they
// are, and our assembler writes the same tokens. The tokens here are written out by hand, in hex,
// as another assembler leaves them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8/PixelShader.h"
#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/tests/D3D8Fixture.h"

namespace {

using namespace d3d8test;
using Tokens = std::vector<DWORD>;

constexpr DWORD kPs11 = 0xFFFF0101u, kEnd = 0x0000FFFFu;

// def c1, 1, 0, 0, 1 / def c2, 0, 0, 1, 1 / mov r0, v0 / cnd r0, r0.a, c1, c2
const Tokens kCndBody = {
    0x00000051u, 0xA00F0001u, 0x3F800000u, 0x00000000u, 0x00000000u, 0x3F800000u,
    0x00000051u, 0xA00F0002u, 0x00000000u, 0x00000000u, 0x3F800000u, 0x3F800000u,
    0x00000001u, 0x800F0000u, 0x90E40000u,
    0x00000050u, 0x800F0000u, 0x80FF0000u, 0xA0E40001u, 0xA0E40002u,
};

Tokens Program(const Tokens& body) {
  Tokens tokens = {kPs11};
  tokens.insert(tokens.end(), body.begin(), body.end());
  tokens.push_back(kEnd);
  return tokens;
}

Tokens Assemble(const char* source) {
  LPD3DXBUFFER code = nullptr, errors = nullptr;
  HRESULT hr = D3DXAssembleShader(source, static_cast<UINT>(std::strlen(source)), 0, nullptr, &code, &errors);
  EXPECT_EQ(hr, D3D_OK) << (errors != nullptr ? static_cast<const char*>(errors->GetBufferPointer()) : "");
  if (errors != nullptr) errors->Release();
  if (code == nullptr) return {};
  const DWORD* first = static_cast<const DWORD*>(code->GetBufferPointer());
  Tokens tokens(first, first + code->GetBufferSize() / sizeof(DWORD));
  code->Release();
  return tokens;
}

class PixelShaderTokenTest : public D3D8Test {
 protected:
  // Draws the program over the 1 x 1 pixel (x, 0) with t0 and the diffuse colour given, and
  // answers the pixel's RGB; 0xDEADBEEF when the device refuses the tokens.
  uint32_t DrawWith(const Tokens& tokens, int x, uint32_t diffuse = 0xFF808080u) {
    DWORD shader = 0;
    if (device->CreatePixelShader(tokens.data(), &shader) != D3D_OK) return 0xDEADBEEFu;
    EXPECT_EQ(device->SetPixelShader(shader), D3D_OK);
    Clear(0xFF000000u);
    EXPECT_EQ(DrawQuad(static_cast<float>(x), 0, static_cast<float>(x + 1), 1, 0, 0, 1, 1, diffuse), D3D_OK);
    device->SetPixelShader(0);
    EXPECT_EQ(device->DeletePixelShader(shader), D3D_OK);
    return Pixel(x, 0);
  }

  void BindTexture(uint32_t texel) {
    device->SetTexture(0, MakeTexture(1, 1, D3DFMT_A8R8G8B8, [=](int, int) { return texel; }));
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  }
};

bool Near(uint32_t got, uint32_t expected) {
  for (int shift = 0; shift < 24; shift += 8) {
    int d = static_cast<int>((got >> shift) & 255u) - static_cast<int>((expected >> shift) & 255u);
    if (std::abs(d) > 1) return false;
  }
  return true;
}

// The program of the earlier report, as Direct3D 8's assembler writes it (with a comment block
// of its own in front): cnd picks c1 where r0.a is above one half, else c2.
TEST_F(PixelShaderTokenTest, CndProgramFromElsewhereIsTakenAndDrawn) {
  BindTexture(0xFFFFFFFFu);
  Tokens tokens = {kPs11, 0x0002FFFEu, 0x6F6D7365u, 0x00726568u};  // a two-DWORD comment
  tokens.insert(tokens.end(), kCndBody.begin(), kCndBody.end());
  tokens.push_back(kEnd);
  EXPECT_EQ(DrawWith(tokens, 0, 0xC0000000u), 0xFF0000u);  // diffuse alpha 0.75: c1
  EXPECT_EQ(DrawWith(tokens, 1, 0x40FFFFFFu), 0x0000FFu);  // 0.25: c2
  EXPECT_EQ(DrawWith(Program(kCndBody), 2, 0x81000000u), 0xFF0000u);  // just above one half
  EXPECT_EQ(DrawWith(Program(kCndBody), 3, 0x7F000000u), 0x0000FFu);  // just below
}

// D3DXAssembleShader writes the same tokens, for the rule transition's own program first.
TEST(PixelShaderAssemblerTest, WritesDirect3D8Tokens) {
  struct Row {
    const char* source;
    Tokens expected;
  } rows[] = {
      {"ps.1.1\t\t\t\t\ntex t0\t\t\t\t\ntex t1\t\t\t\t\nmov r0.rgb\t, t0\t\nmov r0.a\t, t1\t\n\n",
       {kPs11, 0x00000042u, 0xB00F0000u, 0x00000042u, 0xB00F0001u, 0x00000001u, 0x80070000u, 0xB0E40000u,
        0x00000001u, 0x80080000u, 0xB0E40001u, kEnd}},
      {"ps.1.1\ndef c1, 1, 0, 0, 1\ndef c2, 0, 0, 1, 1\nmov r0, v0\ncnd r0, r0.a, c1, c2\n", Program(kCndBody)},
      {"ps.1.0\nmov r0, c0\n", {0xFFFF0100u, 0x00000001u, 0x800F0000u, 0xA0E40000u, kEnd}},
      // Write masks red first; shifts and saturate in the destination; swizzles and modifiers in
      // the sources; co-issue in the instruction.
      {"ps.1.1\ntex t0\nmad_x2_sat r0.rgb, t0, c0_bx2, -v1\n+mov_d2 r0.a, 1-t0.b\n",
       {kPs11, 0x00000042u, 0xB00F0000u, 0x00000004u, 0x81170000u, 0xB0E40000u, 0xA4E40000u, 0x91E40001u,
        0x40000001u, 0x8F080000u, 0xB6AA0000u, kEnd}},
      {"ps.1.1\nadd_x4 r1.r, c7_bias, -c6_bias.a\nsub r1.gb, r1, -r1_bx2\nlrp r0.ra, v0.w, c1.z, r1\n",
       {kPs11, 0x00000002u, 0x82010001u, 0xA2E40007u, 0xA3FF0006u, 0x00000003u, 0x80060001u, 0x80E40001u,
        0x85E40001u, 0x00000012u, 0x80090000u, 0x90FF0000u, 0xA0AA0001u, 0x80E40001u, kEnd}},
      {"ps.1.1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3spec t3, t0, c5\nnop\ndp3 r0, t3, t0\n",
       {kPs11, 0x00000042u, 0xB00F0000u, 0x00000049u, 0xB00F0001u, 0xB0E40000u, 0x00000049u, 0xB00F0002u,
        0xB0E40000u, 0x0000004Cu, 0xB00F0003u, 0xB0E40000u, 0xA0E40005u, 0x00000000u, 0x00000008u, 0x800F0000u,
        0xB0E40003u, 0xB0E40000u, kEnd}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.source);
    Tokens tokens = Assemble(row.source);
    ASSERT_EQ(tokens.size(), row.expected.size());
    for (size_t k = 0; k < tokens.size(); ++k) EXPECT_EQ(tokens[k], row.expected[k]) << "token " << k;
  }
}

// Each field of the tokens, decoded by the device and drawn: c0 is (0.2, 0.4, 0.6, 0.8), c1 white,
// t0 0xFF804020, the diffuse colour 0xFF808080.
TEST_F(PixelShaderTokenTest, FieldsDecodeAsDirect3D8Defines) {
  BindTexture(0xFF804020u);
  const Tokens defs = {0x00000051u, 0xA00F0000u, 0x3E4CCCCDu, 0x3ECCCCCDu, 0x3F19999Au, 0x3F4CCCCDu,
                       0x00000051u, 0xA00F0001u, 0x3F800000u, 0x3F800000u, 0x3F800000u, 0x3F800000u};
  struct Row {
    const char* what;
    Tokens body;
    uint32_t expected;
  } rows[] = {
      {"register types: t0", {0x00000042u, 0xB00F0000u, 0x00000001u, 0x800F0000u, 0xB0E40000u}, 0x804020u},
      {"register types: v0", {0x00000001u, 0x800F0000u, 0x90E40000u}, 0x808080u},
      {"register types: r1 written, then read", {0x00000001u, 0x800F0001u, 0xA0E40000u, 0x00000001u, 0x800F0000u,
                                                 0x80E40001u}, 0x336699u},
      {"swizzle: alpha replicated", {0x00000001u, 0x800F0000u, 0xA0FF0000u}, 0xCCCCCCu},
      {"swizzle: blue replicated", {0x00000001u, 0x800F0000u, 0xA0AA0000u}, 0x999999u},
      {"modifier: negate", {0x00000002u, 0x800F0000u, 0xA1E40000u, 0xA0E40001u}, 0xCC9966u},
      {"modifier: bias", {0x00000001u, 0x800F0000u, 0xA2E40000u}, 0x000019u},
      {"modifier: negated bias", {0x00000001u, 0x800F0000u, 0xA3E40000u}, 0x4D1A00u},
      {"modifier: signed", {0x00000001u, 0x800F0000u, 0xA4E40000u}, 0x000033u},
      {"modifier: negated signed", {0x00000001u, 0x800F0000u, 0xA5E40000u}, 0x993300u},
      {"modifier: complement", {0x00000001u, 0x800F0000u, 0xA6E40000u}, 0xCC9966u},
      {"shift: _x2", {0x00000001u, 0x810F0000u, 0xA0E40000u}, 0x66CCFFu},
      {"shift: _x4", {0x00000001u, 0x820F0000u, 0xA0E40000u}, 0xCCFFFFu},
      {"shift: _d2", {0x00000001u, 0x8F0F0000u, 0xA0E40000u}, 0x19334Cu},
      // -2 saturated is 0, so c0 comes through; unsaturated it stays -1 and hides c0.
      {"saturate", {0x00000002u, 0x801F0000u, 0xA1E40001u, 0xA1E40001u, 0x00000002u, 0x800F0000u, 0x80E40000u,
                    0xA0E40000u}, 0x336699u},
      {"no saturate", {0x00000002u, 0x800F0000u, 0xA1E40001u, 0xA1E40001u, 0x00000002u, 0x800F0000u, 0x80E40000u,
                       0xA0E40000u}, 0x000000u},
      {"write mask: red", {0x00000001u, 0x800F0000u, 0xA0E40000u, 0x00000001u, 0x80010000u, 0xA0E40001u}, 0xFF6699u},
      {"write mask: blue", {0x00000001u, 0x800F0000u, 0xA0E40000u, 0x00000001u, 0x80040000u, 0xA0E40001u}, 0x3366FFu},
      {"write mask: green", {0x00000001u, 0x800F0000u, 0xA0E40000u, 0x00000001u, 0x80020000u, 0xA0E40001u}, 0x33FF99u},
      {"write mask: alpha", {0x00000001u, 0x800F0000u, 0xA0E40001u, 0x00000001u, 0x80080000u, 0xA0E40000u,
                             0x00000001u, 0x800F0000u, 0x80FF0000u}, 0xCCCCCCu},
      // mov r0.rgb, c0 / +mov r0.a, c0.b / mul r0, r0, r0.a
      {"co-issue", {0x00000001u, 0x80070000u, 0xA0E40000u, 0x40000001u, 0x80080000u, 0xA0AA0000u, 0x00000005u,
                    0x800F0000u, 0x80E40000u, 0x80FF0000u}, 0x1F3D5Cu},
  };
  int x = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Tokens body = defs;
    body.insert(body.end(), row.body.begin(), row.body.end());
    uint32_t got = DrawWith(Program(body), x++);
    EXPECT_TRUE(Near(got, row.expected)) << std::hex << got << " for " << row.expected;
  }
}

// Tokens version 1.1 does not have, or that break the layout, are refused at creation.
TEST_F(PixelShaderTokenTest, FieldsVersion11LacksAreRefused) {
  struct Row {
    const char* what;
    Tokens tokens;
  } rows[] = {
      {"swizzle: green replicated", Program({0x00000001u, 0x800F0000u, 0xA0550000u})},
      {"swizzle: reordered", Program({0x00000001u, 0x800F0000u, 0xA01B0000u})},
      {"source modifier: _x2 of a later version", Program({0x00000001u, 0x800F0000u, 0xA7E40000u})},
      {"result shift: _x8 of a later version", Program({0x00000001u, 0x830F0000u, 0xA0E40000u})},
      {"result shift: _d4 of a later version", Program({0x00000001u, 0x8E0F0000u, 0xA0E40000u})},
      {"result modifier other than saturate", Program({0x00000001u, 0x802F0000u, 0xA0E40000u})},
      {"register type 4", Program({0x00000001u, 0x800F0000u, 0xC0E40000u})},
      {"register number past the file", Program({0x00000001u, 0x800F0000u, 0xA0E40008u})},
      {"a reserved parameter bit", Program({0x00000001u, 0x800F2000u, 0xA0E40000u})},
      {"a parameter without bit 31", Program({0x00000001u, 0x000F0000u, 0xA0E40000u})},
      {"an instruction bit past the opcode", Program({0x00010001u, 0x800F0000u, 0xA0E40000u})},
      {"a modifier on tex", Program({0x00000042u, 0xB01F0000u})},
      {"a comment with bit 31", Program({0x8000FFFEu, 0x00000001u, 0x800F0000u, 0xA0E40000u})},
      {"tex writing type 1, an input register", Program({0x00000042u, 0x900F0000u})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    DWORD shader = 7;
    EXPECT_EQ(device->CreatePixelShader(row.tokens.data(), &shader), D3DERR_INVALIDCALL);
    EXPECT_EQ(shader, 0u);
  }
  // With a count, a comment longer than what is left is refused, not read past.
  const Tokens cut = {kPs11, 0x0005FFFEu, 0x00000000u, kEnd};
  platform::d3d8::PsProgram program;
  EXPECT_FALSE(platform::d3d8::DecodePixelShader(cut.data(), cut.size(), kPs11, program));
  const Tokens whole = {kPs11, 0x0001FFFEu, 0x0000FFFFu, kEnd};  // the comment holds the end's bits
  EXPECT_TRUE(platform::d3d8::DecodePixelShader(whole.data(), whole.size(), kPs11, program));
}

}  // namespace
