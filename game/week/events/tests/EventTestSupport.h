// Shared by the event tests: tables written inline as the file's text.
#pragma once

#include <string>

#include "game/week/events/EventTable.h"

inline bool LoadTable(CEventTable& table, const std::string& csv) {
  return table.LoadMemory(csv.data(), static_cast<uint32_t>(csv.size()));
}
