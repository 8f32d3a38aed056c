// The COM object shape: interface identifiers and the reference-counted base interface that
// the Direct3D, DirectSound and DirectShow stand-ins derive from.
#pragma once

#include <atomic>

#include "platform/kernel/Types.h"

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
typedef GUID IID;
typedef const IID& REFIID;
typedef const GUID& REFGUID;

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

namespace platform {

// The reference count the stand-ins share: one reference at creation; when the last one goes,
// FinalRelease runs once. None of them answers other interfaces.
template <class Interface>
class ComObject : public Interface {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    if (object != nullptr) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    ULONG left = --m_refs;
    if (left == 0) FinalRelease();
    return left;
  }

 protected:
  virtual ~ComObject() = default;
  // The last reference is gone. An object that must tell someone first does so here, then
  // destroys itself (the default); nothing may touch it afterwards.
  virtual void FinalRelease() { delete this; }

 private:
  std::atomic<ULONG> m_refs{1};
};

}  // namespace platform
