// The LZSS coding of the ".dat" archives: a 4096-byte ring that starts as 4078 zero bytes, groups
// of eight items behind a flag byte (bit set: a literal byte; clear: a two-byte reference of a
// 12-bit ring position and a length of 3 to 18).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CLZSSCodecBase {
 public:
  static constexpr int kRingSize = 4096;
  static constexpr int kMaxMatch = 18;
  static constexpr int kThreshold = 2;  // matches this long or shorter go out as literals
  static constexpr int kStartPosition = kRingSize - kMaxMatch;

  CLZSSCodecBase() = default;
  virtual ~CLZSSCodecBase() = default;
  CLZSSCodecBase(const CLZSSCodecBase&) = delete;
  CLZSSCodecBase& operator=(const CLZSSCodecBase&) = delete;

  const uint8_t* GetOutput() const { return m_Output.get(); }
  size_t GetOutputLength() const { return m_OutputLength; }
  void FreeOutput();

 protected:
  // An output buffer of n + 1 bytes, the last one a NUL, replacing any earlier one.
  bool _AllocateOutput(size_t n);
  // The next input byte, counted; -1 at the end of the input.
  int _ReadInput();
  void _AppendOutput(uint8_t byte) { m_OutputList.push_back(byte); }
  void _SetInput(const uint8_t* input, size_t size);

  uint8_t m_Ring[kRingSize + kMaxMatch - 1] = {};
  const uint8_t* m_Input = nullptr;
  size_t m_InputSize = 0;
  size_t m_InputUsed = 0;
  std::unique_ptr<uint8_t[]> m_Output;
  size_t m_OutputLength = 0;
  std::vector<uint8_t> m_OutputList;
};

class CLZSSDecoder : public CLZSSCodecBase {
 public:
  // Decodes into the caller's buffer of exactly outputSize bytes: the count decoded, which is
  // outputSize, or -1 when the stream makes more or fewer bytes.
  long long Decode(const uint8_t* code, size_t codeSize, uint8_t* output, size_t outputSize);
  // Without a bound: the caller's buffer must hold whatever the stream makes.
  long long DecodeTo(const uint8_t* code, size_t codeSize, uint8_t* output);
  // Into an output buffer of the decoder's own (decoded length + 1 bytes).
  long long DecodeToBuffer(const uint8_t* code, size_t codeSize);

  // The most bytes a stream of codeSize bytes can make (every group eight longest references),
  // so a recorded size beyond it marks a damaged file before anything is allocated.
  static uint64_t MaxDecodedSize(uint64_t codeSize) { return (codeSize + 16) / 17 * 8 * kMaxMatch; }

 private:
  // Output goes to `output` while below `limit`, else the stream is refused; with no output
  // buffer the bytes are gathered in the output list.
  long long _Run(const uint8_t* code, size_t codeSize, uint8_t* output, size_t limit);
};

class CLZSSEncoder : public CLZSSCodecBase {
 public:
  // The length of the code stream in the encoder's own output buffer; 0 for 16 bytes or fewer.
  size_t Encode(const uint8_t* source, size_t sourceSize);

 private:
  static constexpr int kNone = kRingSize;

  void _InitTrees();
  void _InsertNode(int r);
  void _DeleteNode(int p);

  // Search trees over ring positions: the last 256 right children are the roots by first byte.
  int m_Left[kRingSize + 1] = {};
  int m_Right[kRingSize + 257] = {};
  int m_Parent[kRingSize + 1] = {};
  int m_MatchPosition = 0;
  int m_MatchLength = 0;
};
