// COM use counted per thread: only a thread's first ComInitialize enters COM and only its last
// ComUninitialize leaves it.
#pragma once

bool ComInitialize();
void ComUninitialize();
