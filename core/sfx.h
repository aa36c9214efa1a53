// Sound effects: banks by name, the master effects volume, the two-player id remap,
// positional levels, and voices (the sound library's slots). A voice of -1 is "none": every
// operation on it does nothing, and slot 0 is a real voice like any other.
#pragma once
#include <cstdint>

#include "core/vector.h"

constexpr int SFX_FULL_VOLUME = 16384;

extern int SFXMasterVolume;  // 16384 = full
extern int SFXMainBank;      // bank index of the open main bank, -1 when none
extern int SFXLevelBank;     // bank index of the open level bank, -1 when none
extern int SFXReverbTime;    // 240 while reverb is on (counted down only on the console)

void SFX_Init();
void SFX_OpenBank(const char* fileName);
void SFX_OpenLevelBank(const char* shortName);
void SFX_CloseBank();
void SFX_CloseLevelBank();
void SFX_StopAndCloseBank();

int SFX_Play(int id, int volume, int pitch);
int SFX_PlayStereo(int id, int left, int right, int pitch);
int SFX_PlayPositional(int id, const CVector& position, int pitch);
void SFX_UpdatePositional(int voice, const CVector& position);
void SFX_SetVolume(int voice, int left, int right);
int SFX_Stop(int voice);
void SFX_StopAll();
void SFX_PauseAll();
void SFX_ResumeAll();
int SFX_SetPitch(int voice, int pitch);
int SFX_GetPitch(int voice);
void SFX_SetReverb(int type);
int SFX_SetReverbDepth(int left, int right);
void SFX_SetVoiceVolume(int voice, int volume);

// Kept for the game code; they do nothing.
void SFX_ScriptHook150();
void SFX_ScriptHook155();
void SFX_ScriptHook156();
void SFX_ScriptHook159();
void SFX_VBlankHook();

// Services of other subsystems that the sound effects use. Until the module that owns one is
// linked, a weak default in core/sfx.cpp stands in for it (the owner's definition replaces it).
extern int GNumPlayers;
// The roster flag value of the skater whose update ran last (1 selects the second voice set
// in two-player games).
int Skater_LastUpdatedRosterFlag();
void Redbook_Pause(int on);
