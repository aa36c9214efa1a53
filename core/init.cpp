/*
 * Brings the game's modules up once at start and tears down what a level or a whole game left
 * behind. Start-up creates the memory pool, divides it into heaps and then initialises the
 * modules. Later resets run through Init_Cleanup, which stops sound and film, empties the object
 * lists and then frees more or less loaded data according to its type. Init_HardReset is that
 * cleanup at full strength followed by a fresh set-up.
 */
#include "core/init.h"

#include "core/gamemain.h"
#include "core/crowd.h"
#include "core/fileio.h"
#include "core/gameservices.h"
#include "core/sfx.h"
#include "core/memory.h"
#include "core/misc.h"
#include "core/music.h"
#include "core/pad.h"
#include "core/spool.h"
#include "core/spoolqueue.h"
#include "core/util.h"
#include "core/views.h"
#include "createskater/create.h"
#include "frontend/front.h"
#include "frontend/gamefmv.h"
#include "frontend/loadgame.h"
#include "frontend/shell.h"
#include "modes/card.h"
#include "modes/career.h"
#include "modes/panel.h"
#include "objects/bit.h"
#include "objects/camera.h"
#include "objects/campt.h"
#include "objects/gameobject.h"
#include "objects/trigger.h"
#include "Pc/hostfile.h"
#include "Pc/log.h"
#include "Pc/psxlib.h"
#include "render/dbuffer.h"
#include "render/model.h"
#include "render/fade.h"
#include "render/font.h"
#include "render/m3dcolij.h"
#include "render/m3dzone.h"
#include "render/palette.h"
#include "skater/rail.h"
#include "skater/tricks.h"
#include "skater/video.h"

void Init_AtStart() {
  Mem_CreatePool();
  if (!MemoryPool) {
    Log_Printf("Could not take the %u-byte memory pool\n", (unsigned)MEM_POOL_SIZE);
    Mem_OutOfMemory(255, 0, 0);
  }
  MMU_InitCards();
  pCurrentViewport = &Viewports[0];
  // Heap 0 gets 16 bytes, of which 8 are a block header, so it starts with one free block of 8
  // bytes. Heap 1 gets the other 4194288.
  Init_SplitHeaps(16);
  Pad_Init();
  PCinitHook();
  // The console-graphics start-up; none of it has an effect on this platform, and the
  // vertical-blank callback is never called.
  PsxLib_ResetGraphics(0);
  Db_InstallDrawCallback();
  const SRect16 frameMemory = {0, 0, 1024, 512};
  PsxLib_ClearImage(&frameMemory, 0, 0, 0);
  PsxLib_SetVBlankCallback(Util_VBlankHandler);
  PsxLib_SetDisplayEnable(1);
  Camera_SeedRandom(652973);
  SFX_Init();
  FileIO_Init();
  Gamefmv_Init();
  M3dInit_Init();
  Redbook_Init();
  Career_Reset();
  Misc_ClearVideoRestart();
}

// Rebuilding the free lists forgets every block handed out before, so no pointer into either heap
// may be used after this. n must be above 8 to hold a header, and a multiple of 4 to keep heap 1's
// blocks aligned.
void Init_SplitHeaps(int n) {
  HEAPBOT[0] = MemoryPool;
  HEAPTOP[0] = HEAPBOT[1] = MemoryPool + n;
  HEAPTOP[1] = MemoryPool + MEM_POOL_SIZE;
  Mem_InitHeaps();
  // A weakly declared variable has a null address when nothing defines it, so the address is
  // tested before the write.
  if (&GNewTotal) GNewTotal = 0;
  TrigEntryBytes = 0;
  PalNodeBytes = 0;
  TextureNodeMemory = 0;
  if (&BitMemoryBytes) BitMemoryBytes = 0;
}

void Init_HardReset() {
  Init_Cleanup(CLEANUP_HARD);
  Db_FreeBuffers();
  Spool_Reset();
  Fade_Reset();
  PsxLib_HardResetHook();
  SFX_Init();
  Pal_Init(256, 80);
  Font_ResetQueue();
}

