/*
 * Walks the letter table as a state machine: show a row, wait for input, play its script, then
 * take the next row until none is left. The scripts are played by a stage that a registered
 * function makes, so this code does not depend on the talk scene. SetScriptPlayerMaker has to come
 * before Start, which calls the maker once.
 */
#include "game/screens/developer/LetterTestScene.h"

#include "engine/foundation/CsvReader.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/app/Keyboard.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/sound/SoundChannels.h"
#include "game/screens/developer/DeveloperKeys.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/GameHelpers.h"

namespace {
LetterStageMaker g_letterPlayerMaker = nullptr;
}  // namespace

void CLetterTestScene::SetScriptPlayerMaker(LetterStageMaker maker) { g_letterPlayerMaker = maker; }

CLetterTestScene::~CLetterTestScene() = default;

std::vector<LetterTestRow> CLetterTestScene::ReadRows(const char* path) {
  std::vector<LetterTestRow> rows;
  CCsvReader reader;
  if (!reader.LoadFile(path)) return rows;
  std::string fields[3];
  while (reader.ReadFields(3, fields)) {
    // A row is dropped only when all three fields are empty; one filled field is enough to keep
    // it.
    if (fields[0].empty() && fields[1].empty() && fields[2].empty()) continue;
    rows.push_back({fields[0], fields[1], MakePath(fields[2], "voice", "ogg")});
    // Cleared so that nothing of this row can carry over into the next, whatever the reader leaves
    // unset.
    for (std::string& field : fields) field.clear();
  }
  return rows;
}

void CLetterTestScene::Start() {
  m_Rows = ReadRows("cfg\\letter.csv");
  m_Index = 0;
  m_State = kShowRow;
  m_Game->BeginReplay();
  if (g_letterPlayerMaker != nullptr) m_Player = g_letterPlayerMaker(m_Game);
}

void CLetterTestScene::Update() {
  switch (m_State) {
    case kShowRow: {
      // An empty table ends here on the first update. No case leaves kFinished, so the test stays
      // there.
      if (m_Index >= static_cast<int>(m_Rows.size())) {
        m_State = kFinished;
        break;
      }
      const LetterTestRow& row = m_Rows[static_cast<size_t>(m_Index)];
      m_Picture.LoadFile(row.picture, false, false);
      if (CSoundChannels* channels = m_Game->GetSoundChannels()) {
        channels->OpenFile(2, 0, row.voice);
        channels->SetVolume(2, 0, 100);
        channels->Play(2, 0, 1, 0, 0);
      }
      DebugPrintf("[Script] %s : [BMP] %s : [Voice] %s", row.script.c_str(), row.picture.c_str(), row.voice.c_str());
      m_State = kWaitInput;
      break;
    }
    case kWaitInput:
      // Ctrl is tested as held down, not as newly pressed, so keeping it down passes the wait of
      // row after row.
      if (m_Game->IsDecidePressed() || m_Game->IsCancelPressed() || m_Game->GetKeyboard().IsDown(kKeyControl)) {
        m_State = kPlaying;
        if (m_Player != nullptr) m_Player->OpenScript(m_Rows[static_cast<size_t>(m_Index)].script);
        m_Picture.Release();
      }
      break;
    case kPlaying:
      if (m_Player == nullptr || m_Player->IsScriptEnded()) {
        ++m_Index;
        m_State = kShowRow;
      }
      break;
    default:
      break;
  }
  // Runs after the switch, so a script opened in this update gets one step before kPlaying first
  // asks whether it has ended.
  if (m_Player != nullptr) m_Player->Update();
}

void CLetterTestScene::Draw() {
  if (m_State == kShowRow || m_State == kWaitInput) {
    if (CScreenRenderer* renderer = m_Game->GetRenderer()) renderer->Clear(0xFF000000u);
    if (m_Picture.IsCreated()) m_Picture.Draw(0, 0, 0xFFFFFFFFu);
  } else if (m_State == kPlaying && m_Player != nullptr) {
    m_Player->Draw();
  }
}

void CLetterTestScene::Restore() {
  if (m_Player != nullptr) m_Player->Restore();
}
