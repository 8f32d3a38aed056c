// Special folders, opening files and addresses, starting programs and the standard dialogs.
// Folders come from the XDG settings; documents and addresses open through xdg-open, and
// programs start through posix_spawn with an argument vector, never through a shell. The
// dialogs answer "cancelled" unless a test has set an answer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/Types.h"

// Shell folder ids (CSIDL values).
#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYMUSIC 0x000d
#define CSIDL_MYVIDEO 0x000e
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_FONTS 0x0014
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_PROFILE 0x0028

// The folder in Windows form ("Z:\home\me\Documents"); FALSE for an id without a folder here.
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int folder, BOOL create);
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);

#define SE_ERR_FNF 2
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

// Opens a document, folder or address with the user's program for it (xdg-open). Answers a
// value above 32 when the opener started. Parameters and the folder are not passed on.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
};

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

#define STILL_ACTIVE 259u

// The command line is split by the Windows rules (quotes, backslashes before quotes); its
// first word (or applicationName) names the program, a path in Windows form or a name looked
// up on the search path. The process handle is waitable (WaitForSingleObject).
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, STARTUPINFOA* startupInfo,
                    PROCESS_INFORMATION* processInformation);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

// Common dialogs.
#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPVOID lpfnHook;
  LPCSTR lpTemplateName;
};

BOOL GetOpenFileNameA(OPENFILENAMEA* dialog);
BOOL GetSaveFileNameA(OPENFILENAMEA* dialog);

#define BFFM_INITIALIZED 1u
#define BFFM_SETSELECTIONA 0x0466u

struct ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef int (*BFFCALLBACK)(HWND window, UINT message, LPARAM lParam, LPARAM data);

struct BROWSEINFOA {
  HWND hwndOwner;
  LPITEMIDLIST pidlRoot;
  LPSTR pszDisplayName;
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
};

// Null when cancelled. The chosen folder is read with SHGetPathFromIDListA and the list
// freed with CoTaskMemFree.
LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* browse);
BOOL SHGetPathFromIDListA(LPITEMIDLIST list, LPSTR path);
void CoTaskMemFree(LPVOID memory);

namespace platform::testing {
// Dialogs answer this path (Windows form) instead of "cancelled"; "" restores cancelling.
void SetDialogAnswer(const std::string& path);
// ShellExecuteA hands its argument vector here instead of starting it; null restores starting.
void SetShellOpenRecorder(std::function<void(const std::vector<std::string>&)> recorder);
}  // namespace platform::testing
