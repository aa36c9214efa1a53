// The park file chooser: loads a park save block from a park slot file or the memory card.
#pragma once
#include <cstdint>

#include "frontend/controls.h"

constexpr int PARK_FILE_SLOTS = 50;
// The card screen's buffer, and the editor's buffer for the pre-made parks.
constexpr int PARK_CARD_BUFFER_SIZE = 7680;
constexpr int PARK_FILE_BUFFER_SIZE = 8192;

enum EParkFileResult { PARKFILE_RUNNING = 0, PARKFILE_DONE = 1, PARKFILE_BACK = 2 };

class CParkFileMenu : public CBase {
 public:
  // kind 0: the list of park slots; 1: the memory card. buffer receives the park, at most
  // bufferSize bytes of it.
  CParkFileMenu(int kind, uint8_t* buffer, int player = 0, int bufferSize = PARK_FILE_BUFFER_SIZE);
  ~CParkFileMenu() override;
  // Reads "CDParks.txt" and takes the slot names from it.
  void LoadSlotNames();
  void Draw();
  // Once a frame: 0 running, 1 a park is loaded, 2 backed out.
  int Update();
  // Loads the park file of that name into the buffer; whether it loaded.
  int LoadLevel(const char* name);
  // A park came from the card: it takes the card file's name and keeps the autosave flag.
  void TakeCardName();

  int face;
  uint8_t* buffer;
  int player;
  int bufferSize;
  int result = PARKFILE_RUNNING;
  char* namesText = nullptr;
  const char* slotNames[PARK_FILE_SLOTS] = {};
  CMenuWrapper* menu = nullptr;
};

// Takes the slot names out of a "CDParks.txt" held in text (size bytes, changed in place): each
// name starts after the next '$' and ends at the next carriage return. Slots without a name get
// "". Gives the number of names found.
int ParkFile_ParseSlotNames(char* text, int size, const char* names[PARK_FILE_SLOTS]);

// Loads the named park file from the data folder or the packages into buffer, cut at
// bufferSize bytes; whether the file was there.
int ParkFile_Load(const char* name, uint8_t* buffer, int bufferSize);

