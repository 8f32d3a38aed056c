// What the talk parts read of the running game: the settings' hint switch, the event table's
// script paths, the play-through's seen events and the already-read table. The talk scene
// answers for its game object; a part without a host takes the switch as on (its default) and
// no event as seen or read.
#pragma once

#include <string>

class ITalkHost {
 public:
  virtual bool IsHintSwitchOn() = 0;
  // Empty for an unknown event.
  virtual std::string GetEventScriptPath(int eventId) = 0;
  virtual bool IsEventSeen(int eventId) = 0;
  virtual bool HasReadEntry(const std::string& scriptPath) = 0;
  virtual ~ITalkHost() = default;
};
