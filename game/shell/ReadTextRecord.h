// What the game object keeps of the commands already read: the table itself belongs to the
// scenario layer above, which registers how it is made; the game object loads it at start,
// stores it at exit and hands it to whoever asks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class IReadTextRecord {
 public:
  virtual bool Load(const char* path) = 0;
  virtual bool Save(const char* path) = 0;
  virtual bool IsRead(const std::string& path, uint32_t id) = 0;
  // The script has run to its end at least once.
  virtual bool IsScriptRead(const std::string& path) = 0;
  virtual bool HasEntry(const std::string& path) = 0;
  virtual void SetRead(const std::string& path, uint32_t id, bool read) = 0;
  virtual void MarkScriptRead(const std::string& path, bool read) = 0;
  virtual ~IReadTextRecord() = default;
};

using ReadTextRecordMaker = std::unique_ptr<IReadTextRecord> (*)();
