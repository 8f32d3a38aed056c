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

  // The request given at construction, also when no device could be made: every choice
  // between a Direct3D and a software implementation keys on it, so one thread never mixes
  // the two.
  bool IsDirect3D() const { return m_UseDirect3D; }
  CScreenRenderer* GetRenderer() const;

 private:
  bool m_UseDirect3D;
  std::unique_ptr<CScreenRendererHolder> m_Renderer;
};
