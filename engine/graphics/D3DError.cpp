/*
 * Looks up the text of Direct3D result codes and logs it.
 */
#include "engine/graphics/D3DError.h"

#include "engine/foundation/DebugLog.h"
#include "platform/d3d8/d3dx8.h"

std::string GetD3DErrorString(HRESULT result) {
  char buffer[2048] = {};
  // The length 2047 leaves the buffer's last zero byte in place.
  D3DXGetErrorStringA(result, buffer, 2047);
  return buffer;
}

void LogD3DFailure(const char* format, HRESULT result) { DebugPrintf(format, GetD3DErrorString(result).c_str()); }
