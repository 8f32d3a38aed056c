/*
 * Logs the refusal to bind a plain function and deletes a holder on its last release, so holders
 * must come from new.
 */
#include "engine/foundation/Callback.h"

#include "engine/foundation/DebugLog.h"

void callback_base::inner_bind(void*) {
  DebugPrintf("function_callback::inner_bind() グローバルな関数に対してbindは行えない");
}

void function_callback::inner_bind(void* object) { callback_base::inner_bind(object); }

void callback_holder::Release() {
  if (m_RefCount-- <= 1) delete this;
}
