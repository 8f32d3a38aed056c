// The screen of the application thread seen as one renderer: Direct3D when a device could be
// made for the window, else the GDI screen with the CPU blitters. The holder picks one once and
// keeps it; a lost Direct3D device is restored in place.
#pragma once

#include <memory>

#include "engine/graphics/D3DTexture.h"
#include "platform/kernel/Types.h"

// This header only needs pointers to these types, so the declarations spare its users the device,
// image and GDI headers.
class IImage;
class CD3DScreenRenderer;
class CSoftScreenRenderer;
class CDirect3D8;
class CD3DDevice;
class CGDIDirectScreen;

// The holder answers kRendererHolder for itself, not the kind it holds. To learn which back end is
// running, test AsDirect3D or AsSoftware for null.
enum ScreenRendererKind : int {
  kRendererHolder = 1,
  kRendererDirect3D = 2,
  kRendererSoftware = 3,
};

// What both back ends and the holder implement. The three image draws have a shared body that
// hands the work to the image; the other operations are pure, so a new back end must supply them.
class CScreenRenderer {
 public:
  virtual bool Clear(D3DCOLOR color) = 0;
  virtual bool SetTextureFilter(DWORD minification, DWORD magnification) = 0;
  virtual bool BeginScene() = 0;
  virtual bool EndScene() = 0;
  virtual bool Present() = 0;
  virtual bool IsDeviceLost() = 0;
  virtual bool RestoreDevice() = 0;
  virtual bool IsUsable() = 0;
  virtual bool DrawImageStretchF(IImage* image, const FRECT& destination, const FRECT& source, D3DCOLOR color);
  virtual bool DrawImageStretch(IImage* image, const RECT& destination, const RECT& source, D3DCOLOR color);
  virtual bool DrawImage(IImage* image, int x, int y, D3DCOLOR color);
  virtual int GetKind() = 0;
  // A cast that needs no RTTI: a back end returns itself from its own method and null from the
  // other, so callers must test the result.
  virtual CD3DScreenRenderer* AsDirect3D() = 0;
  virtual CSoftScreenRenderer* AsSoftware() = 0;
  // Virtual because the holder deletes its renderer through a pointer to this base.
  virtual ~CScreenRenderer() = default;
};

class CD3DScreenRenderer : public CScreenRenderer {
 public:
  // Makes the window's Direct3D object and device (with their fall-backs); unusable when that
  // fails.
  CD3DScreenRenderer();
  ~CD3DScreenRenderer() override;
  // The destructor calls Finalize for the window, so a copy would call it a second time for one
  // Initialize.
  CD3DScreenRenderer(const CD3DScreenRenderer&) = delete;
  CD3DScreenRenderer& operator=(const CD3DScreenRenderer&) = delete;

  bool Clear(D3DCOLOR color) override;
  bool SetTextureFilter(DWORD minification, DWORD magnification) override;
  bool BeginScene() override;
  bool EndScene() override;
  bool Present() override;
  bool IsDeviceLost() override;
  bool RestoreDevice() override;
  // Asked of GetDevice at each call; the holder relies on it to decide whether to keep this
  // object.
  bool IsUsable() override { return GetDevice() != nullptr; }
  int GetKind() override { return kRendererDirect3D; }
  CD3DScreenRenderer* AsDirect3D() override { return this; }
  CSoftScreenRenderer* AsSoftware() override { return nullptr; }

  CDirect3D8* GetDirect3D() const { return m_Direct3D; }
  CD3DDevice* GetDevice() const;

 private:
  HWND m_hWnd = nullptr;
  // Comes from the manager and is not deleted here; the destructor goes through Finalize instead.
  // Stays null when there is no window or Initialize fails.
  CDirect3D8* m_Direct3D = nullptr;
};

// The CPU back end. Filter, scene and restore calls have nothing to do and report success, so a
// frame loop written for Direct3D runs on it unchanged.
class CSoftScreenRenderer : public CScreenRenderer {
 public:
  CSoftScreenRenderer();
  ~CSoftScreenRenderer() override;
  CSoftScreenRenderer(const CSoftScreenRenderer&) = delete;
  CSoftScreenRenderer& operator=(const CSoftScreenRenderer&) = delete;

  bool Clear(D3DCOLOR color) override;
  bool SetTextureFilter(DWORD, DWORD) override { return true; }
  bool BeginScene() override { return true; }
  bool EndScene() override { return true; }
  bool Present() override;
  // With no device to lose, a caller that restores only after a loss does not reach RestoreDevice
  // here.
  bool IsDeviceLost() override { return false; }
  bool RestoreDevice() override { return true; }
  bool IsUsable() override { return true; }
  int GetKind() override { return kRendererSoftware; }
  CD3DScreenRenderer* AsDirect3D() override { return nullptr; }
  CSoftScreenRenderer* AsSoftware() override { return this; }

  // The window's GDI screen, whose back buffer the software images draw into.
  CGDIDirectScreen* GetScreen() { return m_Screen.get(); }

 private:
  // Sole owner of the screen: the pointer GetScreen hands out is good only while this renderer
  // lives.
  std::unique_ptr<CGDIDirectScreen> m_Screen;
};

// Owns the renderer chosen at construction and answers for it; never empty.
class CScreenRendererHolder : public CScreenRenderer {
 public:
  explicit CScreenRendererHolder(bool useDirect3D);
  ~CScreenRendererHolder() override;

  bool Clear(D3DCOLOR color) override { return m_Renderer->Clear(color); }
  bool SetTextureFilter(DWORD minification, DWORD magnification) override {
    return m_Renderer->SetTextureFilter(minification, magnification);
  }
  bool BeginScene() override { return m_Renderer->BeginScene(); }
  bool EndScene() override { return m_Renderer->EndScene(); }
  bool Present() override { return m_Renderer->Present(); }
  bool IsDeviceLost() override { return m_Renderer->IsDeviceLost(); }
  bool RestoreDevice() override { return m_Renderer->RestoreDevice(); }
  bool IsUsable() override { return m_Renderer->IsUsable(); }
  // Forwarded although the base has a body, so that an override in the held renderer would be
  // reached.
  bool DrawImageStretchF(IImage* image, const FRECT& destination, const FRECT& source, D3DCOLOR color) override {
    return m_Renderer->DrawImageStretchF(image, destination, source, color);
  }
  bool DrawImageStretch(IImage* image, const RECT& destination, const RECT& source, D3DCOLOR color) override {
    return m_Renderer->DrawImageStretch(image, destination, source, color);
  }
  bool DrawImage(IImage* image, int x, int y, D3DCOLOR color) override {
    return m_Renderer->DrawImage(image, x, y, color);
  }
  int GetKind() override { return kRendererHolder; }
  // Looks through the holder: exactly one of this and AsSoftware gives a non-null pointer.
  CD3DScreenRenderer* AsDirect3D() override { return m_Renderer->AsDirect3D(); }
  CSoftScreenRenderer* AsSoftware() override { return m_Renderer->AsSoftware(); }

 private:
  // Set by each path of the constructor and not replaced afterwards, which is why the forwarding
  // methods use it without a null test.
  std::unique_ptr<CScreenRenderer> m_Renderer;
};
