/*
 * Runs the pause side of play: entering and leaving pause, the pause, restart-point and sound
 * screens, the missing-controller notice and the demo-mode text. Front_Update reads one frame of
 * input through Front_ReadInput, then GFrontMode picks the handler; modes without a case here go
 * to Front_UpdateOtherMode. A handler returns true to ask for play again, and Front_Update answers
 * with a single Front_Resume at its end, which also frees the menus. Front_Draw switches on the
 * same mode, so changing the mode changes both input and picture.
 */
#include "frontend/pause.h"

#include <cstdio>

#include "core/gamemain.h"
#include "core/gameservices.h"
#include "core/music.h"
#include "core/pad.h"
#include "core/sfx.h"
#include "core/util.h"
#include "frontend/endrun.h"
#include "frontend/front.h"
#include "frontend/ingamemenu.h"
#include "frontend/loadgame.h"
#include "frontend/mouse.h"
#include "frontend/shell.h"
#include "modes/career.h"
#include "modes/dxplay.h"
#include "modes/message.h"
#include "modes/netgame.h"
#include "modes/tag.h"
#include "objects/trigger.h"
#include "Pc/log.h"
#include "Pc/timer.h"
#include "render/image.h"
#include "skater/ruvak.h"
#include "skater/video.h"

CInGameMenu* PauseMenu;
CInGameMenu* RestartMenu;
int PausingPad;
int FrontFrameCounter;
int InGameResetStart;
int InGameResetArmed;
int PausedByPeer;
SSongPosition SoundScreenMusicPosition;

// The skip-to-restart cheat flag; pausing clears it (the cheat code owns it once built).
__attribute__((weak)) int GCheatSkipToRestart;

