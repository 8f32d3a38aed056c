// Records an installed game in the current user's "App Paths" registry entry, as an
// installation does, so that the patch installer can find it.
#pragma once

#include <string>

#include "platform/kernel/Types.h"

// programPath: the installed program, an absolute host path. The entry's default value becomes
// the program and its "Path" value the program's folder, both in drive-Z: form.
// Answers ERROR_SUCCESS or the registry's error code.
LONG RecordInstallation(const std::string& programPath);
