// The sound library on DirectSound: the built-in bank table, one static buffer per loaded
// sound (its slot), and the play, level, stop, pause and resume calls of the sound effects.
// Each sound is a RIFF WAVE file "audio/" + name + ".wav" in the resource pack.
#pragma once
#include <cstdint>

#include "platform/dsound/dsound.h"
#include "platform/win32/win32.h"

constexpr int SOUNDLIB_BANKS = 18;
constexpr int SOUNDLIB_BANK_ENTRIES = 66;
constexpr int SOUNDLIB_SOUND_IDS = 400;
constexpr int SOUNDLIB_SLOTS = 128;

// Slot flags.
constexpr int SOUNDLIB_PLAYING = 0x01;  // a looping sound that is on
constexpr int SOUNDLIB_LOOPING = 0x02;

// One sound of a bank.
struct SSoundBankEntry {
  int32_t id;        // 0..399, -1 ends the bank
  float volume;      // the sound's own volume factor
  int32_t unused;
  char name[32];     // empty: not loaded
  uint8_t loop;      // 1: plays looped
  int32_t slot;      // the slot it is loaded into, -1 when not loaded
};

struct SSoundSlot {
  LPDIRECTSOUNDBUFFER buffer;  // null for a free slot
  int flags;
  SSoundBankEntry* entry;
};

extern SSoundBankEntry SoundlibBanks[SOUNDLIB_BANKS][SOUNDLIB_BANK_ENTRIES];
extern SSoundBankEntry* SoundlibIdTable[SOUNDLIB_SOUND_IDS];
extern SSoundSlot SoundlibSlots[SOUNDLIB_SLOTS];
extern LPDIRECTSOUND SoundlibDevice;

void Soundlib_Init(HWND window);
void Soundlib_Shutdown();
void Soundlib_LoadBank(int bank);
void Soundlib_FreeBank(int bank);
int Soundlib_LoadWav(const char* path);
void Soundlib_ReleaseSlot(int slot);
int Soundlib_PlaySound(int id, int left, int right, int pitch);
void Soundlib_PlaySlot(int slot, int left, int right);
void Soundlib_SetSlotVolume(int slot, int left, int right);
void Soundlib_StopSlot(int slot);
void Soundlib_HaltSlot(int slot);
void Soundlib_StopAll();
void Soundlib_PauseLooping();
void Soundlib_ResumeLooping();
void Soundlib_SetPitch(int slot, int pitch);
int Soundlib_GetPitch(int slot);

// The DirectSound volume (hundredths of a decibel) of a slot played at these levels.
LONG Soundlib_Volume(int left, int right, float factor);

// Reads a sound file: the sample data (free with delete[]) with its format and size, or null
// when the file is missing or is not a PCM WAVE file the mixer can play.
uint8_t* Wav_Load(const char* name, WAVEFORMATEX* format, DWORD* size);
// The parse of a file image already in memory (steps after the read of Wav_Load).
uint8_t* Wav_Parse(const uint8_t* image, DWORD imageSize, WAVEFORMATEX* format, DWORD* size);
// Where Wav_Load takes a file's bytes from: the resource pack through the host files (the
// image is freed with delete[]). Checks may point it elsewhere.
typedef uint8_t* (*WavFileReader)(const char* name, DWORD* size);
extern WavFileReader Wav_ReadFile;
uint8_t* Wav_ReadPackFile(const char* name, DWORD* size);
