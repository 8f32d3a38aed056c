// Scene objects that write what is done to them into one shared log, and the hook that makes
// them, so that a test reads the order of starts, updates, draws and destructions across a tree.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/foundation/scene/TaskNode.h"

using EventLog = std::vector<std::string>;

class CProbe : public CSceneObject {
 public:
  CProbe(EventLog& log, std::string name) : m_Log(log), m_Name(std::move(name)) {}
  ~CProbe() override { m_Log.push_back("delete " + m_Name); }

  void Start() override { m_Log.push_back("start " + m_Name); }
  void Update() override {
    m_Log.push_back("update " + m_Name);
    if (onUpdate) onUpdate();
  }
  void Draw() override { m_Log.push_back("draw " + m_Name); }
  void Restore() override { m_Log.push_back("restore " + m_Name); }

  const std::string& GetName() const { return m_Name; }

  std::function<void()> onUpdate;

 private:
  EventLog& m_Log;
  std::string m_Name;
};

// Makes a probe named after its type for every type not refused; counts what it destroys.
class CProbeHook : public ITaskNodeHook {
 public:
  explicit CProbeHook(EventLog& log) : m_Log(log) {}

  CSceneObject* Create(int type) override {
    if (refused.count(type) != 0) return nullptr;
    ++made;
    return new CProbe(m_Log, std::to_string(type));
  }
  void Destroy(CSceneObject* object) override {
    ++destroyed;
    delete object;
  }

  std::set<int> refused;
  int made = 0;
  int destroyed = 0;

 private:
  EventLog& m_Log;
};

// The log entries that start with the prefix, e.g. every "draw ".
inline EventLog Only(const EventLog& log, const std::string& prefix) {
  EventLog found;
  for (const std::string& line : log)
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
  return found;
}
