#include "frontend/loadgame.h"

#include "core/gamemain.h"
#include "core/memory.h"
#include "core/util.h"
#include "frontend/leveltable.h"
#include "objects/bit.h"
#include "objects/trigger.h"
#include "parkeditor/editorglobal.h"
#include "render/dbuffer.h"
#include "render/dynamiclogo.h"
#include "skater/rail.h"

int GLoadAborted;
void* GHudPictures[3];
int LoadGameCount;

// The level has no model files of its own yet: the load sets up the display buffers for the
// level and its player count (the loading screen draws through them), empties the effect lists,
// loads the level's trigger file and runs its level-start lists, parses the node graph, builds
// the rails, creates the skaters, places them at the restart point and takes the demo when one
// is due. The HUD pictures are blocks that stand for the three pictures.
void front_loadgame() {
  LoadGameCount++;
  Db_Init(0, 0, 1);
  Util_SeedRandom(UTIL_LEVEL_SEED);
  Bit_InitSystem();
  // A generated park brings its trigger file in memory and runs no level-start lists.
  if (!CustomParkLevel && GLevel >= 0 && GLevel < LEVEL_TABLE_ROWS && GLevelTable[GLevel].modelFile[0]) {
    Trig_LoadFile(GLevelTable[GLevel].modelFile);
    Trig_RunAutoexec();
  }
  Trig_ParseNodes();
  Rail_SetupRails();
  CreateSkaters();
  Trig_ExecuteRestart();
  LoadDemo();
  for (void*& picture : GHudPictures)
    if (!picture) picture = Mem_Alloc(64, 0, 1, nullptr);
  // The level's textures are in place: the sponsor boards take the skaters' logos.
  DynamicLogo_ReplaceLogos();
}

