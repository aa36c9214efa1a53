#include "frontend/shell.h"

#include <cstring>

#include "core/gamemain.h"
#include "core/crowd.h"
#include "core/fileio.h"
#include "core/gameservices.h"
#include "core/sfx.h"
#include "core/init.h"
#include "core/memory.h"
#include "Pc/display.h"
#include "Pc/endscreen.h"
#include "Pc/sprite.h"
#include "render/dbuffer.h"
#include "Pc/log.h"

int GShellMusicVoice = -1;

namespace {

const SDeck Decks[1][2] = {{{"d1bdk0.bmp", "Plain"}, {"d1bdk1.bmp", "Stripes"}}};

}  // namespace

// The stand-in shell has one screen: it launches the first level as a practice game for one
// player; when the player leaves it, the closing screen is shown on the way out.
void FrontEnd2_Run() {
  GGameType = 2;
  GNumPlayers = 1;
  FrontEnd2_LaunchLevel(0);
  // The shell's screens draw into display buffers of their own size again.
  Db_Init(0, 0, 1);
  PcSys_RunDemoEndScreen();
}

void FrontEnd2_LaunchLevel(int level) {
  Init_HardReset();
  LaunchGame(level);
}

const SDeck* FrontEnd2_GetDeck(int set, int deck) {
  if (set != 0) {
    QASSERT(0, "illegal set number");
    return nullptr;
  }
  if (deck < 0 || deck > 1) {
    QASSERT(0, "illegal deck number");
    return nullptr;
  }
  return &Decks[set][deck];
}

void Front_ShowBitmap(const char* fileName) {
  // The file whole, as a full-screen sprite (which takes the buffer over), drawn for two
  // frames behind everything else and released.
  int32_t size = FileIO_Open(fileName);
  if (size <= 0) {
    Log_Printf("\nFile %s not found", fileName);
    return;
  }
  auto* data = static_cast<uint8_t*>(Mem_Alloc(size, 1, 1, nullptr));
  if (!data) return;
  FileIO_Load(data);
  FileIO_Sync();
  auto* sprite = new D3DSprite(data, size, fileName, 0);
  for (int frame = 0; frame < 2; frame++) {
    Db_BeginFrame();
    sprite->Draw(pDoubleBuffer->ViewOT, 0, 0);
    Db_EndFrame();
  }
  delete sprite;
}


int SoftResetFlag;

// Until the shell's reset chord is built, only the flag asks for a reset.
bool Front_CheckSoftReset() { return SoftResetFlag != 0; }
void Front_ClearSoftReset() { SoftResetFlag = 0; }

// The stand-in shell plays no music loop, so there is no fade to step.
void FrontEnd2_UpdateMusic() {}
