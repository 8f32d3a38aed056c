// Compiled scripts in the game's own format, written from the readable descriptions in
// SampleScripts.cpp: a builder that takes commands one by one (type, integer and text
// arguments, in the order the command reads them) and the sample set built with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

// One spoken line of a talk: who speaks, and what.
struct SpokenLine {
  const char* speaker;
  const char* text;
};

// One script. It begins with the start command (id 1); every Add appends a command with the
// next free id and makes it the previous command's successor, so a script reads top to bottom.
class ScriptBuilder {
 public:
  ScriptBuilder();

  // args and texts by position (0..31); those not given are 0 and empty. Answers the id.
  uint32_t Add(int type, std::vector<int32_t> args = {}, std::vector<std::string> texts = {});
  // Link slot 0..15 of a command (link 0 is the jump command's target).
  void SetLink(uint32_t id, int slot, uint32_t target);
  // The command after this one; 0 ends the script there.
  void SetNext(uint32_t id, uint32_t next);
  // The id of the command added last.
  uint32_t LastId() const;
  size_t Count() const { return m_Commands.size(); }

  // The file: signature, count and records, in the order added, or with every command after
  // the start command in reverse (targets then come later in the file than their sources).
  std::string Bytes() const;
  std::string BytesInReverseOrder() const;

 private:
  struct Command {
    uint32_t id;
    int32_t type;
    int32_t args[32];
    std::string texts[32];
    uint32_t nextId;
    uint32_t links[16];
  };
  std::string _Write(const std::vector<const Command*>& order) const;
  Command* _Find(uint32_t id);

  std::vector<Command> m_Commands;
};

// The path of a story event's script as the event table builds it:
// "scr\category_005\sc_005_003.txt" for category 5, number 3.
std::string StoryScriptPath(int category, int number);

// Puts a script at its path: inside scr.pak, as the game's data has it.
void AddScript(SampleDataWriter& writer, const std::string& path, const ScriptBuilder& script);

// The set's scripts.
extern const char kEveryCommandScript[];  // one command of every type the command table knows
extern const char kFlowScript[];          // only commands that stand in the flow (types 0 and 1)
extern const char kForwardLinkScript[];   // the same kind, records out of order, one loose file
// Every script the set holds, by path.
std::vector<std::string> SampleScriptPaths();

void AddScriptSamples(SampleDataWriter& writer);

}  // namespace sampledata
