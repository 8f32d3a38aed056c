// The script interpreter: owns the commands of one script in file order, hands out ids, keeps
// the current position and runs commands through a translator factory until one of them waits
// or the script ends. What a command type does is the translators' business alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/scenario/script/AdvCommand.h"

// Results of IAdvTranslator::Execute.
enum AdvResult : int {
  kAdvDoneWait = 1,  // done: advance, then stop for this frame
  kAdvDoneGoOn = 2,  // done: advance and run the next command in the same call
  kAdvJumped = 4,    // the translator moved the position itself: go on from there
  // Anything else: not done; the same command runs again at the next call.
};

class IAdvTranslator {
 public:
  virtual int Execute(CAdvCommand* command) = 0;
  virtual ~IAdvTranslator() = default;
};

class IAdvTranslatorFactory {
 public:
  // The translator of a command type, or null.
  virtual IAdvTranslator* Create(int type) = 0;
  virtual void Release(IAdvTranslator* translator) = 0;
  virtual ~IAdvTranslatorFactory() = default;
};

class CAdvCommandControl {
 public:
  // The signature every script file begins with, its NUL included.
  static constexpr char kSignature[] = "RAVOSDK_ADVSCRIPT2";
  static constexpr size_t kSignatureSize = sizeof kSignature;
  // One Execute runs at most this many commands: a cycle of commands that all go on, or a jump
  // to itself, ends the script instead of holding the game.
  static constexpr int kMaxCommandsPerExecute = 100000;

  CAdvCommandControl() = default;
  explicit CAdvCommandControl(IAdvTranslatorFactory* factory) : m_Factory(factory) {}
  virtual ~CAdvCommandControl();
  CAdvCommandControl(const CAdvCommandControl&) = delete;
  CAdvCommandControl& operator=(const CAdvCommandControl&) = delete;

  // Through the file object, so a script may come from an archive. A file that cannot be
  // opened or does not begin with the signature gives false quietly; a damaged one gives false
  // with one log line. Either way the list is left empty.
  bool LoadScript(const char* path);
  // The same over bytes already in memory; fileName becomes path on success.
  bool LoadScriptFromMemory(const uint8_t* data, size_t size, const char* path);
  // A new plain file in the same format; false only when it cannot be created.
  bool SaveScript(const char* path);
  // The file's bytes as SaveScript writes them.
  std::string SaveScriptToMemory() const;
  std::string GetFileName() const { return m_FileName; }

  // Runs from the current command; false when there is nothing to run (no factory, no
  // commands, no current command). lastId receives the id of the last command run.
  bool Execute(uint32_t* lastId);
  bool ExecuteAll();
  void SetFactory(IAdvTranslatorFactory* factory) { m_Factory = factory; }

  CAdvCommand* JumpToId(uint32_t id);
  CAdvCommand* GetCurrent() { return m_Current; }
  uint32_t GetCurrentId() {
    if (m_Current != nullptr && m_Current->id != CAdvCommand::kNoId) return m_Current->id;
    return m_Current != nullptr ? AssignId(m_Current) : 0;
  }
  CAdvCommand* MoveToNext();
  uint32_t GetNextIdOf(uint32_t id);
  uint32_t GetLinkOf(int i, uint32_t id);
  CAdvCommand* FindById(uint32_t id) {
    // The common case, a script's own dense ids, without a call.
    if (!m_IndexStale && id < m_DenseIndex.size() && m_DenseIndex[id] != nullptr) return m_DenseIndex[id];
    return _FindSlow(id);
  }
  uint32_t AssignId(CAdvCommand* command);
  uint32_t NewId();
  int GetCount() const { return static_cast<int>(m_Commands.size()); }
  CAdvCommand* GetCommandAt(int index);

  // The editor's operations.
  uint32_t AddCommand(const CAdvCommand& command);
  uint32_t AddStartCommand(const CAdvCommand& command);
  void Remove(CAdvCommand* command);
  void RemoveById(uint32_t id) { Remove(FindById(id)); }
  void RemoveCurrent() { Remove(m_Current); }
  void LinkTo(CAdvCommand* from, CAdvCommand* to);
  void LinkById(uint32_t id, uint32_t nextId);
  void UnlinkById(uint32_t id);
  void SetLinkTo(int i, CAdvCommand* from, CAdvCommand* to);
  void SetLinkById(int i, uint32_t id, uint32_t value);
  void ClearLinkById(int i, uint32_t id) { SetLinkById(i, id, 0); }
  void ClearNextOf(CAdvCommand* command);
  void ClearLinkOf(int i, CAdvCommand* command);
  void Clear();
  void Reset();

 private:
  bool _Parse(const uint8_t* data, size_t size);
  CAdvCommand* _FindSlow(uint32_t id);
  // Ids are looked up by an index from id to the first command holding it, rebuilt after any
  // change other than an append: a table for the dense ids a script has, a map for the rest.
  void _Reindex();
  void _IndexAdd(uint32_t id, CAdvCommand* command);
  void _Append(std::unique_ptr<CAdvCommand> command);

  IAdvTranslatorFactory* m_Factory = nullptr;
  std::vector<std::unique_ptr<CAdvCommand>> m_Commands;
  CAdvCommand* m_Current = nullptr;
  std::string m_FileName;
  std::vector<CAdvCommand*> m_DenseIndex;
  std::unordered_map<uint32_t, CAdvCommand*> m_Index;
  bool m_IndexStale = false;
  uint32_t m_MaxId = 0;
  // Counts changes that delete commands, so a run notices its command went away.
  uint64_t m_Generation = 0;
};
