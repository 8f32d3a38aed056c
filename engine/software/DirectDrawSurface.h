// One off-screen DirectDraw surface made from a CDirectDraw: creation in an RGB format with a
// check of the format obtained, CPU lock, device context, source colour key, blits and loss; and
// the registry that ties every surface to the CDirectDraw it came from, so that object can release
// them all before it goes.
#pragma once

#include <cstdint>
#include <list>

#include "engine/foundation/CriticalSection.h"
#include "platform/ddraw/ddraw.h"
#include "platform/kernel/Types.h"

class CDirectDraw;

class IDirectDrawSurfaceObject {
 public:
  // Every operation but the accessors does nothing and answers false, 0 or null while the
  // surface is not created.
  virtual bool CreateOffscreen(int width, int height, int bpp, bool systemMemory) = 0;
  virtual void Release() = 0;
  virtual SIZE GetSize() = 0;
  virtual void GetSize(int* width, int* height) = 0;
  virtual int GetBpp() = 0;
  // key is a pixel value of the surface's own format.
  virtual bool SetColorKey(int key) = 0;
  virtual int GetColorKey() = 0;
  virtual HDC GetDC() = 0;
  virtual bool ReleaseDC() = 0;
  virtual bool Lock() = 0;
  virtual bool Unlock() = 0;
  // Valid only while locked; null and 0 otherwise.
  virtual uint8_t* GetBits() = 0;
  virtual int GetPitch() = 0;
  // Null rectangles are the whole surface.
  virtual bool Blt(IDirectDrawSurfaceObject* source, RECT* destinationRect, RECT* sourceRect,
                   bool useSourceKey) = 0;
  virtual bool BltFast(IDirectDrawSurfaceObject* source, int x, int y, RECT* sourceRect, bool useSourceKey) = 0;
  virtual bool IsCreated() = 0;
  virtual bool IsLost() = 0;
  virtual bool Restore() = 0;
  virtual bool IsSystemMemory() = 0;
  virtual IDirectDrawSurface7* GetInterface() = 0;
  virtual ~IDirectDrawSurfaceObject() = default;
};

class CDirectDrawSurface : public IDirectDrawSurfaceObject {
 public:
  // Registered with its owner from construction to destruction.
  explicit CDirectDrawSurface(CDirectDraw* owner);
  ~CDirectDrawSurface() override;
  CDirectDrawSurface(const CDirectDrawSurface&) = delete;
  CDirectDrawSurface& operator=(const CDirectDrawSurface&) = delete;

  // bpp 0 takes the display's format. A surface asked for in video memory that cannot have it
  // is made in system memory.
  bool CreateOffscreen(int width, int height, int bpp, bool systemMemory) override;
  void Release() override;
  SIZE GetSize() override { return SIZE{m_Width, m_Height}; }
  void GetSize(int* width, int* height) override;
  int GetBpp() override { return m_Bpp; }
  // False when the depth has no key or DirectDraw refuses it; the key is remembered either way.
  bool SetColorKey(int key) override;
  int GetColorKey() override { return m_ColorKey; }
  HDC GetDC() override;
  bool ReleaseDC() override;
  bool Lock() override;
  bool Unlock() override;
  uint8_t* GetBits() override;
  int GetPitch() override;
  bool Blt(IDirectDrawSurfaceObject* source, RECT* destinationRect, RECT* sourceRect, bool useSourceKey) override;
  bool BltFast(IDirectDrawSurfaceObject* source, int x, int y, RECT* sourceRect, bool useSourceKey) override;
  bool IsCreated() override { return m_Surface != nullptr; }
  bool IsLost() override;
  bool Restore() override;
  bool IsSystemMemory() override { return m_SystemMemory; }
  IDirectDrawSurface7* GetInterface() override { return m_Surface; }

  // The depth is the format obtained (15 for a 5-5-5 surface). False, with nothing held, when
  // DirectDraw refuses the surface or its format cannot be read back or used.
  bool Create(int width, int height, int bpp, bool systemMemory, DWORD flags, DWORD caps);
  CDirectDraw* GetOwner() { return m_Owner; }

 private:
  CDirectDraw* m_Owner;
  IDirectDrawSurface7* m_Surface = nullptr;
  bool m_SystemMemory = false;
  int m_Bpp = 0;
  int m_Width = 0;
  int m_Height = 0;
  int m_ColorKey = 0;
  DDSURFACEDESC2 m_LockDesc{};
  bool m_Locked = false;
  HDC m_DC = nullptr;
};

class CDirectDrawSurfaceRegistry {
 public:
  CDirectDrawSurfaceRegistry() = default;
  // Frees its records without touching the surfaces.
  virtual ~CDirectDrawSurfaceRegistry() = default;
  CDirectDrawSurfaceRegistry(const CDirectDrawSurfaceRegistry&) = delete;
  CDirectDrawSurfaceRegistry& operator=(const CDirectDrawSurfaceRegistry&) = delete;

  static void Add(CDirectDrawSurface* surface, CDirectDraw* owner);
  static void Remove(CDirectDrawSurface* surface);
  // Restore or release every surface of the owner; the records stay.
  static void RestoreAll(CDirectDraw* owner);
  static void ReleaseAll(CDirectDraw* owner);
  // Records held for the owner (tests).
  static size_t CountOf(CDirectDraw* owner);

 private:
  struct Entry {
    CDirectDrawSurface* surface;
    CDirectDraw* owner;
  };
  std::list<Entry> m_Entries;
  CCriticalSection m_Lock;
};

CDirectDrawSurfaceRegistry& GetDirectDrawSurfaceRegistry();
