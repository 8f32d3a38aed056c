// The options screen's text page in the game's own window and Direct3D device (SDL's dummy video
// driver), on the options and system screens' sample pictures and the message window: one frame
// (the screen's update, its draw into the back buffer and the present) while the page's sample
// text reveals, against a memcpy of one 800x600x4 frame (x_memcpy; goal within 6).
#include <benchmark/benchmark.h>

#include <functional>
#include <optional>

#include "bench/BenchSupport.h"
#include "engine/foundation/CallbackRegistry.h"
#include "engine/foundation/Startup.h"
#include "engine/foundation/ThreadList.h"
#include "engine/scene/SceneManager.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/software/BlendTables.h"
#include "engine/software/VideoMemory.h"
#include "game/screens/options/ConfigScene.h"
#include "game/screens/options/OptionsScreens.h"
#include "game/screens/options/TextConfigPage.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameMain.h"
#include "platform/kernel/CommandLine.h"
#include "tools/sample-data/lib/SampleOptions.h"
#include "tools/sample-data/lib/SampleSystem.h"
#include "tools/sample-data/lib/SampleTalkWindow.h"

namespace {

// The game object running the body in place of its frame loop.
class CBenchGame : public CGameMain {
 public:
  explicit CBenchGame(std::function<void(CBenchGame&)> body) : m_Body(std::move(body)) {}
  void Main() override {
    ApplyConfig();
    m_Body(*this);
  }

 private:
  std::function<void(CBenchGame&)> m_Body;
};

class CBenchApp : public CGameApp {
 public:
  explicit CBenchApp(std::function<void(CBenchGame&)> body) : m_Body(std::move(body)) {}
  void Main() override {
    CBenchGame game(m_Body);
    game.Run();
  }

 private:
  std::function<void(CBenchGame&)> m_Body;
};

// One frame as the loop runs it, without its pacing.
void Frame(CGameMain& game) {
  game.UpdateInput();
  game.GetSceneManager()->Update();
  CScreenRenderer* renderer = game.GetRenderer();
  if (renderer->BeginScene()) {
    game.GetSceneManager()->Draw();
    renderer->EndScene();
  }
  renderer->Present();
}

void TextPageFrame(benchmark::State& state, CGameMain& game, CTextConfigPage& page) {
  int revealing = 0, frames = 0;
  bench::Interleaved(state, "memcpy", bench::CopyFrame, [&] {
    Frame(game);
    revealing += page.GetSample().IsAppearing() ? 1 : 0;
    ++frames;
  });
  state.counters["revealing_share"] = frames > 0 ? static_cast<double>(revealing) / frames : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  bench::PinVideoDriver();
  platform::SetCommandLineFromArgs(1, argv);
  // As the game's entry does.
  AddStartupCallback(MakeFunctionCallback(InitBlendTables));
  InstallDirectDrawVideoMemory();
  CStartup startup(nullptr, nullptr, GetCommandLineA(), 0);
  COuterSceneTable::Add(OptionsScreenRows());
  bench::TempFolder folder;
  sampledata::SampleDataWriter writer(folder.Path());
  sampledata::AddSystemPictures(writer);
  sampledata::AddOptionsPictures(writer);
  sampledata::AddTalkWindowSamples(writer);
  if (folder.Path().empty() || !writer.Write()) return 1;

  benchmark::Initialize(&argc, argv);
  int status = 0;
  CBenchApp app([&status](CBenchGame& game) {
    game.GetConfig()->SetAutoSave(false);
    // A line revealed a character a frame, the next one as soon as it is whole: the sample never
    // rests.
    game.GetConfig()->m_TextSpeed = 50;
    game.GetConfig()->m_AutoWait = 100;
    game.ChangeScene(OuterSceneType::kConfig, kNoTransition);
    Frame(game);
    auto* screen = dynamic_cast<CConfigScene*>(game.GetSceneManager()->GetCurrentScene());
    CTextConfigPage* page = nullptr;
    if (screen != nullptr) {
      screen->OpenPage(1);
      for (int i = 0; i < 30; ++i) Frame(game);
      page = dynamic_cast<CTextConfigPage*>(screen->GetPage(1));
    }
    if (page == nullptr || page->GetState() != CConfigPage::kShown) {
      status = 1;
    } else {
      benchmark::RegisterBenchmark("TextPageFrame", [&](benchmark::State& state) { TextPageFrame(state, game, *page); })
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(1.0);
      benchmark::RunSpecifiedBenchmarks();
    }
    game.Quit();
  });
  app.Run();
  GetThreadList().WaitAll();
  return status;
}
