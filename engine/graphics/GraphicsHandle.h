// The one object through which the application thread reaches its screen. It registers itself
// as the thread's graphics handle, so any engine object on that thread can find it through
// CAppManager::GetGraphics(0), and owns the renderer chosen when it was made.
#pragma once

#include <memory>

class CScreenRenderer;
class CScreenRendererHolder;

class CGraphicsHandle {
 public:
  explicit CGraphicsHandle(bool useDirect3D);
  virtual ~CGraphicsHandle();
  CGraphicsHandle(const CGraphicsHandle&) = delete;
  CGraphicsHandle& operator=(const CGraphicsHandle&) = delete;

  // The request given at construction, also when no device could be made.
  bool IsDirect3D() const { return m_UseDirect3D; }
  // Whether the renderer in use is Direct3D: asked for, and a device came of it. Every choice
  // between a Direct3D and a software implementation keys on it, so a thread that fell back
  // to the GDI screen draws its pictures there, and one thread never mixes the two.
  bool UsesDirect3D() const;
  CScreenRenderer* GetRenderer() const;

 private:
  bool m_UseDirect3D;
  std::unique_ptr<CScreenRendererHolder> m_Renderer;
};
