# Sourced by the scripts: the repository's root, the build's job count, and the settings every
# headless test run takes.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
# Tests run two to a core: many of them wait on sound, timers or the program they started, and
# each must pass on a busy machine anyway.
test_jobs=$((jobs * 2))

# The checking builds keep line tables only: enough for sanitizer and debugger stack traces, and
# a third of the disk that full debug information takes (a CI machine's disk can be small).
debug_line_tables=(-DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)
# The builds of the test command compile each target's sources together, 16 to a unit (CMake's
# unity builds): the headers every source includes are read and their code generated once per unit
# rather than once per source, which cuts the sanitizer build's CPU time several-fold.
unity_build=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16)
relwithdebinfo_line_tables=("-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

# Says how much disk is left where the builds go, so a failed build's log shows whether the disk
# filled.
report_disk() {
  echo "disk: $(df -h --output=avail "$root" | tail -1 | tr -d ' ') free under $root" >&2
}

headless() {
  export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VELMORA_HEADLESS=1
}

# True when the folder holds at least one of the game's data folders, loose or packed as
# <name>.pak, matched without regard to case as on Windows; otherwise says why on stderr.
game_data_folders=(cfg scr bg obj sys bgm se voice hint_voice)
check_game_folder() {
  local folder="$1" entry lower name
  if [ ! -d "$folder" ]; then
    echo "scripts/play: there is no folder $folder" >&2
    return 1
  fi
  while IFS= read -r entry; do
    lower="${entry,,}"
    for name in "${game_data_folders[@]}"; do
      if { [ "$lower" = "$name" ] && [ -d "$folder/$entry" ]; } ||
        { [ "$lower" = "$name.pak" ] && [ -f "$folder/$entry" ]; }; then
        return 0
      fi
    done
  done < <(ls -A "$folder" 2>/dev/null)
  echo "scripts/play: $folder holds none of the game's data folders (${game_data_folders[*]}, or their .pak archives)" >&2
  return 1
}

# Runs one phase of a script and says how long it took: wall time and the CPU time of every
# process it started, so a slow CI run shows which phase to look at.
phase() {
  local name="$1" start status=0
  shift
  start=$(date +%s)
  local t0 t1
  t0=$(awk '{print $14+$15+$16+$17}' /proc/$$/stat)
  "$@" || status=$?
  t1=$(awk '{print $14+$15+$16+$17}' /proc/$$/stat)
  echo "phase $name: $(( $(date +%s) - start )) s wall, $(( (t1 - t0) / $(getconf CLK_TCK) )) s CPU" >&2
  return $status
}
