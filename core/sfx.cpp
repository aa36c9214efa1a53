/*
 * Turns requests for sound effects into calls on the sound library. Banks are looked up by name in
 * two fixed tables, and the indices of the open ones stay in SFXMainBank and SFXLevelBank until
 * the close functions set them back to -1. Volumes are scaled by SFXMasterVolume, with 14 fraction
 * bits, before they reach a slot. The play functions return the slot number, which the caller
 * keeps for later volume, position and stop calls. The reverb and pitch controls have no effect on
 * the sound library.
 */
#include "core/sfx.h"

#include <cstring>

#include "Pc/log.h"
#include "Pc/soundlib.h"
#include "core/util.h"

// A weak definition gives way at link time to an ordinary one of the same name. With these
// defaults Remap returns ids unchanged, because there is one player and the flag is 0.
#define QV_DEFAULT __attribute__((weak))

QV_DEFAULT int GNumPlayers = 1;
QV_DEFAULT int Skater_LastUpdatedRosterFlag() { return 0; }
QV_DEFAULT void Redbook_Pause(int) {}

int SFXMasterVolume = SFX_FULL_VOLUME;
int SFXMainBank = -1;
int SFXLevelBank = -1;
int SFXReverbTime = 0;

namespace {

struct SBankName {
  const char* name;
  int bank;
};

const SBankName MainBanks[] = {
    {"shell.vab", 0}, {"glyde7.vab", 1}, {"glyde7g.vab", 2}, {"glyde7p.vab", 3}};

const SBankName LevelBanks[] = {
    {"hangar", 4}, {"ware", 4},  {"comp", 4},    {"school2", 5}, {"JAM", 5},       {"mar", 6},
    {"ny", 7},     {"venice", 8}, {"ss", 9},     {"phil", 10},   {"bullring", 11}, {"b1", 12},
    {"heaven", 13}, {"sked", 14}};

// The match is exact and case-sensitive. A null name matches nothing and gives -1.
int FindBank(const SBankName* table, int count, const char* name) {
  for (int i = 0; i < count; i++)
    if (name && strcmp(table[i].name, name) == 0) return table[i].bank;
  return -1;
}

// The console's reverb controls answer as on PC: attributes set, the switch refused.
int ReverbAttributes() { return 0; }
int ReverbSwitch(int) { return 0; }
void ReverbVoices(int, int) {}

// 16384 is unity: at a master volume of 8192, a volume of 8192 becomes 8192 * 8192 >> 14 = 4096.
int Level(int volume) { return (int16_t)(((int)(int16_t)volume * SFXMasterVolume) >> 14); }

// Several ids share one replacement, so the mapping cannot be reversed: 28, 29 and 30 all become
// 393.
int Remap(int id) {
  if (GNumPlayers != 2 || Skater_LastUpdatedRosterFlag() != 1) return id;
  switch (id) {
    case 28: case 29: case 30: return 393;
    case 181: case 182: case 183: case 184: return 394;
    case 185: case 186: case 187: return 395;
    case 384: return 385;
    default: return id;
  }
}

void PositionLevels(const CVector& position, int& first, int& second) {
  // The packed result holds the first level in bits 0-11, the second in bits 16-27 and the sign of
  // the first in bit 31. Multiplying by 4 brings 12 bits to the 14-bit scale: 4095 becomes 16380
  // at full master volume.
  uint32_t w = Util_GetPositionVolumes(position, 1024, 8192);
  first = ((int)(w & 0xFFF) * 4 * SFXMasterVolume) >> 14;
  second = ((int)((w >> 16) & 0xFFF) * 4 * SFXMasterVolume) >> 14;
  if (w & 0x80000000u) first = -first;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

void SFX_Init() {}
void SFX_ScriptHook150() {}
void SFX_ScriptHook155() {}
void SFX_ScriptHook156() {}
void SFX_ScriptHook159() {}
void SFX_VBlankHook() {}

void SFX_OpenBank(const char* fileName) {
  int bank = FindBank(MainBanks, 4, fileName);
  if (bank == -1) {
    // An unknown name falls back to the bank already open, which is then loaded again. The request
    // is dropped only when no bank is open.
    if (SFXMainBank == -1) {
      Log_Printf("\tATTEMPT TO OPEN VAB: %s\r\n", fileName ? fileName : "");
      return;
    }
    bank = SFXMainBank;
  }
  SFXMainBank = bank;
  Log_Printf("\tVAB OPENED: %s, %i\r\n", fileName ? fileName : "", bank);
  Soundlib_LoadBank(bank);
}

void SFX_OpenLevelBank(const char* shortName) {
  int bank = FindBank(LevelBanks, (int)(sizeof(LevelBanks) / sizeof(LevelBanks[0])), shortName);
  if (bank == -1) {
    if (SFXLevelBank == -1) {
      Log_Printf("\tATTEMPT TO OPEN VAB: %s.vab\r\n", shortName ? shortName : "");
      return;
    }
    bank = SFXLevelBank;
  }
  SFXLevelBank = bank;
  Log_Printf("\tVAB OPENED: %s.vab, %i\r\n", shortName ? shortName : "", bank);
  Soundlib_LoadBank(bank);
}

void SFX_CloseBank() {
  if (SFXMainBank == -1) return;
  Log_Printf("\tVAB CLOSED: %i\r\n", SFXMainBank);
  Soundlib_FreeBank(SFXMainBank);
  SFXMainBank = -1;
}

void SFX_CloseLevelBank() {
  if (SFXLevelBank == -1) return;
  Log_Printf("\tVAB CLOSED: %i\r\n", SFXLevelBank);
  Soundlib_FreeBank(SFXLevelBank);
  SFXLevelBank = -1;
}

void SFX_StopAndCloseBank() {
  // Sounds are stopped before the bank they may be playing from is freed. The level bank stays
  // open.
  Soundlib_StopAll();
  SFX_CloseBank();
}

int SFX_Play(int id, int volume, int pitch) {
  // Only this play function remaps ids; the stereo and positional ones use the id as given.
  id = Remap(id);
  int level = Level(volume);
  if (id == -1) return -1;
  return Soundlib_PlaySound(id, level, level, pitch);
}

int SFX_PlayStereo(int id, int left, int right, int pitch) {
  int l = Level(left);
  int r = Level(right);
  if (id == -1) return -1;
  return Soundlib_PlaySound(id, l, r, pitch);
}

int SFX_PlayPositional(int id, const CVector& position, int pitch) {
  // No sound gives no voice (-1), so that slot 0 stays a real voice.
  if (id == -1) return -1;
  int first, second;
  PositionLevels(position, first, second);
  return Soundlib_PlaySound(id, first, second, pitch);
}

void SFX_UpdatePositional(int voice, const CVector& position) {
  if (voice == -1) return;
  int first, second;
  PositionLevels(position, first, second);
  // The lower limit is negative because the first level may carry a minus sign, which has to
  // survive the clamp.
  Soundlib_SetSlotVolume(voice, Clamp(first, -16383, 16383), Clamp(second, -16383, 16383));
}

void SFX_SetVolume(int voice, int left, int right) {
  if (voice == -1) return;
  // The limit applies before the master scaling: at a master volume of 8192, a request for 20000
  // is cut to 16383 and then becomes 8191.
  if (left > 16383) left = 16383;
  if (right > 16383) right = 16383;
  Soundlib_SetSlotVolume(voice, (left * SFXMasterVolume) >> 14, (right * SFXMasterVolume) >> 14);
}

int SFX_Stop(int voice) {
  if (voice != -1) Soundlib_StopSlot(voice);
  return voice;
}

void SFX_StopAll() { Soundlib_StopAll(); }

void SFX_PauseAll() {
  Soundlib_PauseLooping();
  Redbook_Pause(1);
}

void SFX_ResumeAll() {
  Soundlib_ResumeLooping();
  Redbook_Pause(0);
}

int SFX_SetPitch(int voice, int) { return voice; }
// A real voice reports 0, since SFX_SetPitch stores nothing that could be read back.
int SFX_GetPitch(int voice) { return voice == -1 ? -1 : 0; }

void SFX_SetReverb(int type) {
  QASSERT(type < 10, "Bad reverb type");
  if (ReverbAttributes() == -1) {
    QASSERT(0, "Failed to set reverb type");
    return;
  }
  if (type == 0) {
    SFXReverbTime = 0;
    ReverbVoices(0, 0xFFFFFF);
    return;
  }
  // ReverbSwitch returns 0 here, so a non-zero type takes the else branch and SFXReverbTime keeps
  // its value.
  if (ReverbSwitch(1)) {
    SFXReverbTime = 240;
    ReverbVoices(1, 0xFFFFFF);
  } else {
    QASSERT(0, "Failed to turn reverb on");
    ReverbVoices(0, 0xFFFFFF);
  }
}

int SFX_SetReverbDepth(int left, int right) {
  QASSERT(left < 128 && right < 128, "Invalid reverb depth.");
  // The depths (shifted into the high byte) go to the same attribute call.
  return ReverbAttributes();
}

void SFX_SetVoiceVolume(int voice, int volume) {
  Log_Printf("\t\tSFX_SetVoiceVolume(%i,%i) not implemented\r\n", voice, volume);
}
