// Everything the talk scene shows for talk: the message window with its button bar, the
// message text and the log, eleven speech balloons and a darkening overlay for the menu mode.
// It keeps the record of each line on screen, routes a script's line to the window or to a
// balloon, keeps the log of what was said, and turns the talk scene's show and hide requests
// into the parts' movements once a frame, so that a text never shows before its window has
// slid in and a window never slides out while its text is still on screen.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/effects/EffectSprite.h"
#include "engine/foundation/SceneObject.h"
#include "engine/scene/TaskNode.h"
#include "engine/graphics/Image.h"
#include "game/scenario/window/MessageLog.h"
#include "game/scenario/window/MessageText.h"
#include "game/scenario/window/MessageWindow.h"
#include "game/scenario/window/TalkBalloon.h"
#include "game/shell/data/SaveData.h"

class ITalkHost;

// A picture stretched over the whole screen at the sprite's opacity; it shows and hides at once.
class CScreenDimSprite : public CEffectSprite {
 protected:
  bool StepAppear() override { return true; }
  bool StepDisappear() override { return true; }
  void DrawAppearing(Matrix4 matrix) override { DrawShown(matrix); }
  void DrawShown(Matrix4 matrix) override;
  void DrawDisappearing(Matrix4) override {}
};

class CTalkWindow : public CSceneObject {
 public:
  static constexpr int kBalloonCount = 11;
  // Part keys; the list updates and draws in this order.
  static constexpr int kWindowKey = 100;
  static constexpr int kLogKey = 200;
  static constexpr int kTextKey = 300;
  static constexpr int kOverlayKey = 400;
  enum WindowRequest : int32_t { kWindowNone = 0, kWindowSlideIn = 1, kWindowShowNow = 2, kWindowSlideOut = 3, kWindowHideNow = 4 };
  enum TextRequest : int32_t { kTextNone = 0, kTextReveal = 1, kTextShowNow = 2, kTextVanish = 3, kTextHideNow = 4 };

  CTalkWindow(ITalkHost* host, bool replay);
  CTalkWindow(const CTalkWindow&) = delete;
  CTalkWindow& operator=(const CTalkWindow&) = delete;
  ~CTalkWindow() override;

  void Start() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;
  // The balloons, the message window, the log and the text: no backdrop, overlay or buttons.
  void DrawParts();
  // As Draw, with the object drawn over the text and under the overlay.
  void DrawWithLayer(CSceneObject* object);

  // The previous message window, when given, hands its pictures to the new one.
  void BuildParts(CMessageWindow* previous = nullptr);
  void DestroyParts();
  // New parts. Each new balloon holds its predecessor's frame until a frame is set on it, and the
  // new texts their predecessors' glyphs until their next text: a load shows them again.
  void RebuildParts();
  // Lets go of what RebuildParts handed on and nothing took.
  void DropHeldParts();

  // Requests, carried out by the next Update.
  void RequestShowWindow();
  void ShowWindowNow();
  void RequestHideWindow();
  void HideWindowNow();
  void RequestShowText();
  void ShowTextNow();
  void RequestHideText();
  void HideTextNow();

  bool IsWindowShown();
  bool IsWindowSliding();
  bool IsTextShown();
  bool IsTextChanging();
  bool IsTextAppearing();
  bool IsTextDisappearing();

  // A script's line for the message window: the name cleaned, the line logged.
  void ShowMessage(const TalkRecord& record);
  // A game screen's line: as given, not logged.
  void SetMessage(const TalkRecord& record);
  // A script's line for a balloon, logged in brackets. An index outside the balloons or a frame
  // outside the strip ignores the line with one log line.
  void SetBalloonMessage(int index, const TalkRecord& record, int frame);
  void SetBalloonRecord(int index, const TalkRecord& record, int frame);
  const TalkRecord& GetMessageRecord() const { return m_MessageRecord; }
  // Null outside the balloons.
  const TalkRecord* GetBalloonRecord(int index) const;
  int GetBalloonCount() const { return kBalloonCount; }

