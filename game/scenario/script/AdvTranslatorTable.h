// Binds command types to the code that carries them out: one shared translator per type in a
// process-wide table of 200 slots, filled from rows that each handler family registers from its
// own file, and the small factory through which a scene hands them to the interpreter.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "game/scenario/script/AdvCommandControl.h"
#include "game/scenario/script/AdvCommandId.h"

class IReadTextRecord;

// What translators act on. The talk scene is one; the script player of the viewer until then.
class IAdvScene {
 public:
  // The script whose commands run; commands are recorded as read under this name.
  virtual std::string GetScriptFileName() = 0;
  // The game object's read ranges, or null when there are none.
  virtual IReadTextRecord* GetReadTextRecord() = 0;
  virtual ~IAdvScene() = default;
};

// The base of every translator: the scene it acts on, set by the factory at every hand-out.
class CAdvTranslator : public IAdvTranslator {
 public:
  void SetScene(IAdvScene* scene) { m_Scene = scene; }
  IAdvScene* GetScene() const { return m_Scene; }
  // The scene as the family's own class (null for another kind of scene).
  template <class Scene>
  Scene* SceneAs() const {
    return dynamic_cast<Scene*>(m_Scene);
  }

 private:
  IAdvScene* m_Scene = nullptr;
};

// The first step of every translator: the command is reported to the script tool, named in the
// test trace ("script command 12 (background colour) of <script>"; a type no command has is
// "unknown") and recorded as read under the scene's script, before its own action.
void AdvTranslatorPrologue(const CAdvCommand* command, IAdvScene* scene);

// One row of a handler family's table: the command type and how its translator is made.
struct AdvTranslatorRow {
  int type;
  std::unique_ptr<CAdvTranslator> (*make)();
};

template <class Translator>
std::unique_ptr<CAdvTranslator> MakeAdvTranslator() {
  return std::make_unique<Translator>();
}

// A row of the game's own families, for the command it carries.
template <class Translator>
constexpr AdvTranslatorRow AdvRow(AdvCommandId id) {
  return AdvTranslatorRow{AdvCommandType(id), &MakeAdvTranslator<Translator>};
}

class CAdvTranslatorTable {
 public:
  static constexpr int kSlotCount = 200;

  // The one table, built on first use from every row registered so far.
  static CAdvTranslatorTable& Get();
  // A family's rows, registered once at program start before the first script runs (rows
  // registered later fill their slots at once). A type outside 0..199, or a slot another row
  // already fills, is refused with a log line; false when any row was refused.
  static bool AddRows(std::span<const AdvTranslatorRow> rows);

  // The slot's translator, or null for an empty slot or a type outside the table.
  CAdvTranslator* GetSlot(int type) const;

  CAdvTranslatorTable();
  ~CAdvTranslatorTable();
  CAdvTranslatorTable(const CAdvTranslatorTable&) = delete;
  CAdvTranslatorTable& operator=(const CAdvTranslatorTable&) = delete;

 private:
  bool _Fill(const AdvTranslatorRow& row);

  std::array<std::unique_ptr<CAdvTranslator>, kSlotCount> m_Slots;
};

// Hands the table's shared translators to the interpreter with the scene set. A type outside
// 0..199 gets the translator of type 0; an empty slot gives null.
class CAdvTranslatorFactory : public IAdvTranslatorFactory {
 public:
  explicit CAdvTranslatorFactory(IAdvScene* scene = nullptr) : m_Scene(scene) {}
  void SetScene(IAdvScene* scene) { m_Scene = scene; }

  IAdvTranslator* Create(int type) override;
  // Translators are shared and live until the process ends.
  void Release(IAdvTranslator*) override {}

 private:
  IAdvScene* m_Scene;
};
