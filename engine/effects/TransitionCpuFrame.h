// One frame of a transition whose pixel work runs on the CPU: the picture is copied to a
// surface of its own format, a second surface is asked for in A8R8G8B8 (a device may hand back
// A4R4G4B4, so a loop must follow ResultFormat, not what was asked), the caller's loop runs over
// both while they are locked, and Draw uploads the result to a temporary tiled image and draws
// it whole. Everything is local to the frame: a device reset between frames leaves nothing to
// restore.
#pragma once

#include <cstdint>

#include "engine/graphics/D3DSurface.h"
#include "platform/d3d8/d3d8.h"

class CD3DImage;

class CTransitionCpuFrame {
 public:
  // Makes, copies, optionally fills and locks both surfaces of width x height from (0, 0) of the
  // picture. clear, when given, is written over the whole result first, for loops that leave
  // pixels unwritten. False on any failure, with nothing left locked.
  bool Begin(CD3DImage* picture, int width, int height, const D3DCOLOR* clear = nullptr);

  uint8_t* ResultBits() const { return static_cast<uint8_t*>(m_Result.GetBits()); }
  int ResultPitch() const { return m_Result.GetPitch(); }
  D3DFORMAT ResultFormat() { return m_Result.GetFormat(); }
  const uint8_t* SourceBits() const { return static_cast<const uint8_t*>(m_Source.GetBits()); }
  int SourcePitch() const { return m_Source.GetPitch(); }
  D3DFORMAT SourceFormat() { return m_Source.GetFormat(); }

  // Unlocks both, lets the source go, and draws the result at (0, 0) in opaque white through a
  // tiled image of its format in the given pool (not restorable, not a render target).
  bool Draw(D3DPOOL pool);

 private:
  CD3DSurface m_Source, m_Result;
  int m_Width = 0, m_Height = 0;
};
