// A fixed-point sine with 512 steps per turn: 65536 stands for 1.0.
#pragma once

#include <cstdint>

class CSinTable {
 public:
  CSinTable();
  virtual ~CSinTable() = default;
  int32_t At(int angle) const { return m_Table[angle & 0x1FF]; }

 private:
  int32_t m_Table[512];
};

int32_t FixedSin(int angle);
// FixedSin as a real number (the table holds 16.16 fixed point).
inline float FixedSinReal(int angle) { return static_cast<float>(FixedSin(angle)) * (1.0f / 65536.0f); }
float Sin512(int angle);
float Cos512(int angle);
