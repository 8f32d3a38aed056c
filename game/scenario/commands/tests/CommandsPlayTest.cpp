// The real program in its viewer mode on the sample data, headless: the talk, picture and sound
// command samples and the shop's opening with its result report play from their first command to
// their last with decide tapped through their lines, a frame is dumped (PNG, in the play output)
// at each named command, and nothing is logged as failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "game/scenario/script/AdvCommandControl.h"
#include "game/scenario/script/AdvCommandId.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SamplePictureCommands.h"
#include "tools/sample-data/lib/SampleTalkCommands.h"
#include "tools/sample-data/lib/SampleWeeklyFlow.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

using testsupport::InputScript;

// A script of the game folder as the trace names its commands: each by its id and the name of
// its type.
class TracedScript {
 public:
  TracedScript(const std::string& game, const std::string& script) : m_Script(script) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(game);
    CAdvCommandControl control;
    const bool loaded = control.LoadScript(script.c_str());
    std::filesystem::current_path(previous);
    EXPECT_TRUE(loaded) << script;
    for (int i = 0; loaded && i < control.GetCount(); ++i)
      m_Types[control.GetCommandAt(i)->id] = control.GetCommandAt(i)->type;
  }

  // The trace's line for a command as it starts.
  std::string Line(uint32_t id) const {
    const auto type = m_Types.find(id);
    const char* name = type != m_Types.end() ? AdvCommandNameOf(type->second) : nullptr;
    EXPECT_NE(name, nullptr) << m_Script << " has a command " << id << " of a known type";
    return "script command " + std::to_string(id) + " (" + (name != nullptr ? name : "") + ") of " + m_Script;
  }

 private:
  std::string m_Script;
  std::map<uint32_t, int32_t> m_Types;
};

// A command worth a look, and when its frame is taken: frames after its own start, or (when
// after is -1) the frame the command after it starts, once its transition has run.
struct Mark {
  const char* name;
  uint32_t id;
  int after;
};

// The talk sample's lines with and without voices, and a balloon (the sample numbers its commands
// from 3 in order); each line waits for decide, which is not tapped while its frame is taken.
std::vector<Mark> TalkMarks() {
  return {{"voiced line", 4, 45}, {"unvoiced line", 6, 45}, {"empty voice", 7, 45}, {"balloon", 9, 45}, {"last line", 16, 45}};
}

// Each named picture command is a transition: its frame once it has run, the last one's within it.
std::vector<Mark> PictureMarks() {
  std::vector<Mark> marks;
  for (const sampledata::NamedCommand& c : sampledata::PictureCommandMarks()) marks.push_back({c.name, c.id, -1});
  marks.back().after = 25;
  return marks;
}

// The sound sample's commands that hold the script: the timed wait, the fade through white (half
// way) and the result report. The others run in the frame they start in, too close together for
// a frame each; the trace shows them run.
std::vector<Mark> SoundMarks() {
  std::vector<Mark> marks;
  for (const sampledata::NamedCommand& c : sampledata::SoundCommandMarks()) {
    const std::string name = c.name;
    if (name == "wait") marks.push_back({c.name, c.id, 15});
    if (name == "fade") marks.push_back({c.name, c.id, 20});
    if (name == "report") marks.push_back({c.name, c.id, 45});
  }
  return marks;
}

// The shop's opening (background, fade, window, two lines, then its report of what it opened):
// its last line, and its report's page over the dimmed stage.
constexpr uint32_t kShopLastLine = 8, kShopReport = 9, kShopEnd = 12;
std::vector<Mark> ReportMarks() { return {{"last line", kShopLastLine, 45}, {"report", kShopReport, 45}}; }

struct Sample {
  const char* name;
  const char* script;
  std::vector<Mark> marks;
  uint32_t last;                 // the id of its last command
  std::vector<uint32_t> passed;  // the ids a jump passes over
};

uint32_t SoundMarkId(const std::string& name) {
  for (const sampledata::NamedCommand& c : sampledata::SoundCommandMarks())
    if (name == c.name) return c.id;
  return 0;
}

