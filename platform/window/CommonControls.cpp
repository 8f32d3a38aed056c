/*
 * The call has an empty body, so it changes no state.
 */
#include "platform/window/CommonControls.h"

void InitCommonControls() {}
