// Font smoothing switched on for as long as an object lives, the previous setting put back when
// it goes. The process-wide instance lives from the first font to the end of the process.
#pragma once

class CFontSmoothing {
 public:
  CFontSmoothing();
  virtual ~CFontSmoothing();
  CFontSmoothing(const CFontSmoothing&) = delete;
  CFontSmoothing& operator=(const CFontSmoothing&) = delete;

  // Built on first call; its destruction at exit restores the setting it found.
  static CFontSmoothing& GetFontSmoothing();

 private:
  int m_Saved = 0;
};
