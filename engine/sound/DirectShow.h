// COM kept initialised for a window's movies, and the filter graphs made for them: one holder per
// window handle, in a process-wide registry that the movie players register their window with.
#pragma once

#include <memory>
#include <vector>

#include "engine/foundation/CriticalSection.h"
#include "platform/dshow/dshow.h"

class CDirectShow {
 public:
  // Enters COM on the constructing thread.
  explicit CDirectShow(HWND window);
  virtual ~CDirectShow();
  CDirectShow(const CDirectShow&) = delete;
  CDirectShow& operator=(const CDirectShow&) = delete;

  HWND GetWindow() const { return m_Window; }
  // A new filter graph manager (the caller owns the reference), or null.
  IGraphBuilder* CreateFilterGraph();
  // Releases one reference; answers the references left.
  ULONG ReleaseGraph(IGraphBuilder* graph);

 private:
  HWND m_Window;
};

class CDirectShowManager {
 public:
  CDirectShowManager() = default;
  ~CDirectShowManager();
  CDirectShowManager(const CDirectShowManager&) = delete;
  CDirectShowManager& operator=(const CDirectShowManager&) = delete;

  // Makes the window's holder unless it has one.
  bool Initialize(HWND window);
  CDirectShow* Get(HWND window);
  void Finalize(HWND window);
  size_t GetCount();

 private:
  CCriticalSection m_Lock;
  std::vector<std::unique_ptr<CDirectShow>> m_Holders;
};

CDirectShowManager& GetDirectShowManager();