TEST(CommandsPlay, EachSampleScriptPlaysFromItsFirstCommandToItsLastAndShowsWhatItsCommandsPlaced) {
  testsupport::TempDir dir(false);
  const std::string game = dir.File("game");
  ASSERT_TRUE(sampledata::WriteSampleGame(game));
  const std::string out = testsupport::PlayOutputDir("commands");
  const Sample samples[] = {
      {"talk", sampledata::kTalkCommandsScript, TalkMarks(), TalkMarks().back().id, {}},
      {"picture", sampledata::kPictureCommandScript, PictureMarks(), PictureMarks().back().id, {}},
      // After the report: the fade of the music and the closing wait.
      {"sound", sampledata::kSoundCommandScript, SoundMarks(), sampledata::SoundCommandMarks().back().id + 2,
       // The jump after the fade passes over one sound.
       {SoundMarkId("fade") + 2}},
      // The sound sample's report has nothing to say outside a game; the shop's opening has.
      {"report", sampledata::kShopOpeningScript, ReportMarks(), kShopEnd, {}},
  };

  std::map<std::string, TracedScript> traced;
  for (const Sample& sample : samples) traced.try_emplace(sample.script, game, sample.script);
  const auto CommandLine = [&traced](uint32_t id, const std::string& script) { return traced.at(script).Line(id); };

  std::string list;
  InputScript s;
  for (const Sample& sample : samples) {
    list += std::string(sample.script) + "\r\n";
    for (const Mark& mark : sample.marks) {
      // Decide is tapped through lines and waits up to the named command.
      s.EveryKey(12, testsupport::kVkSpace);
      std::string file = std::string(sample.name) + "-" + mark.name;
      std::replace(file.begin(), file.end(), ' ', '-');
      if (mark.after < 0)
        s.WaitFor(CommandLine(mark.id + 1, sample.script)).EveryOff().At(0);
      else
        s.WaitFor(CommandLine(mark.id, sample.script)).EveryOff().At(mark.after);
      s.Dump(out + "/" + file + ".png").Dump(dir.File(file + ".ppm"));
    }
  }
  // The taps go on up to the last script's last command: a repeated tap ends with the input script.
  const Sample& lastSample = samples[std::size(samples) - 1];
  s.EveryKey(12, testsupport::kVkSpace).WaitFor(CommandLine(lastSample.last, lastSample.script));
  const std::string listFile = dir.File("list.txt");
  testsupport::WriteFileBytes(listFile, list);

  testsupport::GameRun run(VELMORA_BINARY, game);
  // Unpaced on the real clock: on the seeded clock the fade of command 50 never ends (a sound
  // fade's thread waits for the clock while it holds the lock the frame needs).
  run.Arg("--viewer").Arg(listFile).Env("VELMORA_TEST_NO_PACING=1").Input(s);
  ASSERT_EQ(run.Run(120), 0) << "the viewer ended after the last script\n" << testsupport::JoinLines(run.TraceLines());
  EXPECT_EQ(run.SanitizerReport(), "");
  EXPECT_EQ(testsupport::JoinLines(run.FailureLines({"CConfigData::Load()"})), "")
      << "no command failed";

  // The report's page over the stage its line left, dimmed to half by the black fill (away from
  // the talk sample's balloons, which stay: a script's end clears nothing).
  const testsupport::FrameDump line = testsupport::ReadFrameDump(dir.File("report-last-line.ppm"));
  const testsupport::FrameDump report = testsupport::ReadFrameDump(dir.File("report-report.ppm"));
  ASSERT_EQ(line.width, 800);
  ASSERT_EQ(report.width, 800) << "the report's frame was taken";
  for (const auto& [x, y] : {std::pair{100, 100}, std::pair{700, 60}, std::pair{150, 300}}) {
    const uint32_t stage = line.Pixel(x, y), dimmed = report.Pixel(x, y);
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(static_cast<int>(dimmed >> shift & 255), static_cast<int>(stage >> shift & 255) / 2, 3)
          << "(" << x << ", " << y << ") channel " << shift / 8;
  }

  const std::vector<std::string> lines = run.TraceLines();
  const std::string reportLine =
      "script command " + std::to_string(kShopReport) + " (month report) of " + sampledata::kShopOpeningScript;
  EXPECT_NE(std::find(lines.begin(), lines.end(), reportLine), lines.end()) << "a command's line names its type";
  for (const Sample& sample : samples) {
    SCOPED_TRACE(sample.name);
    std::vector<std::string> ran;
    const std::string suffix = std::string(" of ") + sample.script;
    for (const std::string& line : lines)
      if (line.size() > suffix.size() && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
        ran.push_back(line);
    std::vector<std::string> expected;
    for (uint32_t id = 3; id <= sample.last; ++id)
      if (std::find(sample.passed.begin(), sample.passed.end(), id) == sample.passed.end())
        expected.push_back(CommandLine(id, sample.script));
    EXPECT_EQ(ran, expected) << "every command from the first after the start to the last, in order, once";
  }
}

}  // namespace
