/*
 * Turns held pad buttons into timed menu steps and resets the replay restart record.
 */
#include "core/misc.h"

#include <cstring>

#include "core/pad.h"
#include "skater/video.h"

namespace {
int RepeatCounter;

bool Held(int button) { return Pads[0].buttons[button].held || Pads[1].buttons[button].held; }
}  // namespace

int Misc_GetUpDownRepeat() {
  bool up = Held(PAD_UP), down = Held(PAD_DOWN);
  if (!up && !down) {
    RepeatCounter = 0;
    return 0;
  }
  int result = 0;
  // The first call with a button held reports a step, the next 15 report none, then calls 17, 21,
  // 25 and so on do. Up wins when both are held.
  if (RepeatCounter == 0 || (RepeatCounter > 15 && RepeatCounter % 4 == 0)) result = up ? -1 : 1;
  RepeatCounter++;
  return result;
}

void Misc_ClearVideoRestart() {
  memset(&GVideoRestart, 0, sizeof(GVideoRestart));
  GVideoRestart.numSkaters = 0;
  GVideoRestart.skater[0] = GVideoRestart.skater[1] = 255;
  GVideoRestart.level = -1;
  GVideoRestart.gameType = -1;
}
