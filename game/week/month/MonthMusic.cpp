/*
 * Sets file, volume and pan before playing, and returns early when the music already runs so that
 * it does not start over.
 */
#include "game/week/month/MonthMusic.h"

#include "game/scenario/talk/TalkScene.h"

namespace {

constexpr int kMusicGroup = 0;
constexpr char kMusic[] = "bgm\\bgm_002.ogg";

}  // namespace

void StartMonthMusic(CTalkScene& talk) {
  if (talk.IsMusicPlaying(kMusic)) return;
  talk.SetSoundFile(kMusicGroup, 0, kMusic);
  talk.SetSoundVolume(kMusicGroup, 0, 80);
  talk.SetSoundPan(kMusicGroup, 0, 0);
  talk.PlaySound(kMusicGroup, 0, 0, 0);
}
