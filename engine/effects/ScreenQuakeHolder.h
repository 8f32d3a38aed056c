// The screen quake every scene node owns: the node's drawing is captured and drawn again shifted
// by a few pixels that change each frame. The holder forwards to the implementation it chose
// when it was made; without Direct3D that is a null quake whose every operation does nothing.
#pragma once

#include <memory>

class IScreenQuake {
 public:
  // Starts shaking in the mode (0 to 8); false when the quake cannot run.
  virtual bool Start(int mode) = 0;
  // atCycleEnd lets the current cycle finish first.
  virtual void Stop(bool atCycleEnd) = 0;
  virtual bool IsRunning() const = 0;
  // A disabled quake keeps stepping but leaves the picture alone.
  virtual void SetDisabled(bool flag) = 0;
  virtual bool IsDisabled() const = 0;
  // Once per update.
  virtual void Step() = 0;
  // Around the node's drawing, then Draw puts the captured picture on the screen.
  virtual bool BeginCapture() = 0;
  virtual bool EndCapture() = 0;
  virtual bool Draw() = 0;
  virtual ~IScreenQuake() = default;
};

class CNullScreenQuake : public IScreenQuake {
 public:
  bool Start(int mode) override;
  void Stop(bool atCycleEnd) override;
  bool IsRunning() const override;
  void SetDisabled(bool flag) override;
  bool IsDisabled() const override;
  void Step() override;
  bool BeginCapture() override;
  bool EndCapture() override;
  bool Draw() override;
};

class CScreenQuakeHolder : public IScreenQuake {
 public:
  CScreenQuakeHolder();
  // Holds the given implementation instead of choosing one.
  explicit CScreenQuakeHolder(std::unique_ptr<IScreenQuake> implementation);
  CScreenQuakeHolder(const CScreenQuakeHolder&) = delete;
  CScreenQuakeHolder& operator=(const CScreenQuakeHolder&) = delete;

  // Replaces the implementation by the one the thread's graphics calls for.
  void Create();
  // Leaves the holder without an implementation; until the next Create it behaves as the null
  // quake.
  void Release();

  bool Start(int mode) override;
  void Stop(bool atCycleEnd) override;
  bool IsRunning() const override;
  void SetDisabled(bool flag) override;
  bool IsDisabled() const override;
  void Step() override;
  bool BeginCapture() override;
  bool EndCapture() override;
  bool Draw() override;

 private:
  IScreenQuake& _Target() const;

  std::unique_ptr<IScreenQuake> m_Implementation;
  mutable CNullScreenQuake m_Released;
};
