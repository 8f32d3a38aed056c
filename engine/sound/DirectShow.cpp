/*
 * Movie players reach COM and their filter graphs through a shared list of holders, one for each
 * window handle, guarded by a single lock. A player first calls Initialize for its window, then
 * Get, and asks the holder for a graph. The holder keeps no record of the graphs it makes, so each
 * must be released by whoever took it.
 */
#include "engine/sound/DirectShow.h"

#include <algorithm>

#include "engine/foundation/ComInitialize.h"
#include "engine/foundation/Singleton.h"

CDirectShow::CDirectShow(HWND window) : m_Window(window) { ComInitialize(); }

CDirectShow::~CDirectShow() { ComUninitialize(); }

IGraphBuilder* CDirectShow::CreateFilterGraph() {
  IGraphBuilder* graph = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                              reinterpret_cast<void**>(&graph))))
    return nullptr;
  return graph;
}

ULONG CDirectShow::ReleaseGraph(IGraphBuilder* graph) { return graph != nullptr ? graph->Release() : 0; }

CDirectShowManager::~CDirectShowManager() {
  CCriticalLock lock(&m_Lock);
  m_Holders.clear();
}

bool CDirectShowManager::Initialize(HWND window) {
  CCriticalLock lock(&m_Lock);
  for (auto& holder : m_Holders)
    if (holder->GetWindow() == window) return true;
  m_Holders.push_back(std::make_unique<CDirectShow>(window));
  return true;
}

// The lock covers only the search. Holders live on the heap, so the pointer survives growth of the
// vector, but it dangles once Finalize or the manager's destructor drops that holder.
CDirectShow* CDirectShowManager::Get(HWND window) {
  CCriticalLock lock(&m_Lock);
  for (auto& holder : m_Holders)
    if (holder->GetWindow() == window) return holder.get();
  return nullptr;
}

void CDirectShowManager::Finalize(HWND window) {
  CCriticalLock lock(&m_Lock);
  auto it = std::find_if(m_Holders.begin(), m_Holders.end(), [&](const auto& h) { return h->GetWindow() == window; });
  if (it != m_Holders.end()) m_Holders.erase(it);
}

size_t CDirectShowManager::GetCount() {
  CCriticalLock lock(&m_Lock);
  return m_Holders.size();
}

CDirectShowManager& GetDirectShowManager() { return EngineSingleton<CDirectShowManager>(); }
