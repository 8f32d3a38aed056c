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
float Sin512(int angle);
float Cos512(int angle);
