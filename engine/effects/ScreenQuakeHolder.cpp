/*
 * Passes each quake call on to one implementation, chosen by whether the graphics in use runs on
 * Direct3D. Create and Release only swap the owned pointer; _Target resolves it anew at every
 * call, so after Release the calls land on a null quake that answers false and draws nothing.
 */
#include "engine/effects/ScreenQuakeHolder.h"

#include "engine/effects/ScreenQuake.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/GraphicsHandle.h"

bool CNullScreenQuake::Start(int) { return false; }
void CNullScreenQuake::Stop(bool) {}
bool CNullScreenQuake::IsRunning() const { return false; }
void CNullScreenQuake::SetDisabled(bool) {}
bool CNullScreenQuake::IsDisabled() const { return false; }
void CNullScreenQuake::Step() {}
bool CNullScreenQuake::BeginCapture() { return false; }
bool CNullScreenQuake::EndCapture() { return false; }
bool CNullScreenQuake::Draw() { return false; }

CScreenQuakeHolder::CScreenQuakeHolder() { Create(); }

// A null pointer is accepted here: _Target then answers with m_Released, as after Release.
CScreenQuakeHolder::CScreenQuakeHolder(std::unique_ptr<IScreenQuake> implementation)
    : m_Implementation(std::move(implementation)) {}

// The renderer in use decides, so a thread never mixes the two.
void CScreenQuakeHolder::Create() {
  // The old implementation is destroyed before the choice, so one holder never has two side by
  // side.
  m_Implementation.reset();
  CGraphicsHandle* graphics = CAppManager::GetGraphics(0);
  if (graphics != nullptr && graphics->UsesDirect3D())
    m_Implementation = std::make_unique<CD3DScreenQuake>();
  else
    m_Implementation = std::make_unique<CNullScreenQuake>();
}

void CScreenQuakeHolder::Release() { m_Implementation.reset(); }

// Spares the forwarders a null check. The reference holds only until the next Create or Release;
// m_Released is mutable because this const method hands it out as non-const.
IScreenQuake& CScreenQuakeHolder::_Target() const {
  if (m_Implementation != nullptr) return *m_Implementation;
  return m_Released;
}

bool CScreenQuakeHolder::Start(int mode) { return _Target().Start(mode); }
void CScreenQuakeHolder::Stop(bool atCycleEnd) { _Target().Stop(atCycleEnd); }
bool CScreenQuakeHolder::IsRunning() const { return _Target().IsRunning(); }
void CScreenQuakeHolder::SetDisabled(bool flag) { _Target().SetDisabled(flag); }
bool CScreenQuakeHolder::IsDisabled() const { return _Target().IsDisabled(); }
void CScreenQuakeHolder::Step() { _Target().Step(); }
bool CScreenQuakeHolder::BeginCapture() { return _Target().BeginCapture(); }
bool CScreenQuakeHolder::EndCapture() { return _Target().EndCapture(); }
bool CScreenQuakeHolder::Draw() { return _Target().Draw(); }
