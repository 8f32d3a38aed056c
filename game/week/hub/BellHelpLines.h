// The work hub's help lines: tables of up to 100 texts read once a run from a file (the hub's
// explanations, the shop's descriptions of its goods), and the hub's composition of line n from
// the simulation's numbers. In the file's text "\" is a line break and "*d" / "*c" stand for a
// number / a name filled in when the line is shown; everything else, '%' included, is shown as
// written.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "game/week/scene/HelpLineTable.h"

class CParamBlock;

// A value a placeholder takes: "*d" a number, "*c" a name.
using HelpValue = std::variant<int, std::string>;

// The line with its placeholders filled in order. A placeholder without a value, or whose value
// is of the other kind, becomes empty; extra values are ignored. The second byte of a
// double-byte character is never taken for part of a placeholder.
std::string FormatHelpLine(const std::string& line, std::span<const HelpValue> values);

// The friends by index, as the help lines name them.
const char* FriendName(int friendIndex);

// Help line n of the hub (0..41) composed from the table and the numbers.
std::string ComposeHubHelpLine(const CHelpLineTable& table, const CParamBlock& params, int n);

// The tables of the run, each read from its file on first use and kept until the program ends.
const CHelpLineTable& HubHelpLines();
const CHelpLineTable& ShopDescriptions();
