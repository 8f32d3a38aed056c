// What the script suites share.
#pragma once

#include <cstdint>

#include "game/scenario/script/AdvCommand.h"

namespace scripttest {

// A command of the given type linked to the next one, nothing else set.
inline CAdvCommand Command(uint32_t id, int type, uint32_t nextId) {
  CAdvCommand c;
  c.id = id;
  c.type = type;
  c.nextId = nextId;
  return c;
}

}  // namespace scripttest
