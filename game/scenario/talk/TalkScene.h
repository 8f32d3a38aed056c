// The talk scene: plays one script at a time on a stage of picture layers under the talk window,
// with its hint panel and a confirmation dialog. Each frame it takes the player's input, lets the
// parts move, waits while a line or a balloon waits for the player, while a script wait runs or
// while the result report pages, and otherwise runs the script until a command waits.
//
// Every sound and picture operation that goes through it is mirrored into its script state, so a
// game saved in the middle of an event comes back with the same stage, sounds, lines and script
// position (CaptureState before a save, RestoreState after a load). The main game screen owns
// one; the week cycle's screens use its line, sound and layer operations too, and set
// cancelLocked (no cancel input reaches the scene's own cancel functions) and skipCancelLocked
// (cancel does not end forced skipping) around their own dialogs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/foundation/SceneObject.h"
#include "engine/scene/TaskNode.h"
#include "game/scenario/script/AdvCommandControl.h"
#include "game/scenario/script/AdvTranslatorTable.h"
#include "game/scenario/window/HintPanel.h"
#include "game/scenario/window/TalkHost.h"
#include "game/shell/data/SaveData.h"
#include "game/shell/ui/ConfirmDialog.h"
#include "platform/d3d8/d3d8.h"

class CGameMain;
class CSceneManager;
class CSoundChannels;
class CTalkCgManager;
class CTalkWindow;
class CMessageWindow;
class CConfigData;
class CPlayData;
struct EventRecord;

class CTalkScene;

// What the layers above lend the talk scene, installed once before the game thread starts;
// each may be left null (no report, nothing to restore, no event has a script).
struct TalkSceneHooks {
  // The result report of the running event (null: none); scriptPath is the talk scene's script
  // as opened.
  TalkRecord (*resultReport)(CGameMain* game, const EventRecord* running, const std::string& scriptPath) = nullptr;
  // The main game screen's own talk scene, which a replay's scene gives its stage back to.
  CTalkScene* (*mainTalkScene)(CGameMain* game) = nullptr;
  // The script path the event table gives an event id (empty: no such event).
  std::string (*eventScriptPath)(CGameMain* game, int eventId) = nullptr;
};

// The event the owning main game screen plays, or names while it shows an event's result alone:
// its id, and its record for the result report (which only the week cycle reads).
struct TalkCurrentEvent {
  int id = 0;
  const EventRecord* record = nullptr;
};

class CTalkScene : public CSceneObject, public CDeletable, public IAdvScene, public ITalkHost {
 public:
  static void InstallHooks(const TalkSceneHooks& hooks);
  static const TalkSceneHooks& Hooks();

  // The message window's buttons.
  enum Button : int {
    kSaveButton = 0,
    kLoadButton = 1,
    kSkipButton = 2,
    kAutoButton = 3,
    kHideButton = 4,
    kVoiceButton = 5,
    kMenuButton = 6,
    kLeaveReplayButton = 7,
    kOptionsButton = 8,
    kTitleButton = 9,
    kQuitButton = 10,
    kLeaveMenuButton = 11,
    kLogOlderButton = 12,
    kLogNewerButton = 13,
    kHelpButton = 14,
    kHintWindowButton = 15,
    kHintPanelButton = 16,
  };
  // The result report's dimming fill, over every picture a script places.
  static constexpr int kReportDimKey = 9999;
  static constexpr D3DCOLOR kReportDim = 0x80000000u;
  static constexpr int kReportFadeMs = 300;
  static constexpr int kReportPageLines = 3;

  // Children of the layer node: the pictures, and the talk window drawn over them.
  static constexpr int kLayersId = 0;
  static constexpr int kWindowId = 100;
  // The opaque black fill every clean stage starts with.
  static constexpr int kBlackKey = 100;
  static constexpr D3DCOLOR kBlack = 0xFF000000u;
  static constexpr int kSoundGroups = 3;
  static constexpr int kSoundChannels = 30;
  static constexpr int kMusicGroup = 0;
  static constexpr int kVoiceGroup = 2;
  static constexpr int kBalloonCount = 11;
  static constexpr int kFramesPerSecond = 60;
  static constexpr int kKeyControl = 0x11;
  static constexpr int kKeyPageUp = 0x21;
  static constexpr int kKeyPageDown = 0x22;
  static constexpr int kKeyRightButton = 0x02;

