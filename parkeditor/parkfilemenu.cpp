#include "parkeditor/parkfilemenu.h"

#include "Pc/log.h"

CParkFileMenu::CParkFileMenu(int kind, uint8_t* buffer, int player)
    : mKind(kind), mBuffer(buffer), mPlayer(player) {}

CParkFileMenu::~CParkFileMenu() {}

// The slot list and the card screen come with the park editor's screens; until then no
// park loads through the chooser.
int CParkFileMenu::LoadLevel(const char* name) {
  Log_Printf("Park file menu: cannot load %s\n", name ? name : "(null)");
  return 0;
}
