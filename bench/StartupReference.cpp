// The reference for the game's start-up time: a plain SDL2 program that does the least a game
// must before its first frame (a window of the game's size and the audio device at the game's
// output format), shows one frame and quits.
//   StartupReference --frames N   instead shows N frames at 60 a second (an 800x600 picture
//                                 uploaded and presented each), then prints the CPU time the
//                                 frames took, in microseconds a frame (TitleMenuBench's
//                                 reference for the game at rest).
#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// N frames paced to 60 a second, as a game at rest presents them.
void ShowFrames(SDL_Renderer* renderer, int frames) {
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, 800, 600);
  std::vector<Uint32> picture(800 * 600, 0x336699u);
  const double start = CpuSeconds();
  const Uint64 frequency = SDL_GetPerformanceFrequency(), first = SDL_GetPerformanceCounter();
  for (int i = 0; i < frames; ++i) {
    picture[static_cast<size_t>(i)] ^= 1u;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    if (texture != nullptr) SDL_UpdateTexture(texture, nullptr, picture.data(), 800 * 4);
    SDL_RenderClear(renderer);
    if (texture != nullptr) SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    const Uint64 due = first + frequency * static_cast<Uint64>(i + 1) / 60, now = SDL_GetPerformanceCounter();
    if (due > now) SDL_Delay(static_cast<Uint32>((due - now) * 1000 / frequency));
  }
  std::printf("%.1f\n", (CpuSeconds() - start) * 1e6 / frames);
  if (texture != nullptr) SDL_DestroyTexture(texture);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 2 && std::strcmp(argv[1], "--frames") == 0 ? std::atoi(argv[2]) : 0;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600, 0);
  SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  SDL_AudioDeviceID audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (renderer != nullptr) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (frames > 0) ShowFrames(renderer, frames);
  }
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
  }
  if (audio != 0) SDL_CloseAudioDevice(audio);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) SDL_DestroyWindow(window);
  SDL_Quit();
  return window != nullptr && audio != 0 ? 0 : 1;
}
