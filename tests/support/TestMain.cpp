// The entry of every test program: the settings a test run needs are set here, so that a plain
// `ctest` in any build folder runs the suites as the test script does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Memory SDL keeps for threads it did not start belongs to the library, not to us; so do the
// buffers of the D-Bus connection SDL opens on a real X display, and what Xlib and the GL library
// keep of a connection a test lost, which SDL never closes.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libSDL2\nleak:libdbus-1\nleak:libX11\nleak:libGLX_mesa\n";
}

int main(int argc, char** argv) {
  // No display and no sound card: the dummy drivers, and the platform's headless mode.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("VELMORA_HEADLESS", "1", 0);
  // Programs the tests start inherit the same leak suppressions.
  setenv("LSAN_OPTIONS", "suppressions=" VELMORA_LSAN_SUPPRESSIONS, 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
