// COM apartment entry, counted per thread, and object creation by class id. No COM server exists
// here; the calls keep the results callers rely on (S_OK the first time on a thread, S_FALSE
// after). The stand-ins that can be made by class id register a factory for it from the file that
// defines their class id, so a program that names the id links the class.
#pragma once

#include "platform/kernel/Types.h"
#include "platform/kernel/Unknown.h"

typedef GUID CLSID;
typedef const CLSID& REFCLSID;

#define CLSCTX_INPROC_SERVER 0x1u
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
// Makes an object of the class and answers the interface asked for. CO_E_NOTINITIALIZED on a
// thread without CoInitialize; REGDB_E_CLASSNOTREG for a class nobody registered or a context
// without CLSCTX_INPROC_SERVER; CLASS_E_NOAGGREGATION for an outer object.
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object);

namespace platform {

// Test seam: how often the two calls were made in this process, and a forced failure.
struct ComCallCounts {
  int initialize = 0;
  int uninitialize = 0;
};
ComCallCounts GetComCallCounts();
void SetCoInitializeResult(HRESULT forced);  // S_OK returns to normal behaviour

// A class's factory: makes the object and answers the interface, as CoCreateInstance does.
typedef HRESULT (*ComClassFactory)(REFIID iid, void** object);
// Registers (or replaces) the factory of a class id; safe during static initialisation.
void RegisterComClass(const CLSID& clsid, ComClassFactory factory);

}  // namespace platform
