// The start-up and shutdown hook lists. The start-up record runs the first while the process
// starts and the second as it ends; both are changed only while the process is single-threaded.
#pragma once

#include <vector>

#include "engine/foundation/Callback.h"

class CCallbackRegistry {
 public:
  // The list takes ownership of the callback (wrapped in a new holder).
  void AddStartupCallback(callback_base* callback);
  void AddShutdownCallback(callback_base* callback);
  // Invokes each callback in order of registration, then empties the list; a callback added
  // after its list has run is never invoked.
  void RunStartupCallbacks();
  void RunShutdownCallbacks();

 private:
  static void RunList(std::vector<callback_ref>* list);

  std::vector<callback_ref> m_Startup;
  std::vector<callback_ref> m_Shutdown;
};

CCallbackRegistry& GetCallbackRegistry();

void AddStartupCallback(callback_base* callback);
void AddShutdownCallback(callback_base* callback);
