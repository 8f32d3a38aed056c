// The per-thread context registry: maps a thread (key 0, the calling thread) or a window (any
// other key, a window handle) to its application, game host, GDI back buffer, sound device and
// graphics handle, so objects on the application thread find each other without pointers.
#pragma once

#include <vector>

#include "engine/foundation/CriticalSection.h"
#include "platform/window/Window.h"

class CAppBase;
class CGameHost;
class CGDIBackBuffer;
class CSoundDevice;
class CGraphicsHandle;
class IWindowMessageListener;
class CDirect3D8;
class CD3DDevice;
class CD3DDeviceCaps;

class CAppManager {
 public:
  typedef ULONG_PTR Key;

  static void SetApp(CAppBase* app, Key key);
  static void SetGameHost(CGameHost* host, Key key);
  static void SetBackBuffer(CGDIBackBuffer* buffer, Key key);
  static void SetSoundDevice(CSoundDevice* device, Key key);
  static void SetGraphics(CGraphicsHandle* graphics, Key key);

  static void UnsetApp(CAppBase* app);
  static void UnsetGameHost(CGameHost* host);
  static void UnsetBackBuffer(CGDIBackBuffer* buffer);
  static void UnsetSoundDevice(CSoundDevice* device);
  static void UnsetGraphics(CGraphicsHandle* graphics);

  static CAppBase* GetApp(Key key);
  static CGameHost* GetGameHost(Key key);
  static CGDIBackBuffer* GetBackBuffer(Key key);
  static CSoundDevice* GetSoundDevice(Key key);
  static CGraphicsHandle* GetGraphics(Key key);

  // The window of the calling thread's application, or null.
  static HWND GetHWnd();
  static HWND GetHWndOfThread(DWORD threadId);

  // The Direct3D object, device and capabilities of a window (null: the calling thread's). The
  // Direct3D layer sits above this one: it registers its look-ups when it makes its first
  // Direct3D object, and until then there is none to find.
  static CDirect3D8* GetDirect3D(HWND window);
  static CD3DDevice* GetD3DDevice(HWND window);
  static CD3DDeviceCaps* GetD3DDeviceCaps(HWND window);
  struct Direct3DLookups {
    CDirect3D8* (*direct3D)(HWND window);
    CD3DDevice* (*device)(CDirect3D8* direct3D);
    CD3DDeviceCaps* (*caps)(CDirect3D8* direct3D);
  };
  // The table must outlive every look-up (a static one); null removes it.
  static void SetDirect3DLookups(const Direct3DLookups* lookups);

  static void AddWindowListener(IWindowMessageListener* listener, Key key);
  static void RemoveWindowListener(IWindowMessageListener* listener, Key key);

  // Records held (tests).
  static size_t GetRecordCount();
  static bool HasRecordForThread(DWORD threadId);

  struct Record {
    DWORD threadId = 0;
    CAppBase* app = nullptr;
    CGameHost* host = nullptr;
    CGDIBackBuffer* backBuffer = nullptr;
    CSoundDevice* soundDevice = nullptr;
    CGraphicsHandle* graphics = nullptr;
    bool IsEmpty() const {
      return app == nullptr && host == nullptr && backBuffer == nullptr && soundDevice == nullptr && graphics == nullptr;
    }
  };

  CAppManager() = default;
  CAppManager(const CAppManager&) = delete;
  CAppManager& operator=(const CAppManager&) = delete;

 private:
  Record* _Find(Key key);
  Record& _FindOrAdd(Key key);
  template <class T>
  static void _Set(T* Record::*field, T* value, Key key);
  template <class T>
  static void _Unset(T* Record::*field, T* value);
  template <class T>
  static T* _Get(T* Record::*field, Key key);

  std::vector<Record> m_Records;
  CCriticalSection m_Lock;
};

CAppManager& GetAppManager();
