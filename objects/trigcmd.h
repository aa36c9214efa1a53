// The trigger command interpreter: runs the level designers' command lists stored in the
// trigger file (AUTOEXEC lists, restart points, command points), and the operand skipper that
// the conditionals and the file's checks use.
//
// A command list is a run of 16-bit little-endian words: an opcode, then its operands, ended by
// 0xFFFF. Operand kinds: W one word; S a NUL-terminated string padded to an even address; L a
// pad to the next multiple of 4 (from the start of the file) and an int32; B a list of boxes,
// each a pad to 4 and six int32 (two corners in whole units), ended by the word 0x00FF.
// Every read stays inside the block the list lies in (the loaded file); a list that would run
// past it is stopped with a log line.
#pragma once
#include <cstdint>

// Reads the words of one command list, each read checked against the end of its block.
class CTrigReader {
 public:
  CTrigReader(const uint8_t* base, const uint8_t* position, const uint8_t* end)
      : mBase(base), mPos(position), mEnd(end) {}

  bool Ok() const { return mOk; }
  const uint8_t* Position() const { return mPos; }
  // The word at the position without taking it (0xFFFF past the end).
  uint16_t Peek() const;
  uint16_t Word();
  // Pad to 4 from the block's base, then an int32.
  int32_t Long();
  // A string and its padding; "" once the reader failed.
  const char* String();
  // One box of a box list into min and max (whole units); false at the list's end word (taken).
  bool Box(int32_t corners[6]);
  // Passes a whole box list.
  void SkipBoxes();

 private:
  bool Need(uint32_t n);
  const uint8_t* mBase;
  const uint8_t* mPos;
  const uint8_t* mEnd;
  bool mOk = true;
};

// The list that runs without a node.
constexpr int TRIG_NO_NODE = 0xFFFF;

// Runs the commands from list up to 0xFFFF for the node (TRIG_NO_NODE for none); atStart is 1
// at level start and restarts, 0 for triggers and pulses.
void Trig_RunCommandList(const uint16_t* list, int node, int atStart);
// The command after the one at position (opcode and operands), null at 0xFFFF.
const uint16_t* SkipCommand(const uint16_t* position);
// Passes the operands of opcode; false for an opcode the interpreter does not know (only the
// opcode word is then taken).
bool Trig_SkipOperands(CTrigReader& reader, uint16_t opcode);
// Whether the list from position up to 0xFFFF lies whole inside [base, end).
bool Trig_CheckCommandList(const uint8_t* base, const uint8_t* position, const uint8_t* end);

// The link walks of commands 13, 11 and 12.
void SendVisible(int node, int flag);
void SendKillFromNode(int node, int mode);

// The level's track model file (command 142), used for new backgrounds and pick-ups; its region
// is GTrackRegion (objects/trigger.h).
extern char GTrackName[16];
