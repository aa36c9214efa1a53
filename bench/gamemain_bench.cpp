// The level loop: the CPU time of one frame of an empty level (input, the update of every
// object list, the frame's drawing, everything but presenting it), and the time from process
// start to the first level frame on the sample data set (the whole program, headless, with the
// title's wait passed on the fixed-step clock; the time includes the shutdown after that frame).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/gamemain.h"
#include "core/init.h"
#include "core/memory.h"
#include "Pc/display.h"
#include "Pc/pcinput.h"
#include "Pc/timer.h"
#include "Pc/winmain.h"
#include "platform/win32/window.h"
#include "render/dbuffer.h"
#include "skater/video.h"

namespace {

namespace fs = std::filesystem;

fs::path BuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// A scratch copy of the run folder; empty when the sample data set is not built.
fs::path ScratchRunFolder() {
  fs::path play = BuildFolder() / "play";
  if (!fs::exists(play / "data" / "Demo.pkr")) return {};
  char pattern[] = "/tmp/qvbench-XXXXXX";
  if (!mkdtemp(pattern)) return {};
  fs::path dir = pattern;
  fs::copy(play, dir, fs::copy_options::recursive);
  return dir;
}

LRESULT CALLBACK BenchWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

bool SetUpGameOnce() {
  static int state = 0;
  if (state) return state > 0;
  state = -1;
  setenv("SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "offscreen", 1);
  static fs::path dir = ScratchRunFolder();
  if (dir.empty() || chdir(dir.c_str()) != 0) return false;
  atexit([] { fs::remove_all(dir); });
  WNDCLASSA c = {};
  c.lpfnWndProc = BenchWindowProc;
  c.lpszClassName = "QuarvelBench";
  RegisterClassA(&c);
  HWND window = CreateWindowExA(0, "QuarvelBench", "Quarvel bench", WS_POPUP, 0, 0, 640, 480, nullptr,
                                nullptr, nullptr, nullptr);
  InitDirectInput(window, nullptr);
  WINMAIN_InitDirectDraw(window);
  WINMAIN_InitDirect3D(1);
  Init_AtStart();
  state = 1;
  return true;
}

void BM_EmptyLevelFrame(benchmark::State& state) {
  if (!SetUpGameOnce()) {
    state.SkipWithError("the sample data set is not built");
    return;
  }
  // Other benchmarks share the pool: the game's heaps are set up afresh for this run.
  Mem_CreatePool();
  Init_SplitHeaps(16);
  Init_HardReset();
  Db_Init(0, 0, 1);
  GNumPlayers = 1;
  Video_AllocStreams();
  CreateSkaters();
  StartLevel();
  for (auto _ : state) {
    WINMAIN_PumpMessages();
    PcSys_UpdateTicksFromClock();
    D3DTIMER_UpdateFrameRate();
    ReadInput();
    UpdateFrame();
    Db_BeginGameFrame();
    DrawFrame();
    PlayQueuedFMV();
    GLevelState = 0;
  }
  Init_HardReset();
}
BENCHMARK(BM_EmptyLevelFrame)->Unit(benchmark::kMicrosecond);

void BM_StartupToFirstFrame(benchmark::State& state) {
  fs::path dir = ScratchRunFolder();
  if (dir.empty()) {
    state.SkipWithError("the sample data set is not built");
    return;
  }
  std::string command = "cd '" + dir.string() +
                        "' && SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=dummy "
                        "ALSOFT_DRIVERS=null QUARVEL_FRAMES=1 QUARVEL_FRAMETICKS=2 '" +
                        (BuildFolder() / "quarvel").string() + "' > /dev/null 2>&1";
  for (auto _ : state) {
    int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the program did not end cleanly");
      break;
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
