// The symbolic name of a Direct3D result code, as every Direct3D failure line of the engine
// quotes it ("D3DERR_DEVICELOST", "E_OUTOFMEMORY", ...).
#pragma once

#include <string>

#include "platform/d3d8/d3d8.h"

std::string GetD3DErrorString(HRESULT result);

// One debug line: format with its single %s filled by the result's symbolic name.
void LogD3DFailure(const char* format, HRESULT result);
