// Files, folders and the current folder, Win32-shaped. Paths are Shift-JIS Windows paths
// resolved by the host path rules (HostPath.h). Share modes are enforced between the handles
// of this process: a file open for writing without sharing cannot be opened again.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/FileAttributes.h"  // the FILE_ATTRIBUTE_* flags CreateFileA takes
#include "platform/kernel/Types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u

#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u

#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu

#define MOVEFILE_REPLACE_EXISTING 0x00000001u
#define MOVEFILE_WRITE_THROUGH 0x00000008u

#define SEM_FAILCRITICALERRORS 0x0001u
#define SEM_NOGPFAULTERRORBOX 0x0002u
#define SEM_NOOPENFILEERRORBOX 0x8000u

#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_DISK_FULL 112L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_FILENAME_EXCED_RANGE 206L

struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES security, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
// Reaching the end of the file is not a failure: fewer bytes (or none) are reported as read.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED overlapped);
// Without distanceHigh, a position past 32 bits is refused (ERROR_INVALID_PARAMETER), never cut.
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod);
DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
// The 64-bit forms: any size and position a file can have.
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD moveMethod);
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
BOOL DeleteFileA(LPCSTR fileName);
BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags);
BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryA(LPCSTR pathName);
DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR* filePart);
DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR pathName);
UINT SetErrorMode(UINT mode);
DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer);

namespace platform {
// The last error that stands for an errno value.
DWORD ErrorFromErrno(int error);
// Host path of an open file handle ("" for another handle); tests and diagnostics use it.
const char* GetFileHostPath(HANDLE file);
// The size of the memory file at the host path, or -1 when there is none.
int64_t MemoryFileSize(const std::string& hostPath);
// While memory files are served (testing::SetMemoryFiles), they are all there is: paths are
// not matched against the disc and nothing else is found, opened or written.
bool MemoryFilesServed();
// A file to replace path whole (TemporaryFile.h): "<path>.XXXXXX.tmp" beside it, made where
// nothing exists and open for reading and writing. Its Windows name in *name; else
// INVALID_HANDLE_VALUE and the last error.
HANDLE CreateTemporaryFileBeside(LPCSTR path, std::string* name);
// Removes what writers of path killed midway left beside it; only while no other writer of it
// can be running (under the caller's lock).
BOOL RemoveTemporaryFilesBeside(LPCSTR path);
}  // namespace platform

namespace platform::testing {
// Files that live only in memory under the given Windows paths (matched without regard to ASCII
// case), readable (never writable) by CreateFileA and found by FindFirstFileA without wildcards;
// replaces the earlier set. While a set is served the disc is out of sight: other files are
// missing and no write is made. A fuzzer serves its input so: a run makes no system call for
// its files and leaves nothing for the next. An empty set gives the disc back.
// Taken by value: a caller that moves its bytes in has them served without a copy.
void SetMemoryFiles(std::vector<std::pair<std::string, std::string>> files);
// CreateFileA refuses the files at these Windows paths with ERROR_ACCESS_DENIED, as the system
// refuses a file this user may not read (tests run as root, whom file modes do not stop); the
// files stay there to be found. Replaces the earlier set; an empty one lifts it.
void DenyFileAccess(const std::vector<std::string>& windowsPaths);
// Every WriteFile fails with ERROR_DISK_FULL while set.
void FailFileWrites(bool fail);
// Every FlushFileBuffers fails while set.
void FailFileFlushes(bool fail);
// ReadFile hands out at most this many bytes per call (0 = no limit), as a pipe or a network
// share may.
void LimitFileReadChunk(DWORD bytes);
}  // namespace platform::testing
