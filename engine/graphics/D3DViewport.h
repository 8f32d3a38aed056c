// The six values of a Direct3D viewport: position, size and depth range.
#pragma once

#include "platform/d3d8/d3d8.h"

// Holds a plain D3DVIEWPORT8 value. The setters change only this copy, without checking ranges; a
// device sees the values when the record is passed to it.
class CD3DViewport {
 public:
  CD3DViewport() = default;
  explicit CD3DViewport(const D3DVIEWPORT8& viewport) : m_Viewport(viewport) {}
  CD3DViewport& operator=(const D3DVIEWPORT8& viewport) {
    m_Viewport = viewport;
    return *this;
  }
  virtual ~CD3DViewport() = default;

  void SetPosition(DWORD x, DWORD y) {
    m_Viewport.X = x;
    m_Viewport.Y = y;
  }
  void SetSize(DWORD width, DWORD height) {
    m_Viewport.Width = width;
    m_Viewport.Height = height;
  }
  void SetDepthRange(float minZ, float maxZ) {
    m_Viewport.MinZ = minZ;
    m_Viewport.MaxZ = maxZ;
  }
  void Assign(const CD3DViewport& other) { m_Viewport = other.m_Viewport; }

  // Refers to the record inside this object, so later setter calls show through it.
  const D3DVIEWPORT8& Get() const { return m_Viewport; }
  DWORD GetX() const { return m_Viewport.X; }
  DWORD GetY() const { return m_Viewport.Y; }
  DWORD GetWidth() const { return m_Viewport.Width; }
  DWORD GetHeight() const { return m_Viewport.Height; }
  float GetMinZ() const { return m_Viewport.MinZ; }
  float GetMaxZ() const { return m_Viewport.MaxZ; }

 private:
  // Starts with the full depth range but no area, so a size must be set before use.
  D3DVIEWPORT8 m_Viewport{0, 0, 0, 0, 0.0f, 1.0f};
};
