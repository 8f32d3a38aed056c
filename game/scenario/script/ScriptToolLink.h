// The game's side of the block it shares with the external script tool: the game flags that it
// runs, and in tool mode reports the script it opens and each command it runs, and takes the
// script to play from the block or the command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/foundation/SharedMemory.h"

// The block's layout, as the tool reads it.
namespace scripttool {
constexpr char kMappingName[] = "ScriptToolInterfaceShareMapping";
constexpr DWORD kBlockSize = 544;
constexpr size_t kGamePresent = 1;
constexpr size_t kScriptPath = 4;
constexpr size_t kScriptPathSize = 260;  // 259 bytes and the terminating zero
constexpr size_t kCommandId = 264;
constexpr size_t kToolModeAck = 268;
constexpr size_t kGameEnded = 269;
constexpr size_t kEndFlag = 542;
// A tool that holds the block longer than this costs that one access, never the game's frame.
constexpr DWORD kMutexWaitMs = 200;
}  // namespace scripttool

// One presence byte of the block: 1 while the holder lives.
class CScriptToolShared {
 public:
  explicit CScriptToolShared(size_t byte);
  ~CScriptToolShared();
  CScriptToolShared(const CScriptToolShared&) = delete;
  CScriptToolShared& operator=(const CScriptToolShared&) = delete;

  // Null when the block is missing or another process holds it too long.
  uint8_t* Map() { return static_cast<uint8_t*>(m_Memory.Map()); }
  void Unmap() { m_Memory.Unmap(); }

 private:
  CSharedMemory m_Memory;
  size_t m_Byte;
};

class CScriptToolLink {
 public:
  CScriptToolLink();
  virtual ~CScriptToolLink();
  CScriptToolLink(const CScriptToolLink&) = delete;
  CScriptToolLink& operator=(const CScriptToolLink&) = delete;

  // Tool mode when argument 1 is exactly "SCRIPT_TOOL_EXECUTE" and the block can be mapped.
  void CheckCommandLine();
  bool IsToolMode() const { return m_ToolMode; }
  // Tool mode only; a path too long for the field is cut to 259 bytes.
  void SetScriptPath(const std::string& path);
  void SetCommandId(uint32_t id);
  // Tool mode only: the path the tool left, read up to its zero or the field's end.
  std::string GetToolScriptPath();
  bool HasScriptArguments() const;
  // The scripts named after "SCRIPT_TOOL_EXECUTE": consecutive non-empty arguments from 2 on.
  int CountScriptArguments() const;
  std::string GetScriptArgument(int i) const;

 private:
  CScriptToolShared m_Shared;
  bool m_ToolMode = false;
};

// The link of this process, made on first use (by the program's entry, once the
// single-instance check has passed) and kept to the end of the process.
CScriptToolLink& GetScriptToolLink();