  CTalkScene(CGameMain* game, CSceneManager* parent, bool replay);
  ~CTalkScene() override;
  CTalkScene(const CTalkScene&) = delete;
  CTalkScene& operator=(const CTalkScene&) = delete;

  void Start() override {}
  // The frame step, its answer dropped.
  void Update() override { UpdateFrame(); }
  void Draw() override;
  void Restore() override;
  // The frame step: true when it took this frame's input (a line or balloon waits, its dialog
  // is open, the window is hidden, the log is open, a script wait or the report runs).
  bool UpdateFrame();
  // The pictures, then the talk window with the object drawn over its text, then the dialog.
  void DrawWith(CSceneObject* object);
  void DrawTalkWindow();
  CMessageWindow* GetMessageWindow();

  // Scripts.
  bool OpenScript(const std::string& path);
  bool OpenScriptAt(const std::string& path, uint32_t id);
  bool IsScriptEnded() const { return m_ScriptEnded; }
  std::string GetScriptName() { return m_Control->GetFileName(); }
  CAdvCommandControl* GetCommandControl() { return m_Control.get(); }
  CTalkWindow* GetTalkWindow() { return m_TalkWindow.get(); }
  CTalkCgManager* GetCgManager() { return m_CgManager.get(); }
  CHintPanel& GetHintPanel() { return m_HintPanel; }
  CConfirmDialog& GetConfirmDialog() { return m_Confirm; }
  CTaskNode* GetLayerNode() { return m_LayerNode.get(); }
  CGameMain* GetGame() { return m_Game; }
  bool IsTalkWindowVisible() const { return m_WindowVisible; }
  bool IsReplay() const { return m_Replay; }
  // The player's hint-panel choice of the play-through (1 open), kept in the play data so that
  // it is saved with the game and cleared by a new game.
  int GetHintFlag();
  void SetHintFlag(int flag);
  // The play data of the owning main game screen; until one is given, the game's main screen's.
  void SetPlayData(CPlayData* data) { m_PlayData = data; }
  CScriptState& GetState() { return m_State; }

  // A clean stage for the next event (music channel 0 keeps playing; black at key 100), and the
  // full reset for a new game or before a load.
  void Reset();
  void ResetAll();

  // Settings and skipping.
  bool IsAutoMode();
  bool IsSkipping();
  bool IsTalkBusy();
  void SetAutoCountdown(const std::string& text);
  bool IsAutoAdvanceDue();
  int GetAutoCountdown() const { return m_AutoCountdown; }
  void SetWaitState(int count, bool ignoresSwitch, bool hold, bool endsOnDecide, bool endsOnCancel);
  void WaitTick();

  // Lines and windows.
  bool ShowTalk(const TalkRecord& line);
  bool ShowTalkSkipping(const TalkRecord& line);
  bool ShowBalloonTalk(int index, int frame, const TalkRecord& line, bool keep);
  bool ShowBalloonTalkSkipping(int index, int frame, const TalkRecord& line, bool keep);
  void RestoreBalloonTalk(int index, int frame, const TalkRecord& line, bool keep);
  void ShowTalkNow(const TalkRecord& line);
  bool ShowTalkWithVoice(const TalkRecord& line);
  bool ShowTalkWithVoiceNow(const TalkRecord& line);
  void CloseTalk();
  bool ShowMessageWindow();
  void HideMessageWindow();
  void HideBalloon(int index);
  void HideBalloonNow(int index);
  void SetBalloonEffects(int index, int showEffect, int showFrames, int hideEffect, int hideFrames);
  void SetBalloonTextEffects(int index, int revealOn, int revealFrames, int vanishOn, int vanishFrames);
  void SetBalloonPosition(int index, int x, int y);
  // The text speed's reveal delay and effect, for the message text or one balloon.
  void ApplyTextSpeed();
  void ApplyBalloonTextSpeed(int index);

  // The talk voice on voice channel 0.
  bool PlayVoice(const TalkRecord* line);
  bool PlayVoiceFile(const std::string& file);
  bool CanReplayVoice();
  bool ReplayVoice();
  void StopVoice();
  bool IsVoicePlaying();

