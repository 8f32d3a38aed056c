// Version 1.0/1.1 pixel shaders: assembly into Direct3D 8's tokens, their decoding into a
// program, the channel arithmetic every way of running one shares, and a reference that runs a
// program pixel by pixel.
//
// Registers are signed: each channel holds -1 to 1 as -255 to 255 (the device's
// MaxPixelShaderValue is 1), 16 bits wide so that sums and scales have room before they clamp.
// Texture samples, colours and the result are the bytes 0 to 255 as 0 to 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/Types.h"

namespace platform::d3d8 {

enum class PsOp : uint8_t {
  Nop, Mov, Add, Sub, Mul, Mad, Lrp, Dp3, Cnd,
  // Texture addressing: every one writes a texture register.
  Tex, TexCoord, TexKill, TexBem, TexBemL, TexReg2Ar, TexReg2Gb, TexM3x2Pad, TexM3x2Tex, TexM3x3Pad, TexM3x3Tex,
  TexM3x3Spec, TexM3x3VSpec,
  Def
};
// Numbered as the tokens' register types.
enum class PsRegType : uint8_t { Temp, Input, Const, Texture };

// Source modifiers of version 1.1, numbered as in the tokens.
enum class PsModifier : uint8_t {
  None,
  Negate,        // -x
  Bias,          // x_bias: x - 0.5
  BiasNegate,    // -x_bias
  Signed,        // x_bx2: 2 (x - 0.5)
  SignedNegate,  // -x_bx2
  Complement,    // 1-x
};
// Source selectors: the register as it is, or one channel into all four.
enum class PsSelector : uint8_t { None, Alpha, Blue };

// Write-mask bits, in ARGB word order.
constexpr uint8_t kMaskB = 1, kMaskG = 2, kMaskR = 4, kMaskA = 8, kMaskAll = 15;

struct PsSource {
  PsRegType type = PsRegType::Temp;
  uint8_t index = 0;
  PsModifier modifier = PsModifier::None;
  PsSelector selector = PsSelector::None;
};

struct PsInstruction {
  PsOp op = PsOp::Mov;
  uint8_t scale = 0;  // 0 none, 1 _x2, 2 _x4, 3 _d2
  bool saturate = false;  // _sat: the result clamps to 0..1 instead of -1..1
  bool coissue = false;   // runs together with the instruction before it ("+")
  PsRegType dstType = PsRegType::Temp;
  uint8_t dstIndex = 0;
  uint8_t mask = kMaskAll;
  uint8_t sourceCount = 0;
  PsSource src[3];
};

constexpr int kPsTempCount = 2;
constexpr int kPsTextureCount = 4;
constexpr int kPsInputCount = 2;
constexpr int kPsConstCount = 8;

// Channel lanes of a register, in the byte order of an ARGB word.
constexpr int kLaneB = 0, kLaneG = 1, kLaneR = 2, kLaneA = 3;

struct PsProgram {
  DWORD version = 0;
  std::vector<PsInstruction> code;
  int16_t constants[kPsConstCount][4] = {};  // lanes, set by def
  bool defined[kPsConstCount] = {};          // by def, over the device's constant of that register
  bool usesTexture[kPsTextureCount] = {};    // the stage is sampled
  bool loadsTexture[kPsTextureCount] = {};   // by tex, at the stage's own coordinates
  bool usesCoords[kPsTextureCount] = {};     // the stage's texture coordinates are read
  bool kills = false;                        // texkill may drop pixels
};

// Texture coordinates as the shader reads them: 1.0 is kPsCoordOne.
constexpr int32_t kPsCoordOne = 1 << 24;
constexpr int64_t kPsCoordLimit = int64_t(64) << 24;

// The bump-mapping states of a stage (D3DTSS_BUMPENVMAT00..11, LSCALE, LOFFSET).
struct PsBumpEnv {
  float m00 = 0, m01 = 0, m10 = 0, m11 = 0;
  float lscale = 0, loffset = 0;
};

// Samples stage at n coordinates (1.0 = kPsCoordOne) into ARGB words.
using PsSampleFn = void (*)(void* context, int stage, const int32_t* u, const int32_t* v, int n, uint32_t* out);

// What a program reads along a span.
struct PsSpanInputs {
  const uint32_t* diffuse = nullptr;                   // v0 (v1 reads 0)
  const uint32_t* samples[kPsTextureCount] = {};       // what "tex tN" loads
  const int32_t* coordU[kPsTextureCount] = {};         // stage N's coordinates; null reads 0
  const int32_t* coordV[kPsTextureCount] = {};
  PsSampleFn sample = nullptr;                          // dependent reads
  void* sampleContext = nullptr;
  const int16_t (*constants)[4] = nullptr;             // c0-c7 as lanes
  PsBumpEnv bump[kPsTextureCount];
};

// Source text to tokens. On failure answers false and a message naming the line.
bool AssemblePixelShader(const char* text, size_t length, std::vector<DWORD>& tokens, std::string& error);

// Tokens (ended by the end token) to a program; false for tokens that do not form a valid
// program of version 1.0 or 1.1. maxVersion is the device's PixelShaderVersion. At most
// tokenCount tokens are read; without a count, as many as a program can have.
bool DecodePixelShader(const DWORD* tokens, size_t tokenCount, DWORD maxVersion, PsProgram& program);
bool DecodePixelShader(const DWORD* tokens, DWORD maxVersion, PsProgram& program);

// The program run pixel by pixel, the reference of the span-wide steps: out gets r0 as ARGB
// words, keep (when the program kills) 1 for the pixels that stay.
void RunPixelShaderReference(const PsProgram& program, const PsSpanInputs& in, int n, uint32_t* out, uint8_t* keep);

// ---------------------------------------------------------------------------------------
// Channel arithmetic on -255..255 (1.0 = 255), shared by every way of running a program so
// that their pixels agree bit for bit.

// t / 255 rounded half away from zero (the byte form rounds 0..65025 so).
inline int PsDiv255(int t) {
  int a = t < 0 ? -t : t;
  a += 128;
  a = (a + (a >> 8)) >> 8;
  return t < 0 ? -a : a;
}
inline int PsMul(int x, int y) { return PsDiv255(x * y); }
// x y + (1 - x) z
inline int PsLrp(int x, int y, int z) { return PsDiv255(y * x + z * (255 - x)); }
inline int PsDot3(int x0, int x1, int x2, int y0, int y1, int y2) { return PsDiv255(x0 * y0 + x1 * y1 + x2 * y2); }
// cnd: x > 0.5
inline int PsCnd(int x, int y, int z) { return x > 127 ? y : z; }
inline int PsScale(int v, int scale) {
  switch (scale) {
    case 1: return v * 2;
    case 2: return v * 4;
    case 3: return v / 2;
    default: return v;
  }
}
inline int PsClamp(int v, bool saturate) {
  int low = saturate ? 0 : -255;
  return v < low ? low : (v > 255 ? 255 : v);
}
inline int PsModify(int x, PsModifier m) {
  switch (m) {
    case PsModifier::Negate: return -x;
    case PsModifier::Bias: return x - 128;
    case PsModifier::BiasNegate: return 128 - x;
    case PsModifier::Signed: return 2 * x - 255;
    case PsModifier::SignedNegate: return 255 - 2 * x;
    case PsModifier::Complement: return 255 - x;
    default: return x;
  }
}
// A register value read as a texture coordinate (texreg2ar/gb).
inline int32_t PsLaneToCoord(int x) { return static_cast<int32_t>(static_cast<int64_t>(x) * kPsCoordOne / 255); }
// A coordinate as a register value (texcoord): clamped to 0..1.
inline int PsCoordToLane(int32_t c) {
  if (c <= 0) return 0;
  if (c >= kPsCoordOne) return 255;
  return static_cast<int>((static_cast<int64_t>(c) * 255 + kPsCoordOne / 2) >> 24);
}
// The dot product of coordinates (u, v, 0) with a register's r, g, b (texm3x2pad and its kin).
inline int32_t PsCoordDot(int32_t u, int32_t v, int r, int g) {
  int64_t d = (static_cast<int64_t>(u) * r + static_cast<int64_t>(v) * g) / 255;
  return static_cast<int32_t>(d < -kPsCoordLimit ? -kPsCoordLimit : (d > kPsCoordLimit ? kPsCoordLimit : d));
}

// texbem: the coordinates (u, v) moved by the bump matrix times (du, dv), the register's red
// and green.
void PsBumpCoords(const PsBumpEnv& env, int32_t u, int32_t v, int du, int dv, int32_t& outU, int32_t& outV);
// texbeml: the luminance factor of the register's blue, 0..255.
int PsBumpLuminance(const PsBumpEnv& env, int b);
// texm3x3spec/vspec: the normal n reflected about the eye e, and its (u, v).
void PsReflect(const int32_t n[3], const double e[3], int32_t& outU, int32_t& outV);

}  // namespace platform::d3d8
