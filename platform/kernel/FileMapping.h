// Named file mappings on the paging file, shared with the user's other processes through POSIX
// shared memory (mode 0600, names escaped, one namespace per user). As on Windows a block lives
// while some process has it open: the first opener after that gets a new block of zeros.
#pragma once

#include "platform/kernel/Types.h"

#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define SEC_COMMIT 0x08000000u

#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu

// Only the paging file (INVALID_HANDLE_VALUE) backs mappings here. An existing name opens that
// block and sets ERROR_ALREADY_EXISTS. Null on failure.
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name);
HANDLE OpenFileMappingA(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name);
// bytes 0 maps from the offset to the end of the block.
LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
BOOL UnmapViewOfFile(LPCVOID baseAddress);