  void ClearLog();
  void AddLogRecord(const TalkRecord& record);
  int GetLogCount() const;
  // 0 is the newest; null past the end.
  const TalkRecord* GetLogRecord(int index) const;
  bool IsLogOpen() const;
  // Null while the log is closed.
  const TalkRecord* GetShownLogRecord() const;
  void OpenLog();
  void CloseLog();
  void LogNewer();
  void LogOlder();
  bool CanLogGoNewer() const;
  bool HasOlderLogRecord() const;

  void SetMenuMode(bool on);
  bool IsMenuMode() const;
  void SetWindowOpacity(int value);
  void SetTextRevealDelay(int frames);
  void SetTextRevealEffect(int effect, int frames);
  void ShowWaitIcon();
  void HideWaitIcon();
  void UpdateMessageText();
  void UpdateButtons(int x, int y, bool clicked);
  // Null outside 0..16.
  CFlashImageButton* GetButton(int index);
  CMessageWindow* GetMessageWindow() { return m_Window.get(); }
  CMessageText* GetMessageText() { return m_Text.get(); }
  CMessageLog* GetMessageLog() { return m_Log.get(); }
  // Null outside the balloons.
  CTalkBalloon* GetBalloon(int index);

  // Each balloon operation refuses an index outside 0..10 with one log line.
  void SetBalloonShowEffect(int index, int effect, int frames);
  void SetBalloonHideEffect(int index, int effect, int frames);
  void SetBalloonPosition(int index, int x, int y);
  void SetBalloonRevealDelay(int index, int frames);
  void SetBalloonRevealEffect(int index, int effect, int frames);
  void SetBalloonVanishEffect(int index, int effect, int frames);
  void ShowBalloon(int index);
  void ShowBalloonNow(int index);
  void HideBalloon(int index);
  void HideBalloonNow(int index);
  bool IsBalloonVisible(int index);
  bool IsBalloonChanging(int index);
  bool IsBalloonAppearing(int index);
  bool IsBalloonDisappearing(int index);
  void ShowBalloonIcon(int index);
  void HideBalloonIcon(int index);
  void UpdateBalloonText(int index);
  bool IsAnyBalloonVisible();

  // A speaker's name without the brackets 【 and 】.
  static std::string CleanName(const std::string& name);
  // A balloon's line as the log keeps it: in 「」 unless it opens with a bracket of its own,
  // every further line indented by a full-width space.
  static std::string BalloonLogText(const std::string& text);

  int GetWindowRequest() const { return m_WindowRequest; }
  int GetTextRequest() const { return m_TextRequest; }
  CTaskNode& GetPartList() { return m_Parts; }
  CScreenDimSprite& GetOverlay() { return m_Overlay; }

 private:
  void _StartTextReveal();
  void _ShowTextInstant();
  void _HideTextWithWindow();
  void _ShowWindowWithText();
  void _DrawLogBackdrop();
  void _DrawButtons();
  CTalkBalloon* _Balloon(int index, const char* method);

  ITalkHost* m_Host;
  uint8_t m_Replay;
  CTaskNode m_Parts;
  std::unique_ptr<CMessageWindow> m_Window;
  std::unique_ptr<CMessageLog> m_Log;
  std::unique_ptr<CMessageText> m_Text;
  std::array<std::unique_ptr<CTalkBalloon>, kBalloonCount> m_Balloons;
  CImage m_Strip;
  CImage m_IconPicture;
  CImage m_OverlayPicture;
  bool m_OverlayMade = false;
  CScreenDimSprite m_Overlay;
  TalkRecord m_MessageRecord;
  std::array<TalkRecord, kBalloonCount> m_BalloonRecords;
  int32_t m_WindowRequest = kWindowNone;
  int32_t m_TextRequest = kTextNone;
};
