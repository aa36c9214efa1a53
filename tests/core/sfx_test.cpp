// Sound effects: banks by name, levels and the master volume, the two-player remap, positional
// levels, voices (slot 0 included), pause and resume, the console-only controls.
#include "core/sfx.h"

#include "Pc/log.h"
#include "objects/camera.h"
#include "tests/core/sfx_fixture.h"

namespace {
int RosterFlag = 0;
}  // namespace

// The test stands in for the skater.
int Skater_LastUpdatedRosterFlag() { return RosterFlag; }

namespace {

class SfxTest : public sfxtest::SoundFixture {
 protected:
  void SetUp() override {
    SFXMasterVolume = SFX_FULL_VOLUME;
    GNumPlayers = 1;
    RosterFlag = 0;
    // The listener at the origin, looking along +z of its view.
    GCurrentCameraIndex = 0;
    GViewCameras[0] = SViewCamera{};
    for (int i = 0; i < 3; i++) GViewCameras[0].viewRotation[i][i] = 4096;
  }
};

}  // namespace

TEST_F(SfxTest, BanksOpenByNameAndClose) {
  Open({1});
  SFX_OpenBank("shell.vab");
  EXPECT_EQ(SFXMainBank, 0);
  EXPECT_NE(Log().find("\tVAB OPENED: shell.vab, 0\r\n"), std::string::npos);
  EXPECT_NE(SoundlibIdTable[144], nullptr);
  SFX_CloseBank();
  EXPECT_EQ(SFXMainBank, -1);
  EXPECT_EQ(SoundlibIdTable[144], nullptr);
  EXPECT_NE(Log().find("\tVAB CLOSED: 0\r\n"), std::string::npos);
  SFX_CloseBank();  // nothing open: nothing logged
  EXPECT_EQ(Log().find("VAB CLOSED: -1"), std::string::npos);

  // An unknown name loads nothing while no bank is open, and the open bank again otherwise.
  SFX_OpenBank("nosuch.vab");
  EXPECT_NE(Log().find("\tATTEMPT TO OPEN VAB: nosuch.vab\r\n"), std::string::npos);
  EXPECT_EQ(SFXMainBank, -1);
  SFX_OpenLevelBank("mar");
  EXPECT_EQ(SFXLevelBank, 6);
  EXPECT_NE(Log().find("\tVAB OPENED: mar.vab, 6\r\n"), std::string::npos);
  SFX_OpenLevelBank("Mar");  // names match exactly
  EXPECT_NE(Log().find("\tVAB OPENED: Mar.vab, 6\r\n"), std::string::npos);
  SFX_CloseLevelBank();
  EXPECT_EQ(SFXLevelBank, -1);
  SFX_OpenLevelBank("atlantis");
  EXPECT_NE(Log().find("\tATTEMPT TO OPEN VAB: atlantis.vab\r\n"), std::string::npos);
  SFX_OpenLevelBank("JAM");
  EXPECT_EQ(SFXLevelBank, 5);
  SFX_OpenBank("glyde7p.vab");
  EXPECT_EQ(SFXMainBank, 3);
  SFX_StopAndCloseBank();
  SFX_CloseLevelBank();
  // Only the fixture's own sound is left: opening a bank twice took no extra slots.
  int used = 0;
  for (auto& s : SoundlibSlots) used += s.buffer != nullptr;
  EXPECT_EQ(used, 1);
}

TEST_F(SfxTest, PlayAppliesTheMasterVolume) {
  Open({5, 6, 28, 393});
  EXPECT_EQ(SFX_Play(5, 8000, 0), Slot(5));
  EXPECT_TRUE(HeardAt(5, 8000));
  SFXMasterVolume = 12 * 1365;
  SFX_Play(6, 10000, 77);
  EXPECT_TRUE(HeardAt(6, 10000 * 16380 >> 14));
  // Master volume 0 makes every level 0, which stops the sound.
  SFXMasterVolume = 0;
  EXPECT_EQ(SFX_Play(6, 16384, 0), Slot(6));
  EXPECT_FALSE(Playing(6));
  SFXMasterVolume = SFX_FULL_VOLUME;
  EXPECT_EQ(SFX_Play(-1, 8000, 0), -1);
  EXPECT_EQ(SFX_Play(7, 8000, 0), -1);  // in no open bank
  // An id from a script outside the table is refused with a log line.
  EXPECT_EQ(SFX_Play(4000, 8000, 0), -1);
  EXPECT_NE(Log().find("Sound id 4000 out of range"), std::string::npos);
  EXPECT_EQ(SFX_PlayStereo(5, 2000, 6000, 0), Slot(5));
  EXPECT_TRUE(HeardAt(5, 2000, 6000));
  EXPECT_EQ(SFX_PlayStereo(-1, 2000, 6000, 0), -1);
}