namespace {

constexpr int kGameHorse = 7;
constexpr int kSoundBack = 2;
constexpr int kSoundAccept = 5;

bool Pressed(int button) {
  return Pads[0].buttons[button].pressed || Pads[1].buttons[button].pressed;
}
// Clears the press on both pads, so a later reader in the same frame won't act on it again; the
// held state is untouched.
void Consume(int button) { Pads[0].buttons[button].pressed = Pads[1].buttons[button].pressed = 0; }

bool PadConnected(int pad) { return Pads[pad].kind != 0; }
// Pad 1 is always required, pad 2 just when two play.
bool NeededPadsConnected() { return PadConnected(0) && (GNumPlayers != 2 || PadConnected(1)); }

// Both buttons must be held on the same pad. It reads held, which Consume leaves alone, so
// Front_ReadInput taking the start press doesn't break the chord.
bool Chord(int pad) { return Pads[pad].buttons[PAD_START].held && Pads[pad].buttons[PAD_SELECT].held; }

bool Accepted(CInGameMenu* menu, const char* text) { return menu && menu->IsSelected(text); }

int DemoCountdown = 48;

// The restart-point menu lists the level's restart points but the demo ones.
void OpenRestartMenu() {
  delete RestartMenu;
  RestartMenu = new CInGameMenu(256, 0, 0, 335, 256, 18);
  QASSERT(GNumRestartPoints > 0, "No restarts listed");
  for (int i = 0; i < GNumRestartPoints && RestartMenu->count < INGAME_MENU_ENTRIES; i++) {
    const char* name = GRestartPoints[i];
    // Names are compared on their first three letters whatever their case, so "DE_" is skipped as
    // well as "de_".
    if (!name || Util_StrEqualNoCase(name, "de_", 3)) continue;
    RestartMenu->AddEntry(name);
  }
  // With nothing to list the mode stays as it was and the pause menu remains. A RestartMenu that
  // survives this has at least one entry, which UpdateRestartMenu relies on when it indexes the
  // selected one.
  if (RestartMenu->count == 0) {
    delete RestartMenu;
    RestartMenu = nullptr;
    return;
  }
  RestartMenu->Centre();
  Front_SetMode(__LINE__, 2);
}

// Ends the run and banks each skater's landed total. The total is zeroed once added, so it can't
// be counted twice. GState 1 also stops Front_Update from opening a new pause in mode 0.
void EndRun() {
  GameOver();
  Front_EndLevel();
  GState = 1;
  for (CRuvak* s : GSkaters) {
    if (!s) continue;
    s->mPanel.mScore += static_cast<uint32_t>(s->mPanel.mLandedTotal);
    s->mPanel.mLandedTotal = 0;
  }
}

// Returns true when the frame ends as a resume.
bool UpdatePauseMenu(const SFrontInput& in) {
  if (!GamePaused) return true;
  if (!NeededPadsConnected()) {
    Front_SetMode(__LINE__, 4);
    return false;
  }
  // While L1 is held Front_ReadInput returns early without consuming anything, so the presses are
  // dropped here instead of acting once L1 is let go.
  if (Pads[0].buttons[PAD_L1].held) {
    for (SPad& pad : Pads) Pad_ClearPressed(&pad);
    return false;
  }
  if (!Front_IsJoiningSide() && PauseMenu) PauseMenu->Update();
  if (in.accept && PauseMenu) {
    SFX_Play(kSoundAccept, 4096, 0);
    // The end screens that the run's end opens keep play paused.
    if (Accepted(PauseMenu, "End Run")) {
      EndRun();
      return false;
    }
    if (Accepted(PauseMenu, "Continue")) return true;
    if (Accepted(PauseMenu, "Retry") || Accepted(PauseMenu, "Restart Competition")) {
      Front_Reset();
      GLevelState = 7;
      QV_SERVICE(ResetContestIfCompetition);
      return true;
    }
    if (Accepted(PauseMenu, "Sound Levels")) {
      // Remembers the place in the song before the sound screen pauses or skips music; SoundBack
      // returns to it.
      Redbook_GetPosition(&SoundScreenMusicPosition);
      Front_SetMode(__LINE__, 47);
      return false;
    }
    if (Accepted(PauseMenu, "End Game")) {
      FrontFrameCounter = 0;
      EndScreenFrames = 0;
      HorsePad2Blocked = 0;
      Front_SetMode(__LINE__, 14);
      return false;
    }
    if (Accepted(PauseMenu, "skip to restart")) OpenRestartMenu();
    return false;
  }
  if (in.back) {
    SFX_Play(kSoundAccept, 4096, 0);
    return true;
  }
  return false;
}

// Leaves the sound screen for the pause menu. The music level is rebuilt from the stored volume
// because the screen may have set it to 0, and playback is unpaused before the saved position is
// restored.
void SoundBack() {
  SFX_Play(kSoundBack, 8192, 0);
  Front_SetMode(__LINE__, 1);
  GMusicLevel = 21 * GMusicVolume;
  Redbook_ApplyVolume();
  Redbook_Pause(0);
  Redbook_SetPosition(&SoundScreenMusicPosition);
}

void UpdateSoundScreen(const SFrontInput& in) {
  CInGameMenu* menu = SoundMenu;
  if (!menu) {
    Front_SetMode(__LINE__, 1);
    return;
  }
  menu->Update();
  const bool musicLine = menu->selected == 1;
  const bool sfxLine = menu->selected == 0;
  // Music is heard while the highlight is on a line that concerns it, at the level shown; on the
  // other lines it is silenced and paused. This runs each frame before the step below, so a
  // changed music level is heard on the next frame.
  if (musicLine || menu->IsSelected("Skip track")) {
    GMusicLevel = 21 * SoundLevel_Stored(SoundScreenMusic, 6);
    Redbook_ApplyVolume();
    Redbook_Pause(0);
  } else {
    GMusicLevel = 0;
    Redbook_ApplyVolume();
    Redbook_Pause(1);
  }
  int step = 0;
  if (Pressed(PAD_LEFT)) step = -1;
  if (Pressed(PAD_RIGHT)) step = 1;
  Consume(PAD_LEFT);
  Consume(PAD_RIGHT);
  if (step && (sfxLine || musicLine)) {
    int& shown = sfxLine ? SoundScreenSfx : SoundScreenMusic;
    int next = shown + step;
    // Shown levels run from 0 to 10. At 10 a press to the right gives 11, which is ignored without
    // a sound.
    if (next >= 0 && next <= 10) {
      shown = next;
      if (sfxLine) {
        GSoundVolume = SoundLevel_Stored(shown, 12);
        GCareer.soundVolume = GSoundVolume;
        GSoundLevel = 1365 * GSoundVolume;
        // Played after the new level is stored.
        SFX_Play(kSoundAccept, 8192, 0);
      } else {
        GMusicVolume = SoundLevel_Stored(shown, 6);
        GCareer.musicVolume = GMusicVolume;
      }
    }
  }
  if (in.accept && menu->IsSelected("Skip track")) Redbook_NextSong();
  if (in.back || (in.accept && menu->IsSelected("Back"))) SoundBack();
}

bool UpdateRestartMenu(const SFrontInput& in) {
  if (!RestartMenu) {
    Front_SetMode(__LINE__, 1);
    return false;
  }
  RestartMenu->Update();
  if (in.accept) {
    // The restart point is looked up by the entry's text. Level state 7 is the same one Retry
    // sets, and returning true closes the pause.
    Trig_SetRestartPoint(RestartMenu->entries[RestartMenu->selected].text);
    GLevelState = 7;
    SFX_Play(kSoundAccept, 8192, 0);
    return true;
  }
  if (in.back) {
    SFX_Play(kSoundBack, 4096, 0);
    Front_SetMode(__LINE__, 1);
  }
  return false;
}

}  // namespace

