// The contest of a competition level: heats, the running order and the heat caption.
#pragma once
#include <cstdint>

class CContest {
 public:
  // A new competition: 8 competitors and their running order.
  void Reset();
  // The scrolling heat caption and countdown over the game.
  void DrawHeatBanner();

  int32_t mHeat;        // low byte: heat number - 1; second byte: competitor
  char mCaptionBuffer[160];
  const char* mCaption;  // null: no caption
  int32_t mCaption2;
};

extern CContest GContest;
