// Pixel shader source as anyone writes it, and token streams from anywhere: what the assembler
// accepts must decode, and a program that decodes must give the same pixels and kills run span
// by span as pixel by pixel. An input that starts with a zero byte is read as tokens.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8/PixelShader.h"
#include "platform/d3d8/PsSpanProgram.h"

namespace {

namespace d3d8 = platform::d3d8;

constexpr int kPixels = 17;

void Sample(void*, int stage, const int32_t* u, const int32_t* v, int n, uint32_t* out) {
  for (int i = 0; i < n; ++i)
    out[i] = (static_cast<uint32_t>(u[i]) >> 16) * 0x9E3779B1u ^ (static_cast<uint32_t>(v[i]) >> 12) ^
             static_cast<uint32_t>(stage);
}

void RunBoth(const d3d8::PsProgram& program, const uint8_t* data, size_t size) {
  // Inputs from the input's own bytes, so that each program meets varied registers.
  auto byte = [&](size_t k) { return size == 0 ? uint8_t(0x5A) : data[k % size]; };
  uint32_t diffuse[kPixels], samples[4][kPixels];
  int32_t coords[8][kPixels];
  for (int i = 0; i < kPixels; ++i) {
    diffuse[i] = byte(i) * 0x01010101u ^ 0x00FF7F00u;
    for (int t = 0; t < 4; ++t) samples[t][i] = byte(i * 4 + t) * 0x01000193u;
    for (int c = 0; c < 8; ++c) coords[c][i] = (static_cast<int32_t>(byte(i + c)) - 100) << 17;
  }
  int16_t constants[d3d8::kPsConstCount][4];
  for (int c = 0; c < d3d8::kPsConstCount; ++c)
    for (int k = 0; k < 4; ++k) constants[c][k] = static_cast<int16_t>(static_cast<int>(byte(c * 4 + k)) * 2 - 255);
  d3d8::PsSpanInputs in;
  in.diffuse = diffuse;
  for (int t = 0; t < 4; ++t) {
    in.samples[t] = samples[t];
    in.coordU[t] = coords[2 * t];
    in.coordV[t] = coords[2 * t + 1];
    in.bump[t] = {0.5f, -0.25f, 1.0f, -1.0f, 2.0f, -0.5f};
  }
  in.sample = &Sample;
  in.constants = constants;
  uint32_t reference[kPixels];
  uint8_t referenceKeep[kPixels];
  d3d8::RunPixelShaderReference(program, in, kPixels, reference, referenceKeep);
  static auto steps = std::make_unique<d3d8::PsSpanProgram>();
  steps->Compile(program, constants, false);
  const uint8_t* keep = nullptr;
  const uint32_t* got = steps->Run(in, kPixels, &keep);
  if (std::memcmp(got, reference, sizeof reference) != 0) abort();
  if ((keep != nullptr) != program.kills) abort();
  if (keep != nullptr && std::memcmp(keep, referenceKeep, kPixels) != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  d3d8::PsProgram program;
  if (size > 0 && data[0] == 0) {
    std::vector<DWORD> tokens((size - 1) / 4);
    if (!tokens.empty()) std::memcpy(tokens.data(), data + 1, tokens.size() * 4);
    if (d3d8::DecodePixelShader(tokens.data(), tokens.size(), 0xFFFF0101u, program)) RunBoth(program, data, size);
    return 0;
  }
  std::vector<DWORD> tokens;
  std::string error;
  if (!d3d8::AssemblePixelShader(reinterpret_cast<const char*>(data), size, tokens, error)) {
    if (error.empty() || !tokens.empty()) abort();
    return 0;
  }
  if (!d3d8::DecodePixelShader(tokens.data(), tokens.size(), 0xFFFF0101u, program)) abort();
  RunBoth(program, data, size);
  return 0;
}
