// Sound of another platform layer (the movie's audio renderer) mixed by a DirectSound device: the
// device made for the window when there is one, else the last one made, else a device of the
// attachment's own. The source is mixed until the attachment goes; it keeps the device alive.
#pragma once

#include <memory>

#include "platform/dsound/DirectSound.h"
#include "platform/dsound/Mixer.h"

namespace platform {

class MixerAttachment {
 public:
  // Null when no device can be made.
  static std::unique_ptr<MixerAttachment> Attach(HWND window, MixSource* source);
  ~MixerAttachment();
  MixerAttachment(const MixerAttachment&) = delete;
  MixerAttachment& operator=(const MixerAttachment&) = delete;

  // The output rate the source is mixed at.
  int Rate() const;

 private:
  MixerAttachment(IDirectSound* device, MixSource* source) : m_Device(device), m_Source(source) {}
  IDirectSound* m_Device;
  MixSource* m_Source;
};

}  // namespace platform
