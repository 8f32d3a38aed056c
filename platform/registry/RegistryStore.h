// The registry's contents as one text file in the registry export format (REGEDIT4), so that
// people and tests can read and edit it. Names and REG_SZ texts are Shift-JIS inside and UTF-8
// in the file; data that would not survive that trip (odd bytes, NULs, control characters,
// texts without their terminator) is written as hex so every value keeps its exact bytes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/kernel/Types.h"

namespace platform {

struct RegistryValue {
  std::string name;  // Shift-JIS; empty for the key's default value
  DWORD type = 0;
  std::string data;  // the exact bytes
};

// Windows refuses keys nested deeper than this below their hive.
constexpr size_t kMaxRegistryKeyDepth = 512;

struct RegistryNode {
  std::string name;  // Shift-JIS, in the case it was created with
  std::map<std::string, RegistryNode> children;  // by folded name, the order Windows enumerates in

  RegistryNode() = default;
  RegistryNode(const RegistryNode&) = default;
  RegistryNode(RegistryNode&&) = default;
  RegistryNode& operator=(const RegistryNode&) = default;
  RegistryNode& operator=(RegistryNode&&) = default;
  // Takes the subtree apart level by level: a deep tree never runs the stack out.
  ~RegistryNode();

  const std::vector<RegistryValue>& Values() const { return values; }

  RegistryValue* FindValue(std::string_view valueName);
  const RegistryValue* FindValue(std::string_view valueName) const;
  RegistryNode* FindChild(std::string_view childName);
  const RegistryNode* FindChild(std::string_view childName) const;
  RegistryNode& AddChild(std::string_view childName);  // the existing child when there is one
  void SetValue(std::string_view valueName, DWORD type, std::string data);
  bool RemoveValue(std::string_view valueName);

 private:
  std::vector<RegistryValue> values;                  // in the order they were set
  std::unordered_map<std::string, size_t> valueIndex;  // by folded name
};

class RegistryStore {
 public:
  // hive: "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER" (any case); path: Shift-JIS key names.
  RegistryNode* Find(std::string_view hive, const std::vector<std::string>& path);
  const RegistryNode* Find(std::string_view hive, const std::vector<std::string>& path) const;
  // Creates every missing key on the way; created tells whether the last one was new.
  RegistryNode& Create(std::string_view hive, const std::vector<std::string>& path, bool* created);
  // Removes the key with everything below it, as a deletion section of an import does.
  void Delete(std::string_view hive, const std::vector<std::string>& path);

  // The file's text. Parse answers nothing for text that is not a store file at all; lines it
  // does not understand are skipped with a line on stderr and counted in skippedLines, as are
  // keys nested deeper than Windows allows. Deletion sections and values apply as on import.
  static std::optional<RegistryStore> Parse(std::string_view text, size_t* skippedLines = nullptr);
  std::string Serialize() const;

  // What a fresh system holds: the Program Files folder (per-user data folder) and the
  // desktop folder, both in drive-Z: form.
  static RegistryStore Seeded();

  bool operator==(const RegistryStore&) const;

 private:
  std::map<std::string, RegistryNode> m_Hives;  // by folded hive name
};

// Folds a Shift-JIS name for comparison: ASCII letters to upper case, double-byte
// characters untouched (their trail byte can look like a letter).
std::string FoldRegistryName(std::string_view name);

// Whether a key or value name can be kept in the file and read back the same: no control
// characters, valid Shift-JIS; a key name also has no blank at either end.
bool IsStorableRegistryName(std::string_view name, bool keyName);

// Splits a Shift-JIS key path at '\' (never at a trail byte); empty parts are dropped.
std::vector<std::string> SplitRegistryPath(std::string_view path);

// Where the store lives: $VELMORA_REGISTRY, else $XDG_CONFIG_HOME/velmora/registry.reg,
// else ~/.config/velmora/registry.reg. Empty when there is no home to put it in.
std::string RegistryStorePath();

enum class RegistryStoreState { kLoaded, kMissing, kBroken };

struct LoadedRegistryStore {
  std::shared_ptr<const RegistryStore> store;  // never null
  RegistryStoreState state = RegistryStoreState::kLoaded;
  size_t skippedLines = 0;
};

// Reads the store; the file is read again only when it changed. A missing file reads as the
// seeded store and is not created; a file that cannot be read, or is no store file, reads as
// empty.
LoadedRegistryStore LoadRegistryStore();

// Load, change, save under a lock shared by every process of the user, so concurrent writers
// never lose each other's values; without the lock nothing is written. The file is replaced by
// a finished temporary file, never rewritten in place, and temporaries of killed writers are
// removed. A broken store, or one with lines that were skipped, is never overwritten (nothing
// a person typed is lost): changes answer ERROR_BADDB.
// change answers an error code and sets changed when something must be saved.
LONG ModifyRegistryStore(const std::function<LONG(RegistryStore&, bool& changed)>& change);

}  // namespace platform