  // Sounds: group 0 music, 1 sound effects, 2 voices; channels 0..29. Each is mirrored into the
  // state; a group or channel outside these is refused with one log line.
  bool SetSoundFile(int group, int channel, const std::string& file);
  bool PlaySoundList(int group, int channel, const std::string& text);
  bool SetSoundVolume(int group, int channel, int volume);
  bool SetSoundPan(int group, int channel, int pan);
  bool FadeSoundVolume(int group, int channel, int volume, int ms);
  bool FadeSoundPan(int group, int channel, int pan, int ms);
  bool PlaySound(int group, int channel, int count, int fadeIn);
  bool StopSound(int group, int channel, int fadeOut);
  bool StopSoundKind(int group, int fadeOut);
  void ClearSoundGroup(int group);
  // Whether some music channel plays `file` to be heard (names compared without case): opened
  // with it, playing, and not faded down to silence. A stopped channel keeps its name in the
  // state, so the name alone says nothing.
  bool IsMusicPlaying(const std::string& file);
  static bool IsValidSoundChannel(int group, int channel) {
    return group >= 0 && group < kSoundGroups && channel >= 0 && channel < kSoundChannels;
  }
  // The voice switch of a character voice that scripts play as a sound effect; -1 for others.
  static int SoundEffectVoiceSwitch(const std::string& file);
  // The voice name the script editor writes for a line without a voice.
  static constexpr char kNoVoiceFile[] = "voice\\.ogg";
  // The sound file a command plays when it runs (a line's voice, music, an effect or a voice
  // played on a channel); empty for none.
  static std::string SoundPlayedBy(const CAdvCommand& command);

  // State transfer.
  CScriptState& CaptureState();
  void RestoreState(const CScriptState& saved);

  // Picture layers: the plain forms change with the next transition, the Now forms at once.
  void LoadLayerImage(int key, const std::string& file);
  void SetAnimeLayer(int key, const std::string& file, int frameCount, int frameWait, bool crossFade);
  void SetColorLayer(int key, D3DCOLOR colour);
  void SetNoiseLayer(int key);
  void SetBackdropLayer(int key, int type);
  void LoadLayerImageNow(int key, const std::string& file);
  void SetAnimeLayerNow(int key, const std::string& file, int frameCount, int frameWait, bool crossFade);
  void SetColorLayerNow(int key, D3DCOLOR colour);
  void SetNoiseLayerNow(int key);
  void SetBackdropLayerNow(int key, int type);
  void RemoveLayer(int key);
  void ClearLayers();
  void ClearLayersNow();
  void SetLayerPosition(int key, int x, int y);
  void SetLayerRotation(int key, int angle, int centreX, int centreY);
  void SetLayerScale(int key, float scaleX, float scaleY, int centreX, int centreY);
  void SetLayerAlpha(int key, int alpha);
  SIZE GetLayerSize(int key);
  virtual void SetLayerShowEffect(int key, int effect, int frames);
  virtual void SetLayerHideEffect(int key, int effect, int frames);
  virtual void ShowLayer(int key);
  virtual void ShowLayerNow(int key);
  virtual void HideLayer(int key);
  virtual void HideLayerNow(int key);
  virtual void ClearKeyText(int key);
  virtual void SetKeyText(int key, const std::string& text);
  virtual void StartKeyAnimation(int key, bool loop);
  virtual void StopKeyAnimation(int key);
  virtual bool IsLayerKeyPlaying(int key);
  virtual void StartQuake(int mode);
  virtual void StopQuake(bool atCycleEnd);
  virtual bool IsQuakeRunning();
  void StartTransition(int transitionId, int frames);
  void StartTransitionAlways(int transitionId, int frames);
  void ApplyLayerChanges();
  bool HasPendingLayerChanges();
  void PlayAmbientLoops(int fadeMs);
  // The recorded stage, reduced, as the save thumbnails show it.
  void DrawLayersSmall();

