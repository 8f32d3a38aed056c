// File attributes and whole-file copies on Windows-shaped paths (drive Z: and relative paths,
// see HostPath.h). "Read-only" is the owner's write permission.
#pragma once

#include "platform/kernel/Types.h"

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
// Something that is neither a file nor a folder: a FIFO, a device, a socket.
#define FILE_ATTRIBUTE_DEVICE 0x00000040u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_READONLY when the owner may not write,
// FILE_ATTRIBUTE_NORMAL for a plain file; INVALID_FILE_ATTRIBUTES (and the last error) when
// nothing is there.
DWORD GetFileAttributesA(LPCSTR path);

// Only the read-only attribute has a meaning here: with it the write permissions are taken
// away, without it the owner's write permission is given back. A link is left as it is (and
// what it points to). FALSE when nothing is there or
// the permissions cannot be changed.
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);

// Copies a file whole. The copy is written beside the target and renamed over it, and the
// folder synced, so a failed copy (a folder that cannot be synced too) leaves an existing target
// as it was. Only a regular file is
// copied, and a pipe in its place never blocks. A target that stays read-only, or that exists
// when failIfExists is set, is refused. A replaced target keeps its permissions (an installed
// program stays executable); a new one takes the source's. A link in the target's place is
// replaced itself, never written through.
BOOL CopyFileA(LPCSTR existingPath, LPCSTR newPath, BOOL failIfExists);
