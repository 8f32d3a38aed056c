/*
 * Keeps two hook lists in one registry; adding wraps a callback in a holder, and running a list
 * invokes its entries and then drops them.
 */
#include "engine/foundation/CallbackRegistry.h"

#include "engine/foundation/Singleton.h"

CCallbackRegistry& GetCallbackRegistry() { return EngineSingleton<CCallbackRegistry>(); }

void CCallbackRegistry::AddStartupCallback(callback_base* callback) {
  // A new holder starts with one reference, which the list element adopts, so no AddRef is needed.
  m_Startup.emplace_back(new callback_holder(callback));
}

void CCallbackRegistry::AddShutdownCallback(callback_base* callback) {
  m_Shutdown.emplace_back(new callback_holder(callback));
}

void CCallbackRegistry::RunList(std::vector<callback_ref>* list) {
  // A callback may add to the list it runs from, so walk by index over a growing vector.
  for (size_t i = 0; i < list->size(); ++i) {
    // A counted copy, because a callback that adds to the list may move its elements.
    callback_ref element = (*list)[i];
    if (element) element->invoke();
  }
  list->clear();
}

void CCallbackRegistry::RunStartupCallbacks() { RunList(&m_Startup); }
void CCallbackRegistry::RunShutdownCallbacks() { RunList(&m_Shutdown); }

void AddStartupCallback(callback_base* callback) { GetCallbackRegistry().AddStartupCallback(callback); }
void AddShutdownCallback(callback_base* callback) { GetCallbackRegistry().AddShutdownCallback(callback); }
