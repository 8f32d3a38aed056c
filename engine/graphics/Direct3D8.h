// The engine's connection to Direct3D: one CDirect3D8 per window (the Direct3D object, the
// capabilities of the default adapter and the device object) and the process-wide manager
// that keeps them by window.
#pragma once

#include <vector>

#include "engine/foundation/CriticalSection.h"
#include "platform/d3d8/d3d8.h"

class CD3DDevice;
class CD3DDeviceCaps;

class CDirect3D8 {
 public:
  explicit CDirect3D8(HWND window);
  virtual ~CDirect3D8();
  CDirect3D8(const CDirect3D8&) = delete;
  CDirect3D8& operator=(const CDirect3D8&) = delete;

  void Release();
  bool Recreate();
  void CreateCaps();
  void DeleteCaps();
  void CreateDeviceObject();
  void DeleteDeviceObject();

  HWND GetHWnd() const { return m_hWnd; }
  IDirect3D8* GetDirect3D() const { return m_Direct3D; }
  CD3DDevice* GetDevice() const { return m_Device; }
  CD3DDeviceCaps* GetCaps() const { return m_Caps; }

  // On the calling thread's window as the focus window; null on failure.
  IDirect3DDevice8* CreateDevice(D3DPRESENT_PARAMETERS& params, UINT adapter, D3DDEVTYPE type, DWORD behavior);
  // The record is zeroed first, so a failure leaves every field 0.
  bool GetAdapterDisplayMode(D3DDISPLAYMODE& mode, UINT adapter);

 private:
  void _Create();

  HWND m_hWnd;
  IDirect3D8* m_Direct3D = nullptr;
  CD3DDevice* m_Device = nullptr;
  CD3DDeviceCaps* m_Caps = nullptr;
};

class CDirect3D8Manager {
 public:
  CDirect3D8Manager() = default;
  virtual ~CDirect3D8Manager();
  CDirect3D8Manager(const CDirect3D8Manager&) = delete;
  CDirect3D8Manager& operator=(const CDirect3D8Manager&) = delete;

  // The whole Direct3D start-up of a window: the Direct3D object, the capabilities (which
  // write the system report) and the device with its fall-backs.
  static bool Initialize(HWND window);
  static CDirect3D8* Get(HWND window);
  static void Finalize(HWND window);

 private:
  bool _Initialize(HWND window);
  CDirect3D8* _Get(HWND window);
  void _Finalize(HWND window);

  std::vector<CDirect3D8*> m_List;
  CCriticalSection m_Lock;
};

CDirect3D8Manager& GetDirect3D8Manager();
