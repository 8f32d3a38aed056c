// Where the mixer's output goes: the SDL audio device, or, on a machine whose sound cannot be
// opened, a silent clock that runs the mixer in real time so every sound's logic (cursors,
// endings, notifications) goes on without a sound card.
#pragma once

#include <memory>

#include "platform/dsound/Mixer.h"

namespace platform {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // A paused output neither mixes nor advances the buffers.
  virtual void SetRunning(bool running) = 0;
  virtual bool IsSilent() const = 0;

  // Starts the audio subsystem once per process; false (with one line on stderr) when the
  // machine has none, after which every output is silent.
  static bool InitSystem();
  // Opens an output of the format for the mixer: the system device when it can be opened, else
  // (saying so once on stderr) the silent clock. Never fails.
  static std::unique_ptr<AudioOutput> Open(int rate, int channels, int bits, std::shared_ptr<Mixer> mixer);
};

}  // namespace platform
