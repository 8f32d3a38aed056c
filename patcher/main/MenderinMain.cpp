// The patch installer's entry. It has no window of its own and ignores its command line.
#include "patcher/Menderin.h"

int WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  CMenderin menderin;
  return menderin.Run();
}

int main() { return WinMain(nullptr, nullptr, nullptr, 0); }