  // Controls.
  bool HandleInput();
  void RefreshButtons();
  void HideTalkWindow();
  void ReturnToTitle();
  void QuitGame();
  void ShowHintPicture(const std::string& picture, int eventId);
  void OpenHintPanel();
  void OpenHintPanelNow();
  void CloseHintPanelByPlayer();
  void SuppressHintPanel(bool on);
  // The main game screen's hint window lives above this room: the screen hands in how to open
  // it, and the window's hint button asks through here (the voice stops first).
  void SetHintWindowOpener(std::function<void()> opener) { m_HintWindowOpener = std::move(opener); }
  void OpenHintWindow();
  // The event the owning main game screen is playing or names, if any: an event whose script
  // ends here becomes replayable in the gallery, and the result report is that event's.
  void SetCurrentEventSource(std::function<std::optional<TalkCurrentEvent>()> source) {
    m_CurrentEvent = std::move(source);
  }

  // The result report.
  void StartMonthReport();
  bool StepReport();
  // The number of lines of a text, and where line n (from 1) begins (the text's size past the
  // last); a line feed byte that ends a double-byte character does not count.
  static int CountLines(const std::string& text);
  static size_t LineStart(const std::string& text, int line);

  // IAdvScene.
  std::string GetScriptFileName() override;
  IReadTextRecord* GetReadTextRecord() override;
  // ITalkHost.
  bool IsHintSwitchOn() override;
  std::string GetEventScriptPath(int eventId) override;
  bool IsEventSeen(int eventId) override;
  bool HasReadEntry(const std::string& scriptPath) override;

  // Written by the week cycle's screens around their own dialogs.
  bool cancelLocked = false;
  bool skipCancelLocked = false;

 private:
  void _BuildParts();
  void _ReadOpeningPicturesAhead();
  void _ReadSoundsAhead(bool opening);
  void _DestroyParts();
  void _UpdateWaitIcons();
  // The shared tail of both resets; all three groups when whole.
  void _ResetStage(bool whole);
  void _PutBlackLayerNow();
  bool _CheckBalloon(int index, const char* method);
  bool _CheckSound(int group, int channel, const char* method);
  // Group 1 becomes 2 where the voice group's record holds a character voice file.
  int _SoundGroup(int group, int channel);
  TalkSoundRecord& _Mirror(int group, int channel) { return m_State.sounds[static_cast<size_t>(group * kSoundChannels + channel)]; }
  void _BalloonTalk(int index, int frame, const TalkRecord& line, bool keep, bool log);
  void _RestoreLayer(const TalkCgLayerRecord& record);
  CConfigData* _Config();
  CPlayData* _PlayData();
  CSoundChannels* _Sounds();
  int32_t _Param(int category, int index);
  int _CancelAllowed() const { return m_Cancel && !cancelLocked; }
  void _LogOlderOrOpen();
  void _LogNewerOrClose();
  void _LeaveReplay();
  std::string _BuildReport();
  // The report from line n on, shown as a script line; answers its whole line count.
  int _ShowReportFrom(int line);
  // Every looping channel to its recorded volume over the fade, halved while the report shows.
  void _FadeLoopingChannels(bool halve);

  CGameMain* m_Game;
  CSceneManager* m_Parent;
  bool m_WindowVisible = true;
  int m_AutoCountdown = 0;
  bool m_HintPanelOpen = false;
  CPlayData* m_PlayData = nullptr;
  CScriptState m_State;
  std::unique_ptr<CTaskNode> m_LayerNode;
  CNullTaskNodeHook m_NodeHook;
  std::unique_ptr<CTalkCgManager> m_CgManager;
  // The command the sounds read ahead were looked for from.
  const CAdvCommand* m_SoundsAheadFrom = nullptr;
  std::unique_ptr<CTalkWindow> m_TalkWindow;
  CHintPanel m_HintPanel;
  std::function<void()> m_HintWindowOpener;
  std::function<std::optional<TalkCurrentEvent>()> m_CurrentEvent;
  CAdvTranslatorFactory m_Factory;
  std::unique_ptr<CAdvCommandControl> m_Control;
  bool m_ScriptEnded = false;
  CConfirmDialog m_Confirm;
  bool m_Replay;
  int m_MenuCountdown = 0;
  // This frame's input edges.
  bool m_Decide = false;
  bool m_Cancel = false;
};
