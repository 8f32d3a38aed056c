/*
 * Exchanges flags, the script path and the command id with the script tool through fixed offsets
 * in a shared block. CheckCommandLine must succeed first: until it sets m_ToolMode, the path and
 * id methods do nothing. Access goes through Map and Unmap around one short read or write, and a
 * null view just skips it.
 */
#include "game/scenario/script/ScriptToolLink.h"

#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/Startup.h"
#include "game/shell/data/GameHelpers.h"

using namespace scripttool;

CScriptToolShared::CScriptToolShared(size_t byte) : m_Byte(byte) {
  // The wait is set before the block is first mapped, so the access in this constructor is bounded
  // too.
  m_Memory.SetWait(kMutexWaitMs);
  if (!m_Memory.Create(kMappingName, kBlockSize, 0)) return;
  if (uint8_t* view = Map()) view[m_Byte] = 1;
  Unmap();
}

CScriptToolShared::~CScriptToolShared() {
  if (uint8_t* view = Map()) view[m_Byte] = 0;
  Unmap();
  m_Memory.Close();
}

CScriptToolLink::CScriptToolLink() : m_Shared(kGamePresent) {}

CScriptToolLink::~CScriptToolLink() {
  if (!m_ToolMode) return;
  if (uint8_t* view = m_Shared.Map()) {
    // Written before m_Shared is destroyed, so the tool sees the end flags no later than the
    // presence byte going back to 0.
    view[kGameEnded] = 1;
    view[kEndFlag] = 1;
  }
  m_Shared.Unmap();
}

void CScriptToolLink::CheckCommandLine() {
  if (!StringEquals(CStartup::GetArgument(1), "SCRIPT_TOOL_EXECUTE")) return;
  if (uint8_t* view = m_Shared.Map()) {
    view[kToolModeAck] = 1;
    // Set only when the acknowledgement could be written, so the game never enters tool mode
    // without telling the tool.
    m_ToolMode = true;
  }
  m_Shared.Unmap();
}

void CScriptToolLink::SetScriptPath(const std::string& path) {
  if (!m_ToolMode) return;
  if (uint8_t* view = m_Shared.Map()) {
    // Measured up to the first zero and cut at 259, which leaves the last byte of the field for
    // the terminator.
    const size_t length = std::min(std::strlen(path.c_str()), kScriptPathSize - 1);
    std::memcpy(view + kScriptPath, path.data(), length);
    view[kScriptPath + length] = 0;
  }
  m_Shared.Unmap();
}

void CScriptToolLink::SetCommandId(uint32_t id) {
  if (!m_ToolMode) return;
  // Lowest byte first: id 0x0102 is stored as 02 01 00 00.
  if (uint8_t* view = m_Shared.Map())
    for (size_t i = 0; i < 4; ++i) view[kCommandId + i] = static_cast<uint8_t>(id >> (8 * i));
  m_Shared.Unmap();
}

std::string CScriptToolLink::GetToolScriptPath() {
  std::string path;
  if (!m_ToolMode) return path;
  if (const uint8_t* view = m_Shared.Map()) {
    // The tool may leave the field without its zero: never read past it.
    const char* text = reinterpret_cast<const char*>(view + kScriptPath);
    path.assign(text, strnlen(text, kScriptPathSize - 1));
  }
  m_Shared.Unmap();
  return path;
}

// Three arguments mean that index 2, the first script, exists.
bool CScriptToolLink::HasScriptArguments() const { return CStartup::GetArgumentCount() >= 3; }

// Counting stops at the first empty argument, so later ones are not reached.
int CScriptToolLink::CountScriptArguments() const {
  if (!HasScriptArguments()) return 0;
  int count = 0;
  while (!GetScriptArgument(count).empty()) ++count;
  return count;
}

std::string CScriptToolLink::GetScriptArgument(int i) const { return CStartup::GetArgument(i + 2); }

CScriptToolLink& GetScriptToolLink() {
  // The log is made first, so it outlives the link: the link's last access at exit may log.
  GetDebugLog();
  static CCriticalSection* s_section = [] {
    CCriticalLock guard(&GetSingletonLock());
    return new CCriticalSection;  // left to the process: the link is used up to its exit
  }();
  // Held while the link is constructed, so a second thread waits for a complete one.
  CCriticalLock own(s_section);
  static CScriptToolLink s_link;
  return s_link;
}
