/*
 * Codes and decodes LZSS data as groups of one flag byte and up to eight tokens, each a literal
 * byte or a two-byte reference into a ring of recent bytes. The decoder replays tokens through its
 * ring; the encoder finds long matches with binary search trees over ring positions. Both start
 * writing at kStartPosition with zeros below it, and must agree on this or early references would
 * yield other bytes. The code carries no length, so Decode compares its count with the size the
 * caller expects.
 */
#include "engine/foundation/LZSSCodec.h"

#include <cstring>
#include <new>

void CLZSSCodecBase::FreeOutput() {
  m_Output.reset();
  m_OutputLength = 0;
}

bool CLZSSCodecBase::_AllocateOutput(size_t n) {
  FreeOutput();
  // The extra byte holds a terminating 0 that m_OutputLength does not count.
  m_Output.reset(new (std::nothrow) uint8_t[n + 1]);
  if (!m_Output) return false;
  m_Output[n] = 0;
  m_OutputLength = n;
  return true;
}

int CLZSSCodecBase::_ReadInput() {
  if (m_InputUsed >= m_InputSize) return -1;
  return m_Input[m_InputUsed++];
}

void CLZSSCodecBase::_SetInput(const uint8_t* input, size_t size) {
  m_Input = input;
  m_InputSize = input == nullptr ? 0 : size;
  m_InputUsed = 0;
}

// Returns the number of bytes made, or -1 once output would pass limit. Input that ends inside a
// token simply stops the loop, so the caller must judge whether the count is complete. A null
// output collects the bytes in m_OutputList.
long long CLZSSDecoder::_Run(const uint8_t* code, size_t codeSize, uint8_t* output, size_t limit) {
  m_OutputList.clear();
  m_OutputList.shrink_to_fit();
  if (codeSize == 0 || code == nullptr) return 0;
  _SetInput(code, codeSize);
  std::memset(m_Ring, 0, kStartPosition);
  int write = kStartPosition;
  unsigned flags = 0;  // the pending flag bits, with a marker bit above them
  size_t count = 0;
  auto put = [&](uint8_t byte) {
    if (count >= limit) return false;
    if (output != nullptr)
      output[count] = byte;
    else
      _AppendOutput(byte);
    ++count;
    m_Ring[write] = byte;
    write = (write + 1) & (kRingSize - 1);
    return true;
  };
  while (true) {
    // The 0xFF00 above the flag byte counts the shifts: bit 8 stays set for seven of them and is
    // clear after the eighth, when the next flag byte is due.
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      int c = _ReadInput();
      if (c < 0) break;
      flags = static_cast<unsigned>(c) | 0xFF00;
    }
    if (flags & 1) {
      int c = _ReadInput();
      if (c < 0) break;
      if (!put(static_cast<uint8_t>(c))) return -1;
    } else {
      int b0 = _ReadInput();
      if (b0 < 0) break;
      int b1 = _ReadInput();
      if (b1 < 0) break;
      // Bytes 0x34 and 0x12 give position 0x134 and length 2 + kThreshold + 1.
      int position = b0 | ((b1 & 0xF0) << 4);
      int length = (b1 & 0x0F) + kThreshold + 1;
      // Copied one byte at a time because a reference may run into bytes it is just producing: one
      // that starts at the last byte written repeats that byte.
      for (int k = 0; k < length; ++k)
        if (!put(m_Ring[(position + k) & (kRingSize - 1)])) return -1;
    }
  }
  return static_cast<long long>(count);
}

long long CLZSSDecoder::Decode(const uint8_t* code, size_t codeSize, uint8_t* output, size_t outputSize) {
  long long count = _Run(code, codeSize, output, outputSize);
  if (count < 0 || static_cast<size_t>(count) != outputSize) return -1;
  return count;
}

// No limit applies, so output must have room for everything the code produces.
long long CLZSSDecoder::DecodeTo(const uint8_t* code, size_t codeSize, uint8_t* output) {
  return _Run(code, codeSize, output, SIZE_MAX);
}

long long CLZSSDecoder::DecodeToBuffer(const uint8_t* code, size_t codeSize) {
  long long count = _Run(code, codeSize, nullptr, SIZE_MAX);
  if (!_AllocateOutput(m_OutputList.size())) return -1;
  if (!m_OutputList.empty()) std::memcpy(m_Output.get(), m_OutputList.data(), m_OutputList.size());
  m_OutputList.clear();
  return count;
}

// The 256 slots above kRingSize are tree roots, one for each first byte, and use only their right
// link. A parent of kNone marks a position that is in no tree.
void CLZSSEncoder::_InitTrees() {
  for (int i = kRingSize + 1; i <= kRingSize + 256; ++i) m_Right[i] = kNone;
  for (int i = 0; i < kRingSize; ++i) m_Parent[i] = kNone;
}

