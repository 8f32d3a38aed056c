// String and path routines on Shift-JIS byte strings: every walk steps over the second byte of
// a double-byte character, so a trail byte equal to '\', '/', ' ' or '\r' never acts.
#pragma once

#include <string>

#include "platform/kernel/Types.h"

std::string ToLowerSjis(const std::string& s);
std::string ToUpperSjis(const std::string& s);
std::string ToBackslashes(const std::string& s);
std::string ToSlashes(const std::string& s);
std::string CollapseBackslashes(const std::string& s);
std::string RemoveSpaces(const std::string& s);
std::string RemoveTabs(const std::string& s);
std::string RemoveCarriageReturns(const std::string& s);
std::string ToCrLf(const std::string& s);
std::string IntToString(int n);
std::string FloatToString(float x);
std::string FormatString(const char* format, ...);

std::string GetFullPath(const std::string& path);
std::string GetParentPath(const std::string& path);
void SplitPath(const std::string& path, std::string& folder, std::string& name);
void SplitFileName(const std::string& path, std::string& base, std::string& extension);
std::string MakeRelativePath(const std::string& path, const std::string& base);
std::string CombinePath(const std::string& base, const std::string& relative);
std::string GetDriveRoot(const std::string& path);

std::string GetCurrentFolder();

bool MakeDirectory(const std::string& path);
bool CreateParentDirectories(const std::string& path);
bool CreateDirectories(const std::string& path);

std::string GetModulePath();
std::string GetModuleFolder();
std::string GetTempFolder();
std::string GetWindowsFolder();
std::string GetSpecialFolderPath(int folderId);
std::string GetProgramFilesPath();
std::string GetDesktopPath();
bool IsAdministrator();

std::string BrowseForFolder(HWND owner, const std::string& initialFolder, const std::string& title);
std::string OpenFileDialog(HWND owner, const std::string& filter, const std::string& defaultExtension,
                           const std::string& initialFolder, const std::string& initialFileName,
                           const std::string& title);
std::string SaveFileDialog(HWND owner, const std::string& filter, const std::string& defaultExtension,
                           const std::string& initialFolder, const std::string& initialFileName,
                           const std::string& title);
// Starts the command as a new process (never through a shell); with wait, returns once it ended.
bool LaunchProgram(const std::string& command, bool wait, const std::string& workingFolder);
// Brings the first top-level window of the named program to the front. Processes cannot be
// enumerated here, so nothing is found and the answer is false.
bool ActivateProgramWindow(const std::string& programPath);
