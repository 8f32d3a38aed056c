// The render target and viewport in use, kept while drawing goes into a render-target texture
// and given back after. Without a kept target, Restore goes back to the device's own target and
// viewport, so a target that could not be read still ends on the back buffer.
#pragma once

#include "engine/graphics/D3DSurface.h"
#include "engine/graphics/D3DViewport.h"

class CD3DTexture;

class CRenderTargetSwitch {
 public:
  // Keeps the device's current target and viewport; false with nothing kept when there is no
  // device or no target.
  bool Save();
  // Makes the texture the target with a viewport over all of it.
  static bool RenderInto(CD3DTexture& texture);
  // The viewport part of RenderInto alone, for a caller that must know the target switched.
  static bool SetViewportOver(CD3DTexture& texture);
  // Sets the kept target and viewport back (the device's own when none was kept) and forgets them.
  bool Restore();
  bool IsSaved() const { return m_Target.IsCreated(); }
  void Forget() { m_Target.Release(); }

 private:
  CD3DSurface m_Target;
  CD3DViewport m_Viewport;
};