// Walks the tree of the position's first byte, keeping the longest match (the first found of a
// length wins); a full-length match takes the old node's place.
void CLZSSEncoder::_InsertNode(int r) {
  // Starts positive so that the first step takes the root's right link, the only one _InitTrees
  // sets.
  int cmp = 1;
  const uint8_t* key = &m_Ring[r];
  int p = kRingSize + 1 + key[0];
  m_Right[r] = m_Left[r] = kNone;
  m_MatchLength = 0;
  while (true) {
    if (cmp >= 0) {
      if (m_Right[p] != kNone) {
        p = m_Right[p];
      } else {
        m_Right[p] = r;
        m_Parent[r] = p;
        return;
      }
    } else {
      if (m_Left[p] != kNone) {
        p = m_Left[p];
      } else {
        m_Left[p] = r;
        m_Parent[r] = p;
        return;
      }
    }
    // Starts at 1, since everything in this tree shares the first byte.
    int i = 1;
    for (; i < kMaxMatch; ++i)
      if ((cmp = key[i] - m_Ring[p + i]) != 0) break;
    if (i > m_MatchLength) {
      m_MatchPosition = p;
      if ((m_MatchLength = i) >= kMaxMatch) break;
    }
  }
  // Equal strings have no order in the tree, so only one can stay; the newer position remains in
  // the ring longer. A missing child is kNone, so m_Parent needs a slot at that index.
  m_Parent[r] = m_Parent[p];
  m_Left[r] = m_Left[p];
  m_Right[r] = m_Right[p];
  m_Parent[m_Left[p]] = r;
  m_Parent[m_Right[p]] = r;
  if (m_Right[m_Parent[p]] == p)
    m_Right[m_Parent[p]] = r;
  else
    m_Left[m_Parent[p]] = r;
  m_Parent[p] = kNone;
}

void CLZSSEncoder::_DeleteNode(int p) {
  if (m_Parent[p] == kNone) return;
  int q;
  if (m_Right[p] == kNone) {
    q = m_Left[p];
  } else if (m_Left[p] == kNone) {
    q = m_Right[p];
  } else {
    // With two children, the largest node of the left subtree takes the place of p, which keeps
    // the order. If the left child has no right child, it is that node and its own left link
    // stays.
    q = m_Left[p];
    if (m_Right[q] != kNone) {
      do q = m_Right[q];
      while (m_Right[q] != kNone);
      m_Right[m_Parent[q]] = m_Left[q];
      m_Parent[m_Left[q]] = m_Parent[q];
      m_Left[q] = m_Left[p];
      m_Parent[m_Left[p]] = q;
    }
    m_Right[q] = m_Right[p];
    m_Parent[m_Right[p]] = q;
  }
  m_Parent[q] = m_Parent[p];
  if (m_Right[m_Parent[p]] == p)
    m_Right[m_Parent[p]] = q;
  else
    m_Left[m_Parent[p]] = q;
  m_Parent[p] = kNone;
}

size_t CLZSSEncoder::Encode(const uint8_t* source, size_t sourceSize) {
  FreeOutput();
  m_OutputList.clear();
  // Inputs of up to 16 bytes are not coded; the 0 returned is the same as for a failed allocation.
  if (source == nullptr || sourceSize <= 16) return 0;
  _SetInput(source, sourceSize);
  _InitTrees();
  std::memset(m_Ring, 0, sizeof m_Ring);

  // One flag byte plus eight tokens of at most two bytes.
  uint8_t group[17];
  group[0] = 0;
  int groupLength = 1;
  unsigned mask = 1;
  int s = 0;
  int r = kStartPosition;
  int len = 0;
  for (int c; len < kMaxMatch && (c = _ReadInput()) >= 0; ++len) m_Ring[r + len] = static_cast<uint8_t>(c);
  // Enters the zero-filled strings before the start so that the first bytes can match them.
  // Position r must come last, because each insertion overwrites the match found.
  for (int i = 1; i <= kMaxMatch; ++i) _InsertNode(r - i);
  _InsertNode(r);
  do {
    // Near the end, a match can reach past the len bytes still to be coded.
    if (m_MatchLength > len) m_MatchLength = len;
    if (m_MatchLength <= kThreshold) {
      // A literal consumes one byte, and the sliding loops below advance by this length.
      m_MatchLength = 1;
      group[0] |= static_cast<uint8_t>(mask);
      group[groupLength++] = m_Ring[r];
    } else {
      group[groupLength++] = static_cast<uint8_t>(m_MatchPosition);
      // Mirrors the decoder: position 0x134 with length kThreshold + 3 becomes 0x34, 0x12.
      group[groupLength++] =
          static_cast<uint8_t>(((m_MatchPosition >> 4) & 0xF0) | (m_MatchLength - (kThreshold + 1)));
    }
    if ((mask <<= 1) == 0x100) {
      for (int i = 0; i < groupLength; ++i) _AppendOutput(group[i]);
      group[0] = 0;
      groupLength = 1;
      mask = 1;
    }
    // Saved because _InsertNode resets m_MatchLength while the window slides.
    int lastMatchLength = m_MatchLength;
    int i = 0;
    for (int c; i < lastMatchLength && (c = _ReadInput()) >= 0; ++i) {
      // The old string must leave its tree before its byte is overwritten, as the trees are
      // ordered by the ring's contents.
      _DeleteNode(s);
      m_Ring[s] = static_cast<uint8_t>(c);
      // Repeats the first bytes behind the ring's end, so a comparison starting near the end can
      // read on without wrapping.
      if (s < kMaxMatch - 1) m_Ring[s + kRingSize] = static_cast<uint8_t>(c);
      s = (s + 1) & (kRingSize - 1);
      r = (r + 1) & (kRingSize - 1);
      _InsertNode(r);
    }
    // Once input runs out, the window still slides over the rest of the match while len shrinks;
    // at 0 nothing is left to insert.
    while (i++ < lastMatchLength) {
      _DeleteNode(s);
      s = (s + 1) & (kRingSize - 1);
      r = (r + 1) & (kRingSize - 1);
      if (--len) _InsertNode(r);
    }
  } while (len > 0);
  // A last group may hold fewer than eight tokens. Its unused flag bits are 0, and the decoder
  // stops when it finds no bytes for them.
  if (groupLength > 1)
    for (int i = 0; i < groupLength; ++i) _AppendOutput(group[i]);

  if (!_AllocateOutput(m_OutputList.size())) return 0;
  std::memcpy(m_Output.get(), m_OutputList.data(), m_OutputList.size());
  m_OutputList.clear();
  return m_OutputLength;
}
