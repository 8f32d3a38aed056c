#include "game/week/month/MonthMusic.h"

#include <cctype>
#include <string>

#include "game/scenario/talk/TalkScene.h"

namespace {

constexpr int kMusicGroup = 0;
constexpr char kMusic[] = "bgm\\bgm_002.ogg";

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

void StartMonthMusic(CTalkScene& talk) {
  const CScriptState& state = talk.CaptureState();
  for (int channel = 0; channel < CTalkScene::kSoundChannels; ++channel) {
    const TalkSoundRecord& record = state.sounds[static_cast<size_t>(kMusicGroup * CTalkScene::kSoundChannels + channel)];
    if (!record.fileName.empty() && Lower(record.fileName) == kMusic) return;
  }
  talk.SetSoundFile(kMusicGroup, 0, kMusic);
  talk.SetSoundVolume(kMusicGroup, 0, 80);
  talk.SetSoundPan(kMusicGroup, 0, 0);
  talk.PlaySound(kMusicGroup, 0, 0, 0);
}
