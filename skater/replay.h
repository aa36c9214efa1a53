// The replay stream of each skater: the per-skater replay state, the stream block with its
// header, the bit coding and the frame record with its writer and reader.
//
// Each frame of a skater's state is appended to a bit stream (least significant bit first in
// 32-bit little-endian words). A block is 24576 bytes: bytes 0-511 free while recording (the
// save code puts the header there before saving), 512-1151 the header while recording, the
// stream from byte 1152. A saved replay keeps the first 24064 bytes of each block with the
// header at byte 0. A block that comes from outside is checked against its size before it is
// played: every read stays inside the block.
#pragma once
#include <cstddef>
#include <cstdint>

#include "createskater/custominfo.h"

class CRuvak;
struct SMatrix;

constexpr int VIDEO_STREAM_SIZE = 0x6000;     // one skater's block
constexpr int REPLAY_BUFFER_SIZE = 0x5E00;    // the part of a block a saved replay keeps
constexpr int VIDEO_HEADER_OFFSET = 512;      // the header while recording
constexpr int VIDEO_STREAM_OFFSET = 1152;     // the stream
constexpr int VIDEO_HIGHLIGHTS = 5;
constexpr int VIDEO_SOUND_QUEUE = 30;
// The fewest bits a frame takes (a skater standing still): the most frames a saved stream
// can hold follows from it.
constexpr int VIDEO_MIN_FRAME_BITS = 28;
constexpr int VIDEO_MAX_SAVED_FRAMES = (REPLAY_BUFFER_SIZE - VIDEO_STREAM_OFFSET) * 8 / VIDEO_MIN_FRAME_BITS;
// The last frame a highlight may end on.
constexpr int VIDEO_LAST_HIGHLIGHT_FRAME = 3599;

struct SHighlight {
  int16_t start;  // frames
  int16_t end;
  int32_t score;
};
static_assert(sizeof(SHighlight) == 8);

// The header of a stream block (little-endian).
struct SVideoHeader {
  int32_t frameCount;
  SHighlight highlights[VIDEO_HIGHLIGHTS];
  int16_t numSkaters;  // GNumPlayers of the run
  uint8_t skater[2];   // roster rows of players 1 and 2
  uint8_t costume[2];  // costumes of slots 0 and 1
  int16_t level;
  int16_t gameType;
  int16_t zero;
  uint8_t goalsDone;   // level goal flags at the start of the run
  uint8_t progress;    // the character's script-flag byte for the level
  uint8_t pad0[2];
  uint32_t levelWords[2];  // the level's money-pickup mask
  uint8_t pad1[60];
  SCustomInfo custom0;     // player 1, when riding a custom-skater row
  uint8_t pad2[24];
  SCustomInfo custom1;     // player 2
  uint8_t pad3[24];
};
static_assert(sizeof(SVideoHeader) == 640);
static_assert(offsetof(SVideoHeader, highlights) == 4 && offsetof(SVideoHeader, numSkaters) == 44 &&
              offsetof(SVideoHeader, skater) == 46 && offsetof(SVideoHeader, costume) == 48 &&
              offsetof(SVideoHeader, level) == 50 && offsetof(SVideoHeader, gameType) == 52 &&
              offsetof(SVideoHeader, zero) == 54 && offsetof(SVideoHeader, goalsDone) == 56 &&
              offsetof(SVideoHeader, progress) == 57 && offsetof(SVideoHeader, levelWords) == 60 &&
              offsetof(SVideoHeader, custom0) == 128 && offsetof(SVideoHeader, custom1) == 384);

// One skater's replay state.
struct VInfo {
  int32_t VMode;             // 0 off, 1 record, 2 playback
  uint8_t* pBlockStart;      // the stream block, null when none
  uint8_t* pHeader;          // block + 512 while recording; the block start for a loaded replay
  uint8_t* pStreamStart;     // block + 1152
  uint8_t* pCursor;          // the next stream word
  uint8_t* pStreamEnd;       // the end of the block's stream (the block end, or 24064 for a loaded one)
  uint32_t bits;             // the accumulator
  int32_t bitCount;          // recording: free bits (32 empty); reading: bits left (0 empty)
  int32_t frameCount;
  int32_t framesToPlay;
  int32_t nextHighlight;
  SHighlight highlights[VIDEO_HIGHLIGHTS];
  int32_t prevState;
  int32_t prevAnim;
  int32_t prevFrame;
  int16_t euler[3];
  int16_t prevEuler[3];
  int32_t p1[3];             // the position of the last frame, whole units
  int32_t p2[3];             // the one before
  int32_t prevSpinAngle;
  int32_t prevSpinResidual;
  int32_t recordClock;       // GameVblanks
  int32_t playClock;
  int32_t overrun;           // the reader or writer reached the stream end (logged once)
};

// Player 1 and player 2.
extern VInfo GVInfo[2];

void Video_AllocStreams();
void Video_FreeStreams();
// Fills a header for player 0 or 1 from the run and that player's record.
void Video_WriteHeader(SVideoHeader* header, int player);
// Checks a block that came from outside (a save or a demo file): its size, the skater count,
// the frame count against what the stream can hold and the highlights. Logs and refuses a bad
// one.
bool Video_CheckBlock(const uint8_t* block, size_t size, bool firstPlayer);
// Points a player's record at a loaded, checked block (header at its start); false (logged,
// nothing changed) when the block is refused.
bool Video_AttachLoadedBlock(int player, uint8_t* block, size_t size);
// The record set for reading a stream from its start (an empty reader, previous state zero).
void Video_RewindForReading(VInfo* v);
// The record set for writing a stream from its start (an empty writer, previous state zero).
void Video_RewindForWriting(VInfo* v);

void Video_WriteBits(VInfo* v, uint32_t value, int n);
void Video_FlushBits(VInfo* v);
uint32_t Video_ReadBits(VInfo* v, int n);
int32_t Video_ReadSignedBits(VInfo* v, int n);
int Video_ReadBit(VInfo* v);
// The smallest width of at least 2 that holds v as a signed value.
int BitsNeeded(int32_t v);
// The three angles (0..4095) of a skater's orientation, as the stream keeps them.
void Video_MatrixToEuler(const SMatrix& m, int16_t out[3]);

void Video_RecordFrame(CRuvak* skater);
void Video_PlayFrame(CRuvak* skater, int mode);
// How many of the stream's frames lie whole within the first bytes of its block (what a saved
// replay of that many bytes can play).
int Video_FramesWithin(const VInfo* v, int bytes);
// Reads one frame without applying it: the animation id when it changes, else -1.
int Video_ScanFrame(VInfo* v);

// Events recorded while player 1 records.
void Video_RecordSplat(CRuvak* skater, int bodyPart);
void Video_RecordTrickOb(int player, int listPosition);
void Video_PushSound(int command, int id);  // command 1 start, 0 stop
void Video_QueueSoundStart(int id);
void Video_QueueSoundStop(int id);
void Video_ResetSoundQueue();
void Video_ClearSplats();
void Video_ClearTrickObEvents();
