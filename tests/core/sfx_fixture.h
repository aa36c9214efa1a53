// A sound library on the loopback output with a bank of test sounds under chosen ids, for the
// checks of the sound effects and the crowd. Nothing is rendered, so a started one-shot stays
// playing and each play can be read back from its buffer: whether it plays and at what volume.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Pc/soundlib.h"
#include "platform/dsound/dsdevice.h"
#include "tests/support/testsupport.h"
#include "tools/wavfile.h"

namespace sfxtest {

// Volume factor of every test sound: the library's volumes stay below 0 dB for every level up
// to 16384, so different levels give different volumes.
constexpr float kFactor = 0.4f;
constexpr int kTestBank = 15;

inline uint8_t* ReadTone(const char*, DWORD* size) {
  std::vector<uint8_t> wav = wavfile::Pcm16(1, 22050, std::vector<int16_t>(2205, 1000));
  uint8_t* image = new uint8_t[wav.size()];
  memcpy(image, wav.data(), wav.size());
  *size = (DWORD)wav.size();
  return image;
}

class SoundFixture : public ::testing::Test {
 protected:
  // Ids of the test bank; those in loopIds play looped.
  void Open(const std::vector<int>& ids, const std::vector<int>& loopIds = {}) {
    Wav_ReadFile = ReadTone;
    SSoundBankEntry* bank = SoundlibBanks[kTestBank];
    for (size_t i = 0; i < ids.size(); i++) {
      bank[i] = {ids[i], kFactor, 0, "", 0, -1};
      snprintf(bank[i].name, sizeof(bank[i].name), "t%d", ids[i]);
      for (int l : loopIds)
        if (l == ids[i]) bank[i].loop = 1;
    }
    bank[ids.size()] = {-1, 0, 0, "", 0, -1};
    DSound_UseLoopbackOutput(22050);
    Soundlib_Init(reinterpret_cast<HWND>(0x10));
    Soundlib_LoadBank(kTestBank);
  }
  void TearDown() override {
    Soundlib_FreeBank(kTestBank);
    Soundlib_Shutdown();
  }
  LPDIRECTSOUNDBUFFER Buffer(int id) {
    SSoundBankEntry* e = SoundlibIdTable[id];
    return e && e->slot >= 0 ? SoundlibSlots[e->slot].buffer : nullptr;
  }
  bool Playing(int id) {
    DWORD status = 0;
    if (LPDIRECTSOUNDBUFFER b = Buffer(id)) b->GetStatus(&status);
    return (status & DSBSTATUS_PLAYING) != 0;
  }
  // The buffer's volume matches what the library sets for these levels.
  bool HeardAt(int id, int left, int right) {
    LONG v = 1;
    if (LPDIRECTSOUNDBUFFER b = Buffer(id)) b->GetVolume(&v);
    return Playing(id) && v == Soundlib_Volume(left, right, kFactor);
  }
  bool HeardAt(int id, int level) { return HeardAt(id, level, level); }
  int Slot(int id) { return SoundlibIdTable[id] ? SoundlibIdTable[id]->slot : -1; }
  std::string Log() { return qvtest::ReadFile(dir.file("QVPCERR.LOG")); }
  qvtest::ScratchDir dir;
};

}  // namespace sfxtest