bool Front_IsJoiningSide() { return NetGameActive && !GDxPlay.mHost; }

SFrontInput Front_ReadInput() {
  SFrontInput in{};
  // Returns all zeros and leaves the pad presses in place, for mode 18 and for the pause menu with
  // L1 held.
  if (GFrontMode == 18 || (GFrontMode == 1 && Pads[0].buttons[PAD_L1].held)) return in;
  if (!GameFrozen) {
    in.pause = Pressed(PAD_START);
    // If both pads press start in one frame, pad 1 counts as the pausing one.
    if (in.pause) PausingPad = Pads[0].buttons[PAD_START].pressed ? 0 : 1;
  }
  Consume(PAD_START);
  // Start counts as accept too, so in the pause menu it picks the highlighted line. It is read
  // from in.pause because the press itself has just been consumed.
  in.accept = Pressed(PAD_CROSS) || in.pause;
  Consume(PAD_CROSS);
  in.back = Pressed(PAD_TRIANGLE);
  Consume(PAD_TRIANGLE);
  // Accept wins when both arrive in one frame, so handlers never see the two together.
  if (in.accept) in.back = 0;
  in.any = in.accept || in.back;
  for (int button : {PAD_SQUARE, PAD_CIRCLE, PAD_SELECT, PAD_L1, PAD_L2, PAD_R1, PAD_R2}) {
    if (Pressed(button)) in.any = 1;
    Consume(button);
  }
  return in;
}

// Stops play and opens the pause menu, or the controller notice if a needed pad is missing.
// fromPeer is nonzero when the network host asked for the pause.
void Front_Pause(int fromPeer) {
  GamePaused = 1;
  PausedByPeer = fromPeer;
  Mouse_SetPauseCursor(1);
  for (CRuvak* s : GSkaters)
    if (s) s->mJumpLock = s->mGrindLock = GGameClock + 1;
  Mess_DeleteAllMessages();
  for (SPad& pad : Pads) Pad_ClearPressed(&pad);
  SFX_PauseAll();
  SFX_Play(kSoundBack, 4096, 0);
  for (int pad = 0; pad < 2; pad++)
    for (int motor = 0; motor < 2; motor++) Pad_StopMotor(pad, motor);
  GCheatSkipToRestart = 0;

  delete PauseMenu;
  PauseMenu = new CInGameMenu(256, 0, 0, 335, 256, 22);
  const char* retry = InCompetition() ? "Restart Competition" : "Retry";
  PauseMenu->AddEntry("Continue");
  PauseMenu->AddEntry(retry);
  PauseMenu->AddEntry("skip to restart");
  PauseMenu->AddEntry("Sound Levels");
  PauseMenu->AddEntry(GGameType == kGameHorse ? "End Game" : "End Run");
  if (!GCheatSkipToRestart) PauseMenu->Hide("skip to restart");
  if (NetGameActive) {
    PauseMenu->Hide(retry);
    PauseMenu->Hide("Sound Levels");
  }
  PauseMenu->Centre();
  PauseMenu->y += 13;

  if (NeededPadsConnected()) {
    Front_SetMode(__LINE__, 1);
    BlockPad1 = BlockPad2 = 0;
    // The pad that didn't pause is blocked. In game type 7, or when the pause came from the peer,
    // both stay free.
    if (GGameType != kGameHorse && !fromPeer) {
      if (PausingPad == 0)
        BlockPad2 = 1;
      else
        BlockPad1 = 1;
    }
  } else {
    Front_SetMode(__LINE__, 4);
  }
}

