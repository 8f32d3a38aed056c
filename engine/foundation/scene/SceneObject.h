// The base of everything a frame updates and draws: scenes, widgets, layers, sprites. Objects
// live as children of task nodes, which call these in id order and ignore what they do.
#pragma once

class CSceneObject {
 public:
  // Once, when the object becomes a child of a task node.
  virtual void Start();
  // Once per frame while the object is a live, enabled child.
  virtual void Update();
  // Once per frame, after every update.
  virtual void Draw();
  // After the graphics device was reset, to rebuild what the reset lost.
  virtual void Restore();
  virtual ~CSceneObject();
};

// The second base of scenes and widgets, so that an owner can delete one through it.
class CDeletable {
 public:
  virtual ~CDeletable();
};
