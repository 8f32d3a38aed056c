# Sourced by the scripts: the repository's root, the build's job count, and the settings every
# headless test run takes.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

headless() {
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VELMORA_HEADLESS=1
}