void Init_Cleanup(int type) {
  pCurrentViewport = &Viewports[0];
  pCurrentViewport->projection = 256;
  SFX_StopAll();
  GShellMusicVoice = -1;
  Gamefmv_StopMovie();
  Redbook_Stop();
  // The objects go first, so their destructors run before the triggers are freed and before a hard
  // cleanup clears the spooled regions.
  Init_CheckLeftovers();
  Trig_FreeTriggers();
  Campt_ResetForLevel();

  if (type == CLEANUP_HARD) {
    Log_Printf("\nDOING A HARD CLEANUP in Init_Cleanup\n");
    SFX_SetReverb(0);
    // The loop takes each pointer by reference, so the slot itself becomes null and a later hard
    // cleanup does not free the skater twice.
    for (CCustomSkater*& custom : GPlayerCustomSkaters) {
      if (custom) {
        Create_FreeSkater(custom);
        custom = nullptr;
      }
    }
    Front_FreeHudImages();
    Spool_ClearAllRegions();
    // The spooler's sequence list goes with the regions that hold the sequence chunks.
    Trig_UnloadFile();
    Video_FreeStreams();
    UnloadTricks();
    SFX_StopAndCloseBank();
    SFX_CloseLevelBank();
    Front_DeleteMenus();
    Pal_Shutdown();
    PsxLib_CleanupHook();
  }
  if (type == CLEANUP_SOFT) Spool_ClearEnviros();

  // The seed is the same constant after each cleanup, so the random sequence starts from the same
  // point.
  Util_SeedRandom(UTIL_LEVEL_SEED);
  Trig_ClearRestartPoints();
  Fade_Reset();

  if (type == CLEANUP_PARK) {
    TrickOb_Cleanup();
    for (CItem* item = EnviroItemChain; item; item = item->mNext) item->mRenderFlags &= ~0x0400;
  }
  TrickOb_DeleteAll();
  if (type == CLEANUP_HARD || type == CLEANUP_SOFT) {
    M3dZone_ClearAll();
    Rail_DeleteAll();
  }

  GLevelFrameCount = 0;
  Pad_ClearAll();
  SuspendDistance = 13000;
  GWaterLevel[0] = GWaterLevel[1] = 0x7FFFFFFF;
}

// Each list is emptied as far as possible before any of them is checked, so an object that another
// list's deletions remove is not reported.
void Init_CheckLeftovers() {
  QV_SERVICE(NETGAME_ClearPlayers);
  Init_DeleteUnprotected(MechList);
  Init_DeleteUnprotected(CameraList);
  Init_DeleteUnprotected(BaddyList);
  Init_DeleteUnprotected(EnvironmentalObjectList);
  Init_DeleteUnprotected(BackgroundList);
  Init_DeleteUnprotected(PowerUpList);
  Init_DeleteUnprotected(SuspendedList);
  QASSERT(!MechList, "Leftover protected members of MechList");
  QASSERT(!CameraList, "Leftover protected members of CameraList");
  QASSERT(!BaddyList, "Leftover protected members of BaddyList");
  QASSERT(!BackgroundList, "Leftover protected members of BackgroundList");
  QASSERT(!EnvironmentalObjectList, "Leftover protected members of EnvironmentalObjectList");
  QASSERT(!PowerUpList, "Leftover protected members of PowerUpList");
  QASSERT(!SuspendedList, "Leftover protected members of SuspendedList");
  TrickOb_Cleanup();
  Rail_Cleanup();
  Bit_CleanupLevel();
  Mess_DeleteAllMessages();
}

void Init_DeleteUnprotected(CGameObject* head) {
  for (CGameObject* o = head; o;) {
    // The link is read before the delete, since the object's memory is gone afterwards. Deleting
    // one object must not also delete the next one in the list.
    CGameObject* next = Obj_Next(o);
    if (!(o->mStateFlags & OBJ_PROTECTED)) delete o;
    o = next;
  }
}