TEST_F(SfxTest, TwoPlayerRemap) {
  Open({28, 393, 181, 394, 185, 395, 384, 385});
  RosterFlag = 1;
  SFX_Play(28, 5000, 0);  // one player: no remap whatever the skater
  EXPECT_TRUE(Playing(28));
  EXPECT_FALSE(Playing(393));
  Soundlib_StopAll();
  GNumPlayers = 2;
  RosterFlag = 0;
  SFX_Play(28, 5000, 0);
  EXPECT_TRUE(Playing(28));
  Soundlib_StopAll();
  RosterFlag = 1;
  struct {
    int asked, played;
  } cases[] = {{28, 393}, {30, 393}, {181, 394}, {184, 394}, {185, 395}, {187, 395}, {384, 385}};
  for (auto& c : cases) {
    EXPECT_EQ(SFX_Play(c.asked, 5000, 0), Slot(c.played)) << c.asked;
    EXPECT_TRUE(HeardAt(c.played, 5000)) << c.asked;
    Soundlib_StopAll();
  }
  // The stereo call does not remap.
  EXPECT_EQ(SFX_PlayStereo(28, 5000, 5000, 0), Slot(28));
}

TEST_F(SfxTest, PositionalLevels) {
  Open({5, 6});
  // Sounds are placed between 1024 and 8192 units: within the near distance both channels
  // are full (4095 x 4).
  CVector p = {0, 0, 1000 << 12};
  EXPECT_EQ(SFX_PlayPositional(5, p, 0), Slot(5));
  EXPECT_TRUE(HeardAt(5, 16380, 16380));
  // 4096 units behind: (8192 - 4096) * 4095 / 8192 = 2047, less a sixteenth = 1920, and the
  // first level is negated.
  CVector behind = {0, 0, -4096 << 12};
  SFX_PlayPositional(6, behind, 0);
  EXPECT_TRUE(HeardAt(6, -7680, 7680));
  // At the far distance: level 0 stops the sound.
  SFX_UpdatePositional(Slot(5), CVector{0, 0, 8192 << 12});
  EXPECT_FALSE(Playing(5));
  // 4096 units to the right: all in the second channel.
  SFX_PlayPositional(5, p, 0);
  SFX_UpdatePositional(Slot(5), CVector{4096 << 12, 0, 0});
  EXPECT_TRUE(HeardAt(5, 0, 2047 * 4));
  EXPECT_EQ(SFX_PlayPositional(-1, p, 0), -1);
  SFX_UpdatePositional(-1, p);  // no voice: nothing
}

TEST_F(SfxTest, VoicesIncludingSlotZero) {
  Open({5, 6}, {6});
  int voice = SFX_Play(5, 8000, 0);
  ASSERT_EQ(voice, 0);  // a real voice in slot 0
  SFX_SetVolume(voice, 20000, 20000);
  EXPECT_TRUE(HeardAt(5, 16383));
  SFXMasterVolume = 8192;
  SFX_SetVolume(voice, 4000, 2000);
  EXPECT_TRUE(HeardAt(5, 2000, 1000));
  SFXMasterVolume = SFX_FULL_VOLUME;
  EXPECT_EQ(SFX_Stop(voice), 0);
  EXPECT_FALSE(Playing(5));
  EXPECT_EQ(SFX_Stop(-1), -1);
  SFX_SetVolume(-1, 5000, 5000);
  EXPECT_FALSE(Playing(5));
  EXPECT_EQ(SFX_GetPitch(-1), -1);
  EXPECT_EQ(SFX_GetPitch(voice), 0);
  EXPECT_EQ(SFX_SetPitch(voice, 100), voice);

  // Pausing halts the looping voice; resuming carries it on at its level.
  int loop = SFX_Play(6, 6000, 0);
  SFX_Play(5, 6000, 0);
  SFX_PauseAll();
  EXPECT_FALSE(Playing(6));
  EXPECT_TRUE(Playing(5));
  SFX_ResumeAll();
  EXPECT_TRUE(HeardAt(6, 6000));
  SFX_StopAll();
  EXPECT_FALSE(Playing(6));
  EXPECT_FALSE(Playing(5));
  EXPECT_EQ(loop, 1);
}

TEST_F(SfxTest, ConsoleOnlyControls) {
  Open({5});
  SFX_SetReverb(0);
  EXPECT_EQ(SFXReverbTime, 0);
  SFX_SetReverb(3);
  EXPECT_EQ(SFXReverbTime, 0);
  EXPECT_NE(Log().find("Failed to turn reverb on"), std::string::npos);
  SFX_SetReverb(10);
  EXPECT_NE(Log().find("Bad reverb type"), std::string::npos);
  EXPECT_EQ(SFX_SetReverbDepth(10, 20), 0);
  EXPECT_EQ(Log().find("Invalid reverb depth."), std::string::npos);
  SFX_SetReverbDepth(128, 0);
  EXPECT_NE(Log().find("Invalid reverb depth."), std::string::npos);
  SFX_SetVoiceVolume(3, 9);
  EXPECT_NE(Log().find("\t\tSFX_SetVoiceVolume(3,9) not implemented\r\n"), std::string::npos);
  SFX_Init();
  SFX_ScriptHook150();
  SFX_ScriptHook159();
}
