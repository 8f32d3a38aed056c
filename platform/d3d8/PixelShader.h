// Version 1.0/1.1 pixel shaders: our assembler's token form, its decoding into a program, and
// the instructions the interpreter runs (tex, mov, add, sub, mul, mad, lrp, def), working on
// colours in the range 0 to 1 as bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/Types.h"

namespace platform::d3d8 {

enum class PsOp : uint8_t { Mov, Add, Sub, Mul, Mad, Lrp, Tex, Def };
enum class PsRegType : uint8_t { Temp, Texture, Input, Const };

// Write-mask bits, in ARGB word order.
constexpr uint8_t kMaskB = 1, kMaskG = 2, kMaskR = 4, kMaskA = 8, kMaskAll = 15;

struct PsSource {
  PsRegType type = PsRegType::Temp;
  uint8_t index = 0;
  bool complement = false;      // 1 - x
  bool alphaReplicate = false;  // x.a
};

struct PsInstruction {
  PsOp op = PsOp::Mov;
  uint8_t scale = 0;  // 0 none, 1 _x2, 2 _x4, 3 _d2 (results saturate to 0..1 in any case)
  PsRegType dstType = PsRegType::Temp;
  uint8_t dstIndex = 0;
  uint8_t mask = kMaskAll;
  uint8_t sourceCount = 0;
  PsSource src[3];
};

struct PsProgram {
  DWORD version = 0;
  std::vector<PsInstruction> code;
  uint32_t constants[8] = {};  // ARGB, set by def
  bool defined[8] = {};        // by def, over the device's constant of that register
  bool usesTexture[4] = {};
};

constexpr int kPsTempCount = 2;
constexpr int kPsTextureCount = 4;
constexpr int kPsInputCount = 2;
constexpr int kPsConstCount = 8;

// Source text to tokens. On failure answers false and a message naming the line.
bool AssemblePixelShader(const char* text, size_t length, std::vector<DWORD>& tokens, std::string& error);

// Tokens (ended by the end token) to a program; false for tokens that do not form a valid
// program of version 1.0 or 1.1. maxVersion is the device's PixelShaderVersion.
bool DecodePixelShader(const DWORD* tokens, DWORD maxVersion, PsProgram& program);

}  // namespace platform::d3d8
