// Small services the game side shares: the path builder every data-file name goes through, the
// character code of a voice file, a plain string test and the lock its singletons are built under.
#pragma once

#include <string>

#include "engine/foundation/CriticalSection.h"

// The path of a data file: the folder is put in front unless the name already begins with it,
// "." and the extension are added when the path has no '.', '/' becomes '\' and ASCII letters
// become small. An empty name stays empty.
std::string MakePath(const std::string& name, const std::string& folder, const std::string& extension);

// The number of the character a voice file belongs to (the two letters after "voice\"), which
// indexes the settings' voice switches; 15 for none.
int VoiceNameToCharacter(const std::string& path);
constexpr int kVoiceCharacterCount = 16;
constexpr int kNoVoiceCharacter = 15;

// Same length and same bytes, case-sensitive.
bool StringEquals(const std::string& s, const char* text);

// The process-wide lock held while a game singleton builds its own lock and then its object.
CCriticalSection& GetSingletonLock();