void Front_Resume() {
  GamePaused = 0;
  PausedByPeer = 0;
  Mouse_SetPauseCursor(0);
  BlockPad1 = BlockPad2 = 0;
  Front_SetMode(__LINE__, 0);
  delete PauseMenu;
  PauseMenu = nullptr;
  delete RestartMenu;
  RestartMenu = nullptr;
  // Sounds stay paused in level states 8, 4 and 3; the soft reset sets 8 just before resuming.
  // Retry's state 7 lets them go on.
  if (GLevelState != 8 && GLevelState != 4 && GLevelState != 3) SFX_ResumeAll();
  for (CRuvak* s : GSkaters)
    if (s) s->mJumpLock = GGameClock + 1;
}

void Front_Update() {
  FrontFrameCounter++;
  const SFrontInput in = Front_ReadInput();
  bool resume = false;

  // The in-game soft reset: start and select held together for two seconds.
  if (Chord(0) || Chord(1)) {
    if (!InGameResetArmed) {
      InGameResetArmed = 1;
      InGameResetStart = TotalVblanks;
    } else if (TotalVblanks - InGameResetStart > 120) {
      InGameResetArmed = 0;
      GLevelState = 8;
      Front_Reset();
      Front_RequestSoftReset();
      resume = true;
    }
  } else {
    InGameResetArmed = 0;
  }

  if (!resume) {
    switch (GFrontMode) {
      case 0:
        if (Video_IsPlayback()) {
          if (in.accept) {
            for (CRuvak* s : GSkaters)
              if (s) Video_Stop(s);
            GameFrozen = 0;
            Front_SwitchOnVideoScreen();
          }
        } else if (!GAttractMode && GState != 1) {
          // The joining side ignores its own start button and pauses when the host does. The hook
          // may be null, so it is tested before the call.
          const bool peer = Front_IsJoiningSide() && NETGAME_PauseRequested && NETGAME_PauseRequested(1);
          if ((in.pause && !Front_IsJoiningSide()) || peer) Front_Pause(peer ? 1 : 0);
        }
        break;
      case 1:
        resume = UpdatePauseMenu(in);
        break;
      case 2:
        resume = UpdateRestartMenu(in);
        break;
      case 4:
        if (NeededPadsConnected()) Front_SetMode(__LINE__, 1);
        break;
      case 47:
        UpdateSoundScreen(in);
        break;
      default:
        Front_UpdateOtherMode(in);
        break;
    }
  }
  // The network host lets play go on.
  if (!resume && GamePaused && Front_IsJoiningSide() && NETGAME_PauseRequested && NETGAME_PauseRequested(0))
    resume = true;
  // Handlers only report a resume, so the menus are deleted here, after they have finished using
  // them.
  if (resume) Front_Resume();
}

void Front_Draw() {
  switch (GFrontMode) {
    case 1:
      if (PauseMenu && !Front_IsJoiningSide()) PauseMenu->Draw();
      if (PausedImage) PausedImage->Draw(256, 40, 0);
      break;
    case 2:
      if (RestartMenu) RestartMenu->Draw();
      break;
    case 4:
      if (PausedImage) PausedImage->Draw(256, 40, 0);
      // Blinks in steps of ten updates: hidden for counts 0 to 9, shown for 10 to 19, and so on.
      if ((FrontFrameCounter / 10) & 1) {
        Mess_SetJustify(0);
        Mess_SetScale(256);
        Mess_SetColour(180, 10, 10);
        Mess_Print(256, 184, "Please reinsert controller");
      }
      break;
    case 47:
      snprintf(SoundMenuSfxLine, sizeof SoundMenuSfxLine, "%s: %d", "SFX level", SoundScreenSfx);
      snprintf(SoundMenuMusicLine, sizeof SoundMenuMusicLine, "%s: %d", "Music level", SoundScreenMusic);
      if (SoundMenu) SoundMenu->Draw();
      break;
    case 0:
      break;
    default:
      Front_DrawOtherMode();
      break;
  }
}

void Front_DrawDemoMode() {
  const bool restarted = DemoCountdown <= 0;
  if (restarted)
    DemoCountdown = 48;
  else
    DemoCountdown--;
  // The text shows while the countdown is 48 to 13 and hides from 12 to 0, so 36 calls with it and
  // 13 without. With two players it is printed once in each half of the screen.
  if (DemoCountdown > 12 || restarted) {
    Mess_SetJustify(0);
    Mess_SetScale(256);
    Mess_SetColour(128, 128, 128);
    if (GNumPlayers == 2) {
      Mess_Print(128, 20, "demo mode");
      Mess_Print(384, 20, "demo mode");
    } else {
      Mess_Print(256, 20, "demo mode");
    }
  }
}
