/*
 * Builds the lists of file paths, as strings with backslashes, that sample game data can be
 * checked against. Two lists are fixed, one grouped by screen and one generated from numbered
 * names, and a third is derived by walking the commands of a script. All three expand a time of
 * day's backdrop through the same helper, so they agree on which files belong to it. The sample
 * game and the screen groups are built once, on first use, and handed out by const reference,
 * while the other two functions build a new vector on each call.
 */
#include "tools/sample-data/tests/SampleInventory.h"

#include <cstdio>
#include <set>

#include "game/scenario/script/AdvCommandControl.h"
#include "game/scenario/script/AdvCommandId.h"

namespace sampleinventory {

// Used as a map key both where the group is created and where the noise picture is added to it
// later, so the two spellings can't drift apart.
const char kDeveloperScreens[] = "developer screens";

namespace {

// Shared by the screen groups and the script scan, so both name the same path.
const char kNoisePicture[] = "sys\\noise2_small.bmp";

// The backdrop of a time of day (m, e, n): its background, its extra picture and its five parts.
std::vector<std::string> BackdropFiles(char time) {
  // Turns the character into a string so that it can be joined to the literals. For 'm' the result
  // is seven paths, from bg\bg13m.bmp and bg\bg130em.bmp through bg\bg130am.bmp to bg\bg130dm.bmp,
  // and last bg\bg130emt.bmp.
  const std::string t(1, time);
  std::vector<std::string> files = {"bg\\bg13" + t + ".bmp", "bg\\bg130e" + t + ".bmp"};
  for (const char part : {'a', 'b', 'c', 'd'}) files.push_back(std::string("bg\\bg130") + part + t + ".bmp");
  files.push_back("bg\\bg130e" + t + "t.bmp");
  return files;
}

// The backdrop a stage picture stands for; none when it is a plain picture.
std::vector<std::string> BackdropForPicture(const std::string& picture) {
  for (const char time : {'m', 'e', 'n'})
    if (picture == std::string("bg\\bg13") + time + ".bmp") return BackdropFiles(time);
  // An empty result is the signal for a plain picture, which the script scan tests before it falls
  // through to its ordinary handling.
  return {};
}

}  // namespace

const sampledata::SampleDataWriter& SampleGameInMemory() {
  // The lambda fills the writer completely before it becomes visible as const, and the static
  // makes this happen once per process. Callers share the one instance, and the reference stays
  // valid until static objects are destroyed at exit.
  static const sampledata::SampleDataWriter writer = [] {
    sampledata::SampleDataWriter added("");
    sampledata::AddSampleGame(added);
    return added;
  }();
  return writer;
}

bool EndsWith(const std::string& s, const char* tail) {
  const std::string t = tail;
  // The size test must come first: the sizes are unsigned, so for a string shorter than the tail
  // the subtraction would wrap and compare would throw. Matching is case-sensitive, so ".BMP" does
  // not match ".bmp".
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The format must consume exactly one int, as in "obj\\h001_%03d.bmp", where 6 gives
// obj\h001_006.bmp. A result longer than 95 characters is cut off to leave room for the
// terminator.
std::string Numbered(const char* format, int n) {
  char name[96];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

namespace {

// Starts from the literal groups and then appends the files that come from shared helpers or
// constants. A path may appear in more than one group.
std::map<std::string, std::vector<std::string>> BuildScreenInventory() {
  std::map<std::string, std::vector<std::string>> groups = {
      {"start-up and title",
       {"obj\\a000_000.bmp", "obj\\a000_001.bmp", "obj\\b000_000.bmp", "obj\\b000_001.bmp", "obj\\b000_002.bmp",
        "obj\\b000_003.bmp", "obj\\b000_004.bmp", "obj\\b000_005.bmp", "obj\\b000_006.bmp", "obj\\b000_007.bmp",
        "obj\\b000_008.bmp", "sys\\001.ogg", "sys\\002.ogg", "sys\\004.ogg", "sys\\006.ogg", "se\\se_263.ogg",
        "se\\se_476.ogg", "voice\\lu5_0000.ogg", "voice\\ta5_0000.ogg", "voice\\py5_0000.ogg", "voice\\me5_0000.ogg",
        "voice\\cu5_0000.ogg", "voice\\pa5_0000.ogg", "voice\\ma5_0000.ogg"}},
      {"dialogs and popups",
       {"obj\\b000_009.bmp", "obj\\b000_010.bmp", "obj\\b000_011.bmp", "obj\\c000_014.bmp", "obj\\c000_015.bmp",
        "obj\\c000_016.bmp", "obj\\f000_007.bmp", "obj\\p000_003.bmp", "obj\\p000_004.bmp", "obj\\s000_005.bmp",
        "obj\\s000_006.bmp", "obj\\t001_000.bmp", "obj\\h002_000.bmp", "obj\\h002_001.bmp", "obj\\c000_038.bmp"}},
      {"talk scene",
       {"obj\\f000_000.bmp", "obj\\f000_001.bmp", "obj\\f000_002.bmp", "obj\\f000_003.bmp", "obj\\f000_004.bmp",
        "obj\\f000_005.bmp", "obj\\b001_000.bmp", "se\\se_220.ogg", "se\\se_27b.ogg", "obj\\u000_004.bmp",
        "obj\\u000_005.bmp",
        "obj\\u003_000.bmp", "cfg\\house_in.txt", "cfg\\house_out.txt", "cfg\\super_sc.txt", "cfg\\event.csv"}},
      {"date card and panels",
       {"obj\\d000_000.bmp", "obj\\d000_001.bmp", "obj\\d000_002.bmp", "obj\\d000_003.bmp", "obj\\d000_004.bmp",
        "obj\\d000_005.bmp", "obj\\e000_000.bmp", "obj\\e000_001.bmp", "obj\\e000_002.bmp", "obj\\e000_003.bmp",
        "obj\\e000_004.bmp", "obj\\w000_002.bmp"}},
      {"monthly report",
       {"bg\\bg06m.bmp", "obj\\r000_000.bmp", "obj\\r000_001.bmp", "obj\\r000_002.bmp", "obj\\r000_003.bmp",
        "obj\\r000_004.bmp", "obj\\r000_005.bmp", "obj\\r000_006.bmp", "obj\\r000_007.bmp", "obj\\r000_008.bmp",
        "obj\\r000_009.bmp", "obj\\p001_000.bmp", "obj\\p001_001.bmp"}},
      {"happening", {"bg\\bg00m.bmp", "obj\\g000_001.bmp", "obj\\g000_002.bmp", "obj\\g000_003.bmp"}},
      {"food", {"bg\\bg06mk.bmp", "sc\\me010.bmp", "obj\\p000_000.bmp", "obj\\p000_001.bmp", "obj\\p000_002.bmp"}},
      {"letter", {"obj\\letter\\t000_000.bmp", "obj\\letter\\t000_001.bmp", "cfg\\letter.csv"}},
      {"work hub and shop",
       {"obj\\h000_000.bmp", "obj\\h001_000.bmp", "obj\\h001_001.bmp", "obj\\h001_002.bmp", "obj\\h001_003.bmp",
        "obj\\h001_004.bmp", "obj\\h001_005.bmp", "obj\\h003_000.bmp", "bg\\bg00m1k.bmp", "sc\\na010.bmp",
        "obj\\i001_000.bmp", "obj\\s000_000.bmp", "obj\\s000_001.bmp", "obj\\s000_002.bmp", "obj\\s000_004.bmp",
        "voice\\na5_0000.ogg", "voice\\na5_0002.ogg", "voice\\na5_0003.ogg", "cfg\\bell_tutorial.txt",
        "cfg\\bell_shop_tutorial.txt", "scr\\category_000\\sc_000_003.txt"}},
      {"home and hint window",
       {"obj\\m000_000.bmp", "obj\\m000_001.bmp", "obj\\m000_002.bmp", "obj\\m000_003.bmp", "obj\\m000_005.bmp",
        "obj\\m000_006.bmp", "obj\\m000_007.bmp", "obj\\m000_008.bmp", "obj\\m000_009.bmp", "obj\\m000_010.bmp",
        "obj\\m000_011.bmp", "obj\\m001_000.bmp", "obj\\m001_001.bmp", "obj\\m001_002.bmp", "obj\\m001_003.bmp",
        "cfg\\rat_tutorial.txt", "obj\\u000_003.bmp", "obj\\u000_006.bmp", "obj\\u000_007.bmp", "obj\\u000_008.bmp",
        "obj\\u000_009.bmp", "obj\\u000_010.bmp", "obj\\u002_000.bmp", "obj\\u004_000.bmp",
        "hint_voice\\cu_0000.ogg", "hint_voice\\cu_0038.ogg", "hint_voice\\pa_0036.ogg"}},
      {"movie, staff roll and end", {"mov.pak", "obj\\x000_001.bmp", "obj\\v_000_000.bmp", "obj\\v_000_001.bmp"}},
      {"save, load and status pages",
       {"obj\\c000_000.bmp", "obj\\c000_001.bmp", "obj\\c000_002.bmp", "obj\\c000_003.bmp", "obj\\c000_004.bmp",
        "obj\\c000_005.bmp", "obj\\c000_006.bmp", "obj\\c000_008.bmp", "obj\\c000_009.bmp", "obj\\c000_010.bmp",
        "obj\\c000_011.bmp", "obj\\c000_012.bmp", "obj\\c000_013.bmp", "obj\\c001_000.bmp", "obj\\c001_001.bmp",
        "obj\\k000_000.bmp", "obj\\k000_001.bmp", "obj\\k000_002.bmp", "obj\\k000_003.bmp", "obj\\k000_004.bmp",
        "obj\\k000_005.bmp", "obj\\k000_006.bmp", "obj\\k000_007.bmp", "obj\\k000_008.bmp", "obj\\k000_009.bmp",
        "obj\\k000_010.bmp", "obj\\k000_011.bmp", "obj\\k000_012.bmp", "obj\\k000_013.bmp", "obj\\k000_014.bmp",
        "obj\\k000_015.bmp", "obj\\k001_001.bmp", "obj\\k002_000.bmp"}},
      {"options and help",
       {"obj\\c000_026.bmp", "obj\\c000_027.bmp", "obj\\c000_028.bmp", "obj\\c000_029.bmp", "obj\\c000_030.bmp",
        "obj\\c000_031.bmp", "obj\\c000_032.bmp", "obj\\c000_033.bmp", "obj\\c000_034.bmp", "obj\\c000_035.bmp",
        "obj\\c000_036.bmp", "obj\\c000_037.bmp", "obj\\c000_039.bmp", "se\\se_264.ogg", "bgm\\BGM_002.ogg",
        "obj\\u000_000.bmp", "obj\\u000_001.bmp", "obj\\u001_000.bmp", "obj\\u001_001.bmp", "obj\\u001_002.bmp",
        "obj\\u001_003.bmp", "obj\\u001_004.bmp", "obj\\u001_005.bmp"}},
      {"galleries and music room",
       {"obj\\c000_017.bmp", "obj\\c000_018.bmp", "obj\\c000_019.bmp", "obj\\c000_020.bmp", "obj\\c000_021.bmp",
        "obj\\c000_022.bmp", "obj\\c000_023.bmp", "obj\\c000_024.bmp", "obj\\c000_025.bmp", "obj\\c012_000.bmp",
        "obj\\c013_000.bmp", "bgm\\Pelotrin_Full_Vo Off.ogg"}},
      {kDeveloperScreens, {"bg\\bg00e1.bmp", "bg\\bg05m.bmp", "effect\\effect53.bmp"}},
      {"save thumbnails of the week's screens",
       {"obj\\small\\bg\\bg06m.bmp", "obj\\small\\bg\\bg06mk.bmp", "obj\\small\\bg\\bg00m.bmp",
        "obj\\small\\bg\\bg00m1k.bmp", "obj\\small\\sc\\me010.bmp", "obj\\small\\sc\\na010.bmp"}},
  };
  // The home screen and the happening show the morning's backdrop; the command samples turn the
  // noise layer on.
  for (const char* screen : {"home and hint window", "happening"}) {
    const std::vector<std::string> morning = BackdropFiles('m');
    // The names in the loop must match the keys above letter for letter, because operator[] would
    // silently create a new group for an unknown one. The happening, for example, grows from four
    // paths to eleven.
    groups[screen].insert(groups[screen].end(), morning.begin(), morning.end());
  }
  groups[kDeveloperScreens].push_back(kNoisePicture);
  return groups;
}

}  // namespace

const std::map<std::string, std::vector<std::string>>& ScreenInventory() {
  // Built on the first call and then shared. It is const, so callers cannot change the groups for
  // each other.
  static const std::map<std::string, std::vector<std::string>> inventory = BuildScreenInventory();
  return inventory;
}

// Both ends of each range are inclusive. Several ranges carry on where the screen groups stop:
// those list h001_000 to h001_005, and the first loop here adds 006 to 025. When a range is
// changed, the matching group needs a look too, or a number may be left out or listed twice.
std::vector<std::string> NumberedInventory() {
  std::vector<std::string> paths;
  for (int n = 6; n <= 25; ++n) paths.push_back(Numbered("obj\\h001_%03d.bmp", n));
  for (int n = 12; n <= 20; ++n) paths.push_back(Numbered("obj\\m000_%03d.bmp", n));
  for (int n = 1; n <= 24; ++n) paths.push_back(Numbered("obj\\staffr\\%04d.bmp", n));
  for (int n = 2; n <= 19; ++n) paths.push_back(Numbered("obj\\x000_%03d.bmp", n));
  for (int n = 1; n <= 18; ++n) paths.push_back(Numbered("bgm\\bgm_%03d.ogg", n));
  for (int n = 1; n <= 6; ++n) {
    paths.push_back(Numbered("cfg\\hint%d.txt", n));
    paths.push_back(Numbered("cfg\\cgview%d.txt", n));
    paths.push_back(Numbered("cfg\\playview%d.txt", n));
  }
  // The evening's and the night's backdrops, which any story script may ask for.
  for (const char time : {'e', 'n'}) {
    // The morning's files are left out here because the screen groups already hold them.
    const std::vector<std::string> backdrop = BackdropFiles(time);
    paths.insert(paths.end(), backdrop.begin(), backdrop.end());
  }
  return paths;
}

// Returns paths in command order and keeps duplicates, so a picture used twice is listed twice. It
// relies on GetCommandAt giving a valid command for each index below GetCount, and on the commands
// whose first string is read having one.
std::vector<std::string> FilesAScriptOpens(CAdvCommandControl& script) {
  // Command types whose first string holds bare names, one to a line, mapped to the folder put in
  // front of each name. The extension .ogg is added during the split.
  static const std::map<int, std::string> kLists = {{46, "bgm\\"}, {47, "se\\"}, {48, "voice\\"}};
  // Stage picture, background, character, picture and strip animation.
  static const std::set<int> kLayerCommands = {
      AdvCommandType(AdvCommandId::kBackground), AdvCommandType(AdvCommandId::kBackgroundPicture),
      AdvCommandType(AdvCommandId::kCharacter), AdvCommandType(AdvCommandId::kPicture),
      AdvCommandType(AdvCommandId::kFrameStrip)};
  constexpr int kStageCommand = AdvCommandType(AdvCommandId::kBackground);
  constexpr int kNoiseCommand = AdvCommandType(AdvCommandId::kNoiseOn);
  std::vector<std::string> files;
  for (int i = 0; i < script.GetCount(); ++i) {
    const CAdvCommand& c = *script.GetCommandAt(i);
    if (c.type == kNoiseCommand) files.push_back(kNoisePicture);
    // A backdrop's background picture stands for the whole backdrop of its time of day.
    if (c.type == kStageCommand)
      if (const std::vector<std::string> backdrop = BackdropForPicture(c.sargs[0]); !backdrop.empty()) {
        // The seven files already include the background itself, so the command is finished here.
        // Going on would list that background a second time and add a reduced copy for it.
        files.insert(files.end(), backdrop.begin(), backdrop.end());
        continue;
      }
    if (const auto list = kLists.find(c.type); list != kLists.end()) {
      std::string names = c.sargs[0];
      // Splits on "\r\n". With "a\r\nb" the first pass takes "a" and moves start to 3, and the
      // second finds no separator, takes "b" up to the end and moves start past the size, which
      // ends the loop. An empty string never enters it.
      for (size_t start = 0; start < names.size();) {
        size_t end = names.find("\r\n", start);
        if (end == std::string::npos) end = names.size();
        // The length test drops blank lines, which would otherwise become a path with no name,
        // such as bgm\.ogg. For type 46 the name "a" becomes bgm\a.ogg.
        if (end > start) files.push_back(list->second + names.substr(start, end - start) + ".ogg");
        start = end + 2;
      }
      // The strings of a list command are not full paths, so they must not reach the extension
      // test below.
      continue;
    }
    // Looks at every string of the command, whatever its type, and keeps those that end like a
    // picture or a sound. The thumbnail rule after it reads only the first string: a background
    // command with bg\bg06m.bmp gives that path and also obj\small\bg\bg06m.bmp.
    for (const std::string& text : c.sargs)
      if (EndsWith(text, ".bmp") || EndsWith(text, ".ogg")) files.push_back(text);
    // A picture layer is drawn from its reduced copy into a save's thumbnail.
    if (kLayerCommands.count(c.type) != 0 && EndsWith(c.sargs[0], ".bmp")) files.push_back("obj\\small\\" + c.sargs[0]);
  }
  return files;
}

}  // namespace sampleinventory
