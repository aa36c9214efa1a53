// The in-game front end during play: the input every mode shares, pausing and resuming, the
// pause menu, the reinsert-controller screen, the sound levels screen, the restart-point menu
// and the demo-mode banner. Front_Update and Front_Draw run once a frame from the level's render.
#pragma once
#include <cstdint>

class CInGameMenu;

// The input of one frame, consumed from both pads.
struct SFrontInput {
  int accept;
  int back;
  int any;
  int pause;
};

// The pause menu and the restart-point menu, made while paused (null otherwise).
extern CInGameMenu* PauseMenu;
extern CInGameMenu* RestartMenu;
// The pad that paused (0 or 1), and the front end's frame counter.
extern int PausingPad;
extern int FrontFrameCounter;
// The in-game soft reset's timer start (TotalVblanks) and its armed flag.
extern int InGameResetStart;
extern int InGameResetArmed;
// Set while the pause came from the network peer.
extern int PausedByPeer;
// The music position when the sound screen opened.
struct SSongPosition;
extern SSongPosition SoundScreenMusicPosition;

// Reads and consumes the pads' pressed flags as the front end sees them.
SFrontInput Front_ReadInput();
void Front_Pause(int fromPeer);
void Front_Resume();
// This machine joins a network game hosted elsewhere (its pause follows the host's).
bool Front_IsJoiningSide();

// Services of modules not in the build yet (weak: the owner's definition replaces them).
// The network host's pause (ask 1) or resume (ask 0) request.
__attribute__((weak)) int NETGAME_PauseRequested(int ask);
// The replay menu after a replay playback is stopped.
void Front_SwitchOnVideoScreen();
__attribute__((weak)) void ResetContestIfCompetition();
// The modes of the end of a run, the career and the contest screens: their input and drawing.
void Front_UpdateOtherMode(const SFrontInput& input);
void Front_DrawOtherMode();
