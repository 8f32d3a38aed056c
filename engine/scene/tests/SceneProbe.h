// Scene objects that write what is done to them into one shared log, and the hook that makes
// them, so that a test reads the order of starts, updates, draws and destructions across a tree.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/effects/ScreenQuakeHolder.h"
#include "engine/effects/TransitionPlayer.h"
#include "engine/scene/TaskNode.h"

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

 protected:
  void Log(const std::string& line) { m_Log.push_back(line); }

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

// A transition player that accepts every transition (unless told not to) and logs its calls.
class CRecordingPlayer : public ITransitionPlayer {
 public:
  explicit CRecordingPlayer(EventLog& log) : m_Log(log) {}

  bool Create(int id) override {
    m_Log.push_back("create " + std::to_string(id));
    m_Active = accept;
    return accept;
  }
  void Release() override {
    m_Log.push_back("release");
    m_Active = false;
  }
  bool IsActive() override { return m_Active; }
  bool BeginCaptureOld() override { return Log("old{"); }
  bool EndCaptureOld() override { return Log("}old"); }
  bool BeginCaptureNew() override { return Log("new{"); }
  bool EndCaptureNew() override { return Log("}new"); }
  bool Draw(int progress) override { return Log("transition " + std::to_string(progress)); }

  bool accept = true;

 private:
  bool Log(const std::string& line) {
    m_Log.push_back(line);
    return m_Active;
  }

  EventLog& m_Log;
  bool m_Active = false;
};

// A quake that runs whenever asked and logs its calls around the drawing.
class CRecordingQuake : public IScreenQuake {
 public:
  explicit CRecordingQuake(EventLog& log) : m_Log(log) {}

  bool Start(int mode) override {
    m_Log.push_back("quake start " + std::to_string(mode));
    return m_Running = true;
  }
  void Stop(bool atCycleEnd) override {
    m_Log.push_back(atCycleEnd ? "quake stop at cycle end" : "quake stop");
    if (!atCycleEnd) m_Running = false;
  }
  bool IsRunning() const override { return m_Running; }
  void SetDisabled(bool flag) override { m_Disabled = flag; }
  bool IsDisabled() const override { return m_Disabled; }
  void Step() override { m_Log.push_back("quake step"); }
  bool BeginCapture() override { return Log("quake{"); }
  bool EndCapture() override { return Log("}quake"); }
  bool Draw() override { return Log("quake draw"); }

 private:
  bool Log(const std::string& line) {
    m_Log.push_back(line);
    return m_Running;
  }

  EventLog& m_Log;
  bool m_Running = false;
  bool m_Disabled = false;
};

// The log entries that start with the prefix, e.g. every "draw ".
inline EventLog Only(const EventLog& log, const std::string& prefix) {
  EventLog found;
  for (const std::string& line : log)
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
  return found;
}
