#include "tools/sample-data/lib/SamplePictureCommands.h"

#include <cmath>

#include "tools/sample-data/lib/SampleLabel.h"
#include "tools/sample-data/lib/SampleLayers.h"
#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleScripts.h"
#include "tools/sample-data/lib/SampleSounds.h"

namespace sampledata {

const char kPictureCommandScript[] = "scr\\test\\picture_commands.txt";
const char kSoundCommandScript[] = "scr\\test\\sound_commands.txt";
const char kSampleFreePicture[] = "obj\\ob01.bmp";
const char kSampleRulePicture[] = "sys\\rule01.bmp";

namespace {

// The sounds only these scripts name.
const char kMusic[] = "bgm\\bgm_003.ogg";
const char kEffect[] = "se\\se_301.ogg";
const char kVoice[] = "voice\\lu1_0001.ogg";

// Key-frame texts of the picture script.
const char kSlideIn[] = "// in from the left, then settle\r\npos_x -300 0 0\r\npos_x 250 0 40 quadratic\r\n";
const char kBob[] = "relative_pos_y -20 0 15 quadratic\nrelative_pos_y 20 15 -15 quadratic\n";

ScriptBuilder PictureCommands(std::vector<NamedCommand>& marks) {
  ScriptBuilder s;
  auto mark = [&](const char* name) { marks.push_back({name, s.LastId()}); };
  // A dark blue stage, faded in.
  s.Add(12, {40, 40, 80});
  s.Add(9, {1, 500});
  mark("colour");
  // The evening backdrop, at once.
  s.Add(10, {}, {"bg\\bg13e.bmp"});
  s.Add(9, {0, 0});
  mark("backdrop");
  // A garden with three characters, through the rule picture.
  s.Add(11, {}, {kSampleBackgrounds[0]});
  s.Add(13, {0, 0, 0, 0}, {kSampleCharacters[0]});
  s.Add(13, {1, 0, 10, 0}, {kSampleCharacters[2]});
  s.Add(13, {2, 0, -10, 0}, {kSampleCharacters[3]});
  s.Add(9, {2, 800, 64}, {kSampleRulePicture});
  mark("characters");
  // The left one goes, then a background by command 10 that is no backdrop.
  s.Add(14, {1});
  s.Add(10, {}, {kSampleBackgrounds[1]});
  s.Add(9, {1, 300});
  mark("inside");
  // A free picture fades in now at the bottom centre; a strip joins with the next transition.
  s.Add(15, {1, 0, -40, 500, 1, 1, 500}, {kSampleFreePicture});
  s.Add(16, {0, 60, 40, 510, 0, 0, 0, 4, 6, 1}, {kSampleStrip});
  s.Add(9, {0, 0});
  mark("free pictures");
  // The picture is moved, scaled by half about its middle, turned and made half transparent.
  s.Add(18, {0, 200, 150, 500, 500, 500, 0, 0, 1, 1, 64, 0, 0, 1, 1, 128, 1, 1, 1, 1});
  s.Add(9, {0, 0});
  mark("transformed");
  // Key-frame texts: the centre character slides in, the strip bobs until stopped.
  s.Add(19, {200, 0}, {kSlideIn});
  s.Add(19, {510, 1}, {kBob});
  s.Add(20, {510});
  // The strip goes with its hide effect, the picture with the next transition.
  s.Add(17, {510, 1, 2, 400});
  s.Add(17, {500, 0});
  // Noise and a quake over the stage, then both end.
  s.Add(51);
  s.Add(53, {1});
  s.Add(9, {1, 300});
  mark("noise");
  s.Add(54);
  s.Add(52);
  // Every character goes, then every picture: black.
  s.Add(21);
  s.Add(9, {1, 300});
  s.Add(22);
  s.Add(9, {1, 500});
  mark("cleared");
  return s;
}

ScriptBuilder SoundCommands(std::vector<NamedCommand>& marks) {
  ScriptBuilder s;
  auto mark = [&](const char* name) { marks.push_back({name, s.LastId()}); };
  s.Add(0);
  s.Add(1);
  // Music on channel 0, faded in; its volume and pan move.
  s.Add(30, {0, 800, 0, 1000}, {kMusic});
  mark("music");
  s.Add(33, {0, 500, 1000});
  s.Add(34, {0, -300, 1000});
  // A sound effect twice, moved to the right.
  s.Add(35, {2, 1000, 0, 0, 2}, {kEffect});
  s.Add(38, {2, 700, 200});
  s.Add(39, {2, 600, 200});
  // A voice on script voice channel 0 (voice channel 1), fading.
  s.Add(41, {0, 1000, 0, 0, 1}, {kVoice});
  mark("voice");
  s.Add(44, {0, 600, 300});
  s.Add(45, {0, -200, 300});
  // Half a second's wait that a click ends.
  s.Add(2, {500, 0, 0, 1, 0});
  mark("wait");
  s.Add(42, {0, 100});
  s.Add(36, {2, 100});
  s.Add(31, {0, 500});
  // Lists on channel 1 of each group.
  s.Add(46, {1, 900, 0, 500}, {"bgm_001\r\nbgm_003"});
  s.Add(47, {1, 1000, 0, 0, 1}, {"se_301\r\nse_220"});
  s.Add(48, {1, 1000, 0, 0, 1}, {"lu1_0001\r\nna5_0000"});
  mark("lists");
  s.Add(43, {0, 200});
  s.Add(37, {0, 200});
  s.Add(32, {0, 300});
  // Through black to white and back: a fade of the whole screen.
  s.Add(50, {500, 255, 255, 255});
  mark("fade");
  // A jump: the command after this one is passed over.
  const uint32_t jump = s.Add(1);
  const uint32_t passed = s.Add(35, {3, 1000, 0, 0, 1}, {"se\\se_220.ogg"});
  const uint32_t landing = s.Add(0);
  s.SetNext(jump, landing);
  (void)passed;
  // Only an event replay jumps past the report.
  const uint32_t replayJump = s.Add(60);
  s.Add(70);
  mark("report");
  const uint32_t end = s.Add(40, {0, 300});
  s.SetLink(replayJump, 0, end);
  s.Add(2, {0, 0, 0, 0, 0});
  return s;
}

void AddPictures(SampleDataWriter& writer) {
  // A framed card with its own name, and its thumbnail.
  const std::string free = kSampleFreePicture;
  auto card = [](int x, int y) -> uint32_t {
    if (x < 6 || y < 6 || x >= 294 || y >= 194) return 0x604020;
    return 0xF0E0B0 - static_cast<uint32_t>(y / 4) * 0x010101;
  };
  writer.AddPlain(free, MakeBmp24(300, 200, WithLabel(card, 300, free, 150, 100, 3, 0x302010)));
  writer.AddPlain("obj\\small\\" + free, MakeBmp24(75, 50, WithLabel([=](int x, int y) { return card(x * 4, y * 4); },
                                                                      75, "small", 37, 25, 1, 0x302010)));
  // The rule: rings from the middle, so the new stage opens like a lens.
  writer.AddPlain(kSampleRulePicture, MakeBmp24(800, 600, [](int x, int y) {
                    const double d = std::hypot(x - 400.0, y - 300.0) / 500.0;
                    const auto v = static_cast<uint32_t>(std::fmin(d, 1.0) * 255.0);
                    return v << 16 | v << 8 | v;
                  }));
}

void AddSounds(SampleDataWriter& writer) {
  writer.AddPlain(kMusic, OggBytes(MakeMusic(22050, 3.0), 0.1f));
  writer.AddPlain(kEffect, OggBytes(MakeTone(22050, 1, 0.3, 392.0)));
  writer.AddPlain(kVoice, OggBytes(MakeVoice(22050, 1.0)));
}

}  // namespace

const std::vector<NamedCommand>& PictureCommandMarks() {
  static const std::vector<NamedCommand> marks = [] {
    std::vector<NamedCommand> made;
    PictureCommands(made);
    return made;
  }();
  return marks;
}

const std::vector<NamedCommand>& SoundCommandMarks() {
  static const std::vector<NamedCommand> marks = [] {
    std::vector<NamedCommand> made;
    SoundCommands(made);
    return made;
  }();
  return marks;
}

void AddPictureCommandSamples(SampleDataWriter& writer) {
  std::vector<NamedCommand> marks;
  AddScript(writer, kPictureCommandScript, PictureCommands(marks));
  AddScript(writer, kSoundCommandScript, SoundCommands(marks));
  AddPictures(writer);
  AddSounds(writer);
}

}  // namespace sampledata
