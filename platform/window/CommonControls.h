// Common controls: nothing to register here, the call exists for the start-up order.
#pragma once

void InitCommonControls();
