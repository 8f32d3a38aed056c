// Files are replaced whole: written to a temporary beside the target, forced to the disc and
// renamed over it, so a reader (or a crash) sees the old file or the new one, never half of one.
// The file layer, the registry store and whole-file copies all make their temporaries here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/Types.h"

namespace platform {

// Opens a new file "<folder>/<prefix>XXXXXX<suffix>" (six random letters or digits) where
// nothing exists, never through a planted link, mode 0600 and close-on-exec. Its descriptor and
// *path, or -1 with errno set.
int CreateTemporaryFile(const std::string& folder, std::string_view prefix, std::string* path,
                        std::string_view suffix = {});

// Removes the temporaries named as above that writers killed midway left in the folder. Only
// while none of them can be in use (under the caller's lock). False (errno set) when the folder
// cannot be read.
bool RemoveTemporaryFiles(const std::string& folder, std::string_view prefix, std::string_view suffix = {});
// The same for every "<name>.XXXXXX<suffix>" in the folder, whatever file it was to replace.
bool RemoveEveryTemporaryFile(const std::string& folder, std::string_view suffix);
// The path of one file named "<folder>/<prefix>XXXXXX"; false when there is none or the folder
// cannot be read.
bool FindTemporaryFile(const std::string& folder, std::string_view prefix, std::string* path);
// The paths of every such file; false when the folder cannot be read.
bool FindTemporaryFiles(const std::string& folder, std::string_view prefix, std::vector<std::string>* paths);

// Forces the temporary to the disc, closes it and renames it over target, then syncs the
// folder so that the rename survives a crash. The temporary goes when a step before the rename
// fails: false with errno set. Once renamed, the new file is in place and the answer is true; a
// folder that could not be synced is said on stderr. The descriptor is closed either way.
// RemoveEveryTemporaryFile for the Windows path of a folder (the file layer's temporaries); only
// while no writer of any of its files can be running. FALSE and the last error when the folder
// cannot be read.
BOOL RemoveTemporaryFilesIn(LPCSTR folder);

bool CommitTemporaryFile(int fd, const std::string& temporary, const std::string& target);

}  // namespace platform
