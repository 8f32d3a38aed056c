#include "engine/foundation/SinTable.h"

#include <cmath>

namespace {
// Filled before the entry function runs, as every angle user expects it ready.
const CSinTable g_sinTable;
}  // namespace

CSinTable::CSinTable() {
  for (int i = 0; i < 512; ++i)
    m_Table[i] = static_cast<int32_t>(std::sin(i * 0.01227184630308513) * 65536.0);
}

int32_t FixedSin(int angle) { return g_sinTable.At(angle); }

float Sin512(int angle) { return static_cast<float>(FixedSin(angle)) / 65536.0f; }

float Cos512(int angle) { return static_cast<float>(FixedSin(angle + 128)) / 65536.0f; }
