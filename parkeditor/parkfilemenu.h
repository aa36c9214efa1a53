// The park file chooser: loads a park save block from a park slot file or the memory card.
#pragma once
#include <cstdint>

class CParkFileMenu {
 public:
  // kind 0: the list of park slots; 1: the memory card. buffer receives the park.
  CParkFileMenu(int kind, uint8_t* buffer, int player = 0);
  virtual ~CParkFileMenu();
  // Loads the park of that name into the buffer; whether it loaded.
  int LoadLevel(const char* name);

 private:
  int mKind;
  uint8_t* mBuffer;
  int mPlayer;
};
