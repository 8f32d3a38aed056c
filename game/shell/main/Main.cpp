// The game program's entry.
#include "engine/foundation/DebugWindow.h"

int main() {
  EnableDebugLog();
  return 0;
}
