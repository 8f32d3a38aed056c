// The script commands, one handler family per file: talk lines, voices and windows; pictures
// and effects; sound, waits and flow. Each family hands its rows to the translator table.
#pragma once

#include <span>

#include "game/scenario/script/AdvTranslatorTable.h"

// Each family's rows of the command table, one per command type it carries.
std::span<const AdvTranslatorRow> TalkCommandRows();
std::span<const AdvTranslatorRow> PictureCommandRows();
std::span<const AdvTranslatorRow> SoundCommandRows();

// Each registers its family's rows once; false when a row was refused (its log line says which).
bool RegisterTalkCommands();
bool RegisterPictureCommands();
bool RegisterSoundCommands();

// Every family, once per process, before the first script runs.
bool RegisterAdvCommands();
