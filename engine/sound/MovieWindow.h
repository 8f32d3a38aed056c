// The game's movie player: one movie file rendered through the filter graph into a video window
// over the owner window, filling its client area. Application thread only.
#pragma once

#include "engine/sound/MovieControls.h"

class CMovieWindow : public CMovieControls {
 public:
  // Registers the thread's window with the DirectShow registry.
  CMovieWindow();
  // Stops an open graph, then closes.
  ~CMovieWindow() override;

  // Used by the next OpenFile.
  void SetOwnerWindow(HWND owner) { m_Owner = owner; }
  HWND GetOwnerWindow() const { return m_Owner; }
  // The graph for the file (by its path relative to the current folder), its video shown in
  // the owner window.
  bool OpenFile(const char* path) override;
  void Close() override;

 private:
  IVideoWindow* m_VideoWindow = nullptr;
  HWND m_Owner = nullptr;
};
