// Makes the picture layers by kind number for the layer manager's container: 0 image,
// 1 strip animation, 2 colour fill, 3 noise, 4 time-of-day backdrop; nothing for any other.
#pragma once

#include "engine/scene/TaskNode.h"

class CTalkCgManager;

class CTalkCgFactory : public ITaskNodeHook {
 public:
  explicit CTalkCgFactory(CTalkCgManager* manager) : m_Manager(manager) {}

  CSceneObject* Create(int kind) override;
  void Destroy(CSceneObject* layer) override;

  CTalkCgManager* GetManager() const { return m_Manager; }

 private:
  CTalkCgManager* m_Manager;
};
