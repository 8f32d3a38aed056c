// The four switches every secondary sound buffer is created with.
#pragma once

// Holds four byte flags: pan control and global focus start on, frequency control and hardware
// start off. The setters only store the value as passed and touch no buffer, so a change matters
// only to code that reads the flags afterwards.
class CSoundBufferOptions {
 public:
  void SetPanControl(unsigned char flag) { m_PanControl = flag; }
  void SetFrequencyControl(unsigned char flag) { m_FrequencyControl = flag; }
  void SetGlobalFocus(unsigned char flag) { m_GlobalFocus = flag; }
  void SetHardware(unsigned char flag) { m_Hardware = flag; }
  unsigned char GetPanControl() const { return m_PanControl; }
  unsigned char GetFrequencyControl() const { return m_FrequencyControl; }
  unsigned char GetGlobalFocus() const { return m_GlobalFocus; }
  unsigned char GetHardware() const { return m_Hardware; }

 private:
  unsigned char m_PanControl = 1;
  unsigned char m_FrequencyControl = 0;
  unsigned char m_GlobalFocus = 1;
  unsigned char m_Hardware = 0;
};

CSoundBufferOptions& GetSoundBufferOptions();
