// The shared libraries a library needs, read from the files themselves, in an order in which
// each can be opened alone after those it needs. Opening FFmpeg in one call holds the dynamic
// loader's locks while it maps and relocates a hundred and more libraries, and every thread
// started meanwhile (a sound stream's, on the frame thread) waits for them; opened one by one,
// the locks are held for one library at a time. Internal to platform/dshow.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace platform::dshow {

class LibraryClosure {
 public:
  // The sonames an ELF shared object names as needed (DT_NEEDED), in its own order; empty for
  // a file that cannot be read or is not a 64-bit little-endian shared object.
  static std::vector<std::string> Needed(const std::string& path);

  // Where the dynamic loader looks, as far as it matters here: LD_LIBRARY_PATH's folders, then
  // the folders of the objects the process has loaded (the system's library folders among them).
  static std::vector<std::string> Folders();

  // The sonames of the objects the process has loaded.
  static std::set<std::string> Loaded();

  // The paths of names and of everything they need, each after what it needs, leaving out what
  // `loaded` names (and so what it needs) and what no folder holds (the loader finds that itself
  // when the library needing it is opened).
  static std::vector<std::string> Order(const std::vector<std::string>& names, const std::vector<std::string>& folders,
                                        const std::set<std::string>& loaded);
};

}  // namespace platform::dshow
