// The front-end shell: its screens and the launch of levels.
#pragma once
#include <cstdint>

// Runs the shell until the player quits.
void FrontEnd2_Run();
// The shell's level launch: a hard reset, then the game on that level.
void FrontEnd2_LaunchLevel(int level);

struct SDeck {
  const char* picture;  // picture file name
  const char* name;
};
// The deck record of a set ("illegal set number", "illegal deck number").
const SDeck* FrontEnd2_GetDeck(int set, int deck);

// Shows a bitmap file as a full-screen picture for two frames.
void Front_ShowBitmap(const char* fileName);

// The voice of the shell music loop, -1 for none.
extern int GShellMusicVoice;

// Set to make every screen loop leave at once, so that the program unwinds to the shell.
extern int SoftResetFlag;
// Whether a screen loop is to leave for the shell's main menu.
bool Front_CheckSoftReset();
void Front_ClearSoftReset();
// The shell music's fade step, once a frame in every screen loop.
void FrontEnd2_UpdateMusic();

// Embedded by the controller, video and network screens: a record nothing reads.
class CScreenHelper {
 public:
  virtual ~CScreenHelper() = default;
  int32_t a = 3, b = 0, c = 0;
};
