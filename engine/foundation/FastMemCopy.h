// Forward copy of non-overlapping blocks; large blocks go through streaming stores where the
// processor has them.
#pragma once

#include <cstdint>

void FastMemCopy(void* destination, const void* source, uint32_t byteCount);
