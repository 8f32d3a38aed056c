// The per-user folder that holds the files shared between the user's processes (named-mutex
// lock files, shared memory). Another user can neither read them nor plant links in them.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// "$XDG_RUNTIME_DIR/velmora" when XDG_RUNTIME_DIR is a folder of ours closed to others, else
// "/tmp/velmora-<uid>", else (when someone else holds that name) "velmora-run" in the user's
// cache folder; created 0700 and checked to be our own real folder with no access for others.
// "" when no such folder can be had (callers then fail rather than share one).
std::string PrivateRuntimeFolder();

// Test seam: the shared folder in place of /tmp.
void SetSharedTempRoot(const std::string& root);

// An object name as one file-name component: letters, digits, '-' and '_' stay, every other byte
// becomes "%XX", so no '/' or ".." of a name reaches the path; long names are cut and a hash of
// the whole name appended, so distinct names stay distinct.
std::string EscapeObjectName(std::string_view name);

// Opens (creating 0600) a regular file of ours inside the private folder without following a link;
// -1 when that fails or the file is not a plain file owned by us. The descriptor is close-on-exec.
int OpenPrivateFile(const std::string& path);

}  // namespace platform
