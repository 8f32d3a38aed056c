// The heroine's letters as the letter screen shows them besides their scripts: cfg\letter.csv
// names, for each letter event's script path, the letter's picture and the voice files that
// read it aloud. The game reads it once, on the first letter, and keeps it for the run; the
// developer letter playback reads the same table.
//
//   scr\category_023\sc_023_001.txt,obj\letter\l000_001.bmp,lt_001a/lt_001b
//
// The third cell's names are separated by "/" (not the second byte of a double-byte
// character); each becomes voice\<name>.ogg.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CCsvReader;

struct LetterRecord {
  std::string key;
  std::string picture;
  std::vector<std::string> voices;
};

class CLetterTable {
 public:
  // Longest key kept: the longest path the file layer takes.
  static constexpr size_t kMaxKeyBytes = 260;

  CLetterTable() = default;
  virtual ~CLetterTable();
  CLetterTable(const CLetterTable&) = delete;
  CLetterTable& operator=(const CLetterTable&) = delete;

  // The run's table, loaded from cfg\letter.csv when first asked for; empty when the file is
  // missing.
  static CLetterTable& GetInstance();

  // Replaces the contents with the file's rows; false only when the file cannot be read (the
  // table is then empty). A bad row is skipped with one log line.
  bool Load(const char* path);
  bool LoadMemory(const void* data, uint32_t size);

  // The first record whose key has the same bytes (no case folding), or null.
  const LetterRecord* Find(const std::string& key) const;
  size_t GetCount() const { return m_Records.size(); }
  const std::vector<LetterRecord>& GetRecords() const { return m_Records; }

  // The voice paths of a third cell; false when a name is no plain file name below voice\.
  static bool SplitVoices(const std::string& cell, std::vector<std::string>* voices);

 private:
  void _Parse(CCsvReader& reader);

  std::vector<LetterRecord> m_Records;
};
