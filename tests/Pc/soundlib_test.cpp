// The sound library: WAV files good and broken, banks, slots, levels heard through the
// loopback output, pause and resume, the slot limit, the silent output and the fatal path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Pc/hostfile.h"
#include "Pc/soundlib.h"
#include "platform/dsound/dsdevice.h"
#include "tests/support/packwriter.h"
#include "tests/support/testsupport.h"
#include "tools/wavfile.h"

namespace {

// The test waves made by Tone and Ramp and the loopback output share this rate, so one frame of a
// file gives one frame of output and frame counts can be compared directly.
const int kRate = 22050;
// Takes the place of the disk, keyed by the full name the library asks for, such as "audio/a.wav".
std::map<std::string, std::vector<uint8_t>> Files;

// Gives out a fresh new[] copy each time, so one entry can be loaded repeatedly. A missing name
// and an empty file both return null and leave the size unwritten.
uint8_t* ReadFromMap(const char* name, DWORD* size) {
  auto it = Files.find(name);
  if (it == Files.end() || it->second.empty()) return nullptr;
  uint8_t* image = new uint8_t[it->second.size()];
  memcpy(image, it->second.data(), it->second.size());
  *size = (DWORD)it->second.size();
  return image;
}

// Every sample has the same value, so the mean absolute output is proportional to the gain, with
// no waveform to average out.
std::vector<uint8_t> Tone(int frames, int16_t level = 16000) {
  return wavfile::Pcm16(1, kRate, std::vector<int16_t>(frames, level));
}

// A rising ramp, so the output shows where playback is.
std::vector<uint8_t> Ramp(int frames) {
  std::vector<int16_t> s(frames);
  // Values run from 1000 to just under 21000, inside the 16-bit range; with 22050 frames, frame
  // 11025 holds 11000. The product is taken in 64 bits because i * 20000 would overflow an int in
  // long ramps.
  for (int i = 0; i < frames; i++) s[i] = (int16_t)(1000 + (int64_t)i * 20000 / frames);
  return wavfile::Pcm16(1, kRate, s);
}

// Runs each test on a fresh file map and a library started by the test itself. The library's
// tables are globals, so whatever a test binds there by hand has to be undone before the next one.
class SoundlibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Files.clear();
    Wav_ReadFile = ReadFromMap;
    // Walks the whole table, past the -1 end markers too, so that no slot number is carried over
    // from an earlier test.
    for (auto& bank : SoundlibBanks)
      for (auto& e : bank) e.slot = -1;
  }
  void TearDown() override { Soundlib_Shutdown(); }
  // The loopback output is chosen before the library starts, because the device is created during
  // Soundlib_Init. The window handle is a made-up non-null value; a null one makes the start fail,
  // as FailingCallEndsTheProgram shows.
  void Init(bool loopback = true) {
    if (loopback) DSound_UseLoopbackOutput(kRate);
    Soundlib_Init(reinterpret_cast<HWND>(0x10));
    ASSERT_NE(SoundlibDevice, nullptr);
  }
  // Reads the file afresh on each call, so a check in the middle of a test sees what has been
  // logged up to then.
  std::string Log() { return qvtest::ReadFile(dir.file("QVPCERR.LOG")); }
  qvtest::ScratchDir dir;
};

// Playback moves on only as frames are pulled here, so the tests need no waiting, and each call
// continues where the last one ended. The output is interleaved stereo, hence two floats per
// frame; only the left channel is kept.
std::vector<float> Render(int frames) {
  std::vector<float> stereo(frames * 2);
  DSound_RenderLoopback(stereo.data(), frames);
  std::vector<float> left(frames);
  for (int i = 0; i < frames; i++) left[i] = stereo[i * 2];
  return left;
}

// Callers pass a start index to leave out the first samples, where a change of level may still be
// fading in. A start at or past the end returns 0 instead of dividing by zero.
double MeanAbs(const std::vector<float>& s, size_t from = 0) {
  double sum = 0;
  for (size_t i = from; i < s.size(); i++) sum += std::fabs(s[i]);
  return s.size() > from ? sum / (s.size() - from) : 0;
}

// Returns a pointer into the global bank table itself, so a slot bound or freed later shows
// through the same pointer. The search ends at the -1 marker and gives null for an id the bank
// lacks.
SSoundBankEntry* Entry(int bank, int id) {
  for (auto& e : SoundlibBanks[bank]) {
    if (e.id == -1) break;
    if (e.id == id) return &e;
  }
  return nullptr;
}

}  // namespace

// Each case is run twice: straight through Wav_Parse, to check size and format, and then by name
// through Soundlib_LoadWav, to check the slot and the log.
TEST_F(SoundlibTest, WavFilesGoodAndBroken) {
  using namespace wavfile;
  std::vector<uint8_t> pcm = Bytes16(std::vector<int16_t>(100, 5));
  auto chunks = [](std::vector<std::pair<const char*, std::vector<uint8_t>>> list) {
    std::vector<uint8_t> out;
    for (auto& c : list) PutChunk(out, c.first, c.second);
    return out;
  };
  std::vector<uint8_t> fmt16 = FormatBody(1, 1, kRate, 16);
  std::vector<uint8_t> overrun;
  PutChunk(overrun, "fmt ", fmt16);
  // The chunk header claims 100000 bytes while only the 200 bytes of pcm follow.
  PutChunk(overrun, "data", pcm, 100000);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    DWORD size;  // 0: refused
    int channels;
  };
  // The wanted size counts whole frames of sample data. The 101-byte chunk of 2-byte frames must
  // therefore come back as 100, while 51 bytes of 8-bit mono stay 51. One lone 16-bit sample is a
  // whole frame and is still refused.
  std::vector<Case> cases = {
      {"mono 16-bit", Pcm16(1, kRate, std::vector<int16_t>(100, 5)), 200, 1},
      {"mono 8-bit", Pcm(1, 11025, 8, std::vector<uint8_t>(51, 0x90)), 51, 1},
      {"stereo 16-bit", Pcm16(2, 44100, std::vector<int16_t>(64, 5)), 128, 2},
      {"18-byte format with a size word", Riff("WAVE", chunks({{"fmt ", FormatBody(1, 1, kRate, 16, 0)}, {"data", pcm}})), 200, 1},
      {"other chunks around", Riff("WAVE", chunks({{"junk", {1, 2, 3}}, {"fmt ", fmt16}, {"LIST", {'I', 'N', 'F', 'O'}}, {"data", pcm}})), 200, 1},
      {"part of a frame at the end", Riff("WAVE", chunks({{"fmt ", fmt16}, {"data", std::vector<uint8_t>(101, 1)}})), 100, 1},
      {"not a RIFF file", std::vector<uint8_t>(64, 'x'), 0, 0},
      {"form is not WAVE", Riff("AVI ", chunks({{"fmt ", fmt16}, {"data", pcm}})), 0, 0},
      {"float samples", Riff("WAVE", chunks({{"fmt ", FormatBody(3, 1, kRate, 32)}, {"data", pcm}})), 0, 0},
      {"compressed samples", Riff("WAVE", chunks({{"fmt ", FormatBody(2, 1, kRate, 4)}, {"data", pcm}})), 0, 0},
      {"no format chunk", Riff("WAVE", chunks({{"data", pcm}})), 0, 0},
      {"no data chunk", Riff("WAVE", chunks({{"fmt ", fmt16}})), 0, 0},
      {"data before the format", Riff("WAVE", chunks({{"data", pcm}, {"fmt ", fmt16}})), 0, 0},
      {"format chunk too short", Riff("WAVE", chunks({{"fmt ", {1, 0, 1, 0, 0x22, 0x56}}, {"data", pcm}})), 0, 0},
      {"data overruns the file", Riff("WAVE", overrun), 0, 0},
      {"riff overruns the file", Riff("WAVE", chunks({{"fmt ", fmt16}, {"data", pcm}}), 9999), 0, 0},
      {"three channels", Riff("WAVE", chunks({{"fmt ", FormatBody(1, 3, kRate, 16)}, {"data", pcm}})), 0, 0},
      {"24-bit samples", Riff("WAVE", chunks({{"fmt ", FormatBody(1, 1, kRate, 24)}, {"data", pcm}})), 0, 0},
      {"rate 0", Riff("WAVE", chunks({{"fmt ", FormatBody(1, 1, 0, 16)}, {"data", pcm}})), 0, 0},
      {"empty data", Riff("WAVE", chunks({{"fmt ", fmt16}, {"data", {}}})), 0, 0},
      {"a single sample", Riff("WAVE", chunks({{"fmt ", fmt16}, {"data", {1, 2}}})), 0, 0},
      {"empty file", {}, 0, 0},
  };
  // The block-align field must agree with channels and bits.
  std::vector<uint8_t> badAlign = fmt16;
  // Byte 12 is the low byte of the block-align field. Mono 16-bit needs 1 * 16 / 8 = 2, so 4
  // contradicts the other fields.
  badAlign[12] = 4;
  cases.push_back({"block align mismatch", Riff("WAVE", chunks({{"fmt ", badAlign}, {"data", pcm}})), 0, 0});

  Init();
  int n = 0;
  for (const Case& c : cases) {
    WAVEFORMATEX f;
    DWORD size = 0;
    uint8_t* samples = Wav_Parse(c.file.data(), (DWORD)c.file.size(), &f, &size);
    if (c.size) {
      ASSERT_NE(samples, nullptr) << c.what;
      EXPECT_EQ(size, c.size) << c.what;
      EXPECT_EQ(f.nChannels, c.channels) << c.what;
      EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM) << c.what;
    } else {
      EXPECT_EQ(samples, nullptr) << c.what;
    }
    // The parsed samples belong to the caller. For refused files the pointer is null, which
    // delete[] accepts.
    delete[] samples;
    // Through the library: a refused file logs and leaves its slot free.
    std::string name = "audio/case" + std::to_string(n++) + ".wav";
    // Each case has its own numbered name, so the log check below cannot be met by a line from an
    // earlier refusal.
    Files[name] = c.file;
    int slot = Soundlib_LoadWav(name.c_str());
    if (c.size) {
      EXPECT_GE(slot, 0) << c.what;
      Soundlib_ReleaseSlot(slot);
    } else {
      EXPECT_EQ(slot, -1) << c.what;
      EXPECT_NE(Log().find("\t\tERROR!!!! Loading WAV file " + name + "!!!\r\n"), std::string::npos) << c.what;
    }
  }
  EXPECT_EQ(Soundlib_LoadWav("audio/missing.wav"), -1);
  EXPECT_NE(Log().find("ERROR!!!! Loading WAV file audio/missing.wav!!!"), std::string::npos);
}

// The wanted values fit this rule: average both levels, multiply by the factor and by 0.4, cut to
// an integer, subtract 2857, then clamp between DSBVOLUME_MIN and 0. For 2000, 2000 and 0.5 that
// is 400 - 2857 = -2457. The pair 7142 and 7143 marks the upper clamp: 2856.8 is cut to 2856 and
// gives -1, while 2857.2 gives 0.
TEST_F(SoundlibTest, VolumeFormula) {
  struct {
    int left, right;
    float factor;
    LONG want;
  } cases[] = {
      {16384, 16384, 1.0f, 0},      {0, 0, 1.0f, -2857},          {2000, 2000, 0.5f, -2457},
      {1000, 3000, 0.5f, -2457},    {3, 0, 1.0f, -2857},          {7142, 7142, 1.0f, -1},
      {7143, 7143, 1.0f, 0},        {-16383, 0, 5.0f, DSBVOLUME_MIN}, {100, 100, 3.0f, -2737},
  };
  for (auto& c : cases) EXPECT_EQ(Soundlib_Volume(c.left, c.right, c.factor), c.want) << c.left << " " << c.right;
}

// Follows a bank through load, reload, play and free, checking that entry, slot and id table agree
// at each stage. Entry 146 stands for a sound whose file is missing.
TEST_F(SoundlibTest, BankLoadsBindIdsAndFreeUnbinds) {
  for (auto& e : SoundlibBanks[0]) {
    if (e.id == -1) break;
    Files[std::string("audio/") + e.name + ".wav"] = Tone(2205);
  }
  Files.erase("audio/denyA.wav");  // two entries share this file: both stay silent
  Init();
  Soundlib_LoadBank(0);
  SSoundBankEntry* select = Entry(0, 144);
  SSoundBankEntry* music = Entry(0, 157);
  // Must stop the test on failure, since the slot is used as an array index just below.
  ASSERT_NE(select->slot, -1);
  EXPECT_EQ(SoundlibIdTable[144], select);
  EXPECT_EQ(SoundlibSlots[select->slot].entry, select);
  EXPECT_EQ(SoundlibSlots[music->slot].flags, SOUNDLIB_LOOPING);
  EXPECT_EQ(SoundlibSlots[select->slot].flags, 0);
  EXPECT_EQ(Entry(0, 146)->slot, -1);
  EXPECT_EQ(SoundlibIdTable[146], nullptr);
  // Ten sounds loaded, each into its own slot.
  int used = 0;
  for (auto& s : SoundlibSlots) used += s.buffer != nullptr;
  EXPECT_EQ(used, 10);
  // Loading the bank again keeps the loaded sounds in their slots.
  int selectSlot = select->slot;
  // A reload that took new slots would also raise the count of used buffers, so both the slot
  // number and the count are checked.
  Soundlib_LoadBank(0);
  EXPECT_EQ(select->slot, selectSlot);
  used = 0;
  for (auto& s : SoundlibSlots) used += s.buffer != nullptr;
  EXPECT_EQ(used, 10);

  EXPECT_EQ(Soundlib_PlaySound(144, 8000, 8000, 0), select->slot);
  EXPECT_EQ(Soundlib_PlaySound(146, 8000, 8000, 0), -1);  // not loaded
  EXPECT_EQ(Soundlib_PlaySound(1, 8000, 8000, 0), -1);    // in no open bank
  // Ids outside the table are refused, not looked up.
  EXPECT_EQ(Soundlib_PlaySound(400, 8000, 8000, 0), -1);
  EXPECT_EQ(Soundlib_PlaySound(-2, 8000, 8000, 0), -1);
  EXPECT_NE(Log().find("Sound id 400 out of range"), std::string::npos);
  EXPECT_EQ(Soundlib_PlaySound(157, 8000, 8000, 0), music->slot);
  // The playing flag is added to the looping flag that the load had set; neither replaces the
  // other.
  EXPECT_EQ(SoundlibSlots[music->slot].flags, SOUNDLIB_LOOPING | SOUNDLIB_PLAYING);

  Soundlib_FreeBank(0);
  EXPECT_EQ(select->slot, -1);
  EXPECT_EQ(SoundlibIdTable[144], nullptr);
  for (auto& s : SoundlibSlots) EXPECT_EQ(s.buffer, nullptr);
  EXPECT_EQ(Soundlib_PlaySound(144, 8000, 8000, 0), -1);
  Soundlib_LoadBank(99);  // ignored
  Soundlib_FreeBank(-1);
}

TEST_F(SoundlibTest, LevelsAreHeardAtTheirGain) {
  Files["audio/a.wav"] = Tone(kRate);
  Init();
  int slot = Soundlib_LoadWav("audio/a.wav");
  ASSERT_EQ(slot, 0);
  SSoundBankEntry e = {5, 1.0f, 0, "a", 1, slot};
  // No bank is loaded here, so the test makes the links itself: slot to entry, looping flag, and
  // id to entry. Soundlib_PlaySound finds the sound through the id table.
  SoundlibSlots[slot].entry = &e;
  SoundlibSlots[slot].flags = SOUNDLIB_LOOPING;
  SoundlibIdTable[5] = &e;
  Soundlib_PlaySound(5, 16384, 16384, 0);
  // Level 16384 gives volume 0, the loudest. Later levels are compared with this measurement
  // rather than a fixed number, so any constant scaling in the output cancels out.
  double full = MeanAbs(Render(4096), 2048);
  ASSERT_GT(full, 0.1);
  // Each level is heard at the gain its volume gives.
  for (int level : {4000, 1000, 0}) {
    Soundlib_SetSlotVolume(slot, level, level);
    // DirectSound volumes are hundredths of a decibel, so the gain is 10^(volume / 2000). Level
    // 4000 gives -1257 and a gain of about 0.235. Level 0 would give about 0.037 by the formula,
    // but the sound is stopped instead, and the 0.01 tolerance tells the two apart.
    double want = level ? std::pow(10.0, Soundlib_Volume(level, level, 1.0f) / 2000.0) : 0.0;
    EXPECT_NEAR(MeanAbs(Render(4096), 2048) / full, want, 0.01) << level;
  }
  // Both levels 0 stopped it; a new level starts the looping sound again.
  EXPECT_EQ(SoundlibSlots[slot].flags & SOUNDLIB_PLAYING, 0);
  Soundlib_SetSlotVolume(slot, 8000, 8000);
  EXPECT_EQ(SoundlibSlots[slot].flags & SOUNDLIB_PLAYING, SOUNDLIB_PLAYING);
  EXPECT_GT(MeanAbs(Render(4096), 2048), 0.05);
  // Levels below 1 stop it.
  EXPECT_EQ(Soundlib_PlaySound(5, 0, -4, 0), slot);
  EXPECT_EQ(MeanAbs(Render(2048), 256), 0.0);
  // The entry is a local variable, so the global id table must drop it before the test returns.
  SoundlibIdTable[5] = nullptr;
}

TEST_F(SoundlibTest, PauseAndResumeContinueLoopsOnly) {
  Files["audio/loop.wav"] = Ramp(kRate);
  Files["audio/once.wav"] = Ramp(kRate);
  Init();
  SSoundBankEntry loop = {10, 1.0f, 0, "loop", 1, Soundlib_LoadWav("audio/loop.wav")};
  SSoundBankEntry once = {11, 1.0f, 0, "once", 0, Soundlib_LoadWav("audio/once.wav")};
  // Sets flags and entry in one assignment while carrying over the buffer that Soundlib_LoadWav
  // put there.
  SoundlibSlots[loop.slot] = {SoundlibSlots[loop.slot].buffer, SOUNDLIB_LOOPING, &loop};
  SoundlibSlots[once.slot] = {SoundlibSlots[once.slot].buffer, 0, &once};
  SoundlibIdTable[10] = &loop;
  SoundlibIdTable[11] = &once;

  Soundlib_PlaySound(10, 16384, 16384, 0);
  std::vector<float> a = Render(kRate / 4);
  Soundlib_PauseLooping();
  EXPECT_EQ(MeanAbs(Render(1024), 128), 0.0);
  Soundlib_ResumeLooping();
  std::vector<float> b = Render(256);
  // Picks up where it stopped, at its old level.
  EXPECT_NEAR(b[128], a.back(), 0.01);

  // A one-shot is neither halted nor resumed; a second play of it does not restart it.
  Soundlib_StopSlot(loop.slot);
  Soundlib_PlaySound(11, 16384, 16384, 0);
  a = Render(kRate / 4);
  Soundlib_PauseLooping();
  b = Render(256);
  // The ramp is higher than before the pause, so the one-shot kept running through it.
  EXPECT_GT(b[128], a.back());
  Soundlib_PlaySound(11, 16384, 16384, 0);
  std::vector<float> c = Render(256);
  // A restart would drop back to the foot of the ramp. Only about 6000 of the 22050 frames have
  // been rendered by now, so the sound has not ended by itself.
  EXPECT_GT(c[128], b.back());
  Soundlib_ResumeLooping();
  SoundlibIdTable[10] = SoundlibIdTable[11] = nullptr;
}

TEST_F(SoundlibTest, HundredTwentyEightSlotsThenRefusal) {
  // Quiet on purpose: 128 sounds at level 100 add up to 12800, well below the 16-bit limit, so the
  // mix does not clip.
  Files["audio/s.wav"] = Tone(441, 100);
  Init();
  // Sized once and never grown, because the slots and the id table keep pointers to its elements.
  std::vector<SSoundBankEntry> entries(128);
  for (int i = 0; i < 128; i++) {
    int slot = Soundlib_LoadWav("audio/s.wav");
    ASSERT_EQ(slot, i);
    entries[i] = {i, 1.0f, 0, "s", 1, slot};
    SoundlibSlots[slot].entry = &entries[i];
    SoundlibSlots[slot].flags = SOUNDLIB_LOOPING;
    SoundlibIdTable[i] = &entries[i];
  }
  EXPECT_EQ(Soundlib_LoadWav("audio/s.wav"), -1);
  EXPECT_NE(Log().find("ERROR: audio/s.wav at "), std::string::npos);
  for (int i = 0; i < 128; i++) EXPECT_EQ(Soundlib_PlaySound(i, 16384, 16384, 0), i);
  // The bound equals 64 sounds at full level, half of those started. The loop below then asks each
  // buffer, since the sum alone would not reveal a single missing one.
  EXPECT_GT(MeanAbs(Render(4096), 2048), 64 * 100.0 / 32768);
  for (int i = 0; i < 128; i++) {
    DWORD status = 0;
    SoundlibSlots[i].buffer->GetStatus(&status);
    EXPECT_TRUE(status & DSBSTATUS_PLAYING) << i;
    SoundlibIdTable[i] = nullptr;
  }
  Soundlib_StopAll();
  EXPECT_EQ(MeanAbs(Render(1024), 128), 0.0);
}

TEST_F(SoundlibTest, NoAudioDeviceRunsSilent) {
  // OpenAL Soft reads its driver list from this variable, so it has to be set before Init opens
  // the device. An unknown name leaves it no real output.
  setenv("ALSOFT_DRIVERS", "no-such-output", 1);
  Files["audio/a.wav"] = Tone(2205);
  Init(false);
  EXPECT_TRUE(DSound_OutputIsSilent());
  int slot = Soundlib_LoadWav("audio/a.wav");
  ASSERT_EQ(slot, 0);
  SSoundBankEntry e = {5, 1.0f, 0, "a", 1, slot};
  SoundlibSlots[slot] = {SoundlibSlots[slot].buffer, SOUNDLIB_LOOPING, &e};
  SoundlibIdTable[5] = &e;
  EXPECT_EQ(Soundlib_PlaySound(5, 9000, 9000, 0), slot);
  // Nothing can be heard or measured here; the point is that these calls return normally without a
  // real output.
  Soundlib_PauseLooping();
  Soundlib_ResumeLooping();
  Soundlib_StopAll();
  SoundlibIdTable[5] = nullptr;
}

// The call runs in a child process, so its exit does not end the test run. A process exit status
// keeps only the low 8 bits, hence the mask: 0x80070057 becomes 0x57.
TEST_F(SoundlibTest, FailingCallEndsTheProgram) {
  // No window for the cooperative level: the call fails, is logged, and the program ends
  // with its code.
  EXPECT_EXIT(Soundlib_Init(nullptr), ::testing::ExitedWithCode(DSERR_INVALIDPARAM & 0xFF), "");
}

namespace {
// Keeps the same contract as ReadFromMap, a new[] image or null, but takes the bytes from real
// files.
uint8_t* ReadFromFolder(const char* name, DWORD* size) {
  std::vector<unsigned char> bytes = qvtest::ReadBytes(name);
  if (bytes.empty()) return nullptr;
  uint8_t* image = new uint8_t[bytes.size()];
  memcpy(image, bytes.data(), bytes.size());
  *size = (DWORD)bytes.size();
  return image;
}
}  // namespace

TEST_F(SoundlibTest, SynthesisedSampleSoundsLoad) {
  // The sample data's sounds: every named sound of the shell bank and the "mar" level bank.
  std::string command = std::string(QV_BINARY_DIR) + "/sfxsynth " + dir.file("audio") + " 0 6 > /dev/null";
  // The folder is made before the generator runs, and either command failing ends the test before
  // anything is loaded.
  ASSERT_EQ(system(("mkdir -p " + dir.file("audio")).c_str()), 0);
  ASSERT_EQ(system(command.c_str()), 0);
  Wav_ReadFile = ReadFromFolder;
  Init();
  for (int bank : {0, 6}) {
    Soundlib_LoadBank(bank);
    for (auto& e : SoundlibBanks[bank]) {
      if (e.id == -1) break;
      // Entries without a name have no file to load, so their slot is not checked.
      if (e.name[0]) {
        EXPECT_NE(e.slot, -1) << e.name;
      }
    }
  }
  SSoundBankEntry* music = Entry(0, 157);
  EXPECT_EQ(Soundlib_PlaySound(157, 16384, 16384, 0), music->slot);
  EXPECT_GT(MeanAbs(Render(8192), 1024), 0.01);
  // Each refused file logs a line with this word, so its absence covers the whole run.
  EXPECT_EQ(Log().find("ERROR"), std::string::npos);
  Soundlib_FreeBank(0);
  Soundlib_FreeBank(6);
}

TEST_F(SoundlibTest, SoundsComeFromTheResourcePack) {
  // The data pack in the program folder holds the bank's sounds under "audio/", one of them
  // compressed.
  std::vector<qvtest::PackFile> files = {
      {"audio/", "selectD.wav", Tone(2205)},
      {"audio/", "acceptA.wav", Ramp(4410), RESCOMP_OPT},
      {"audio/", "backA.wav", {'R', 'I', 'F', 'F', 0, 0}},
  };
  // The pack must be in place before PCinit, after which the library is pointed at the pack reader
  // instead of the map.
  qvtest::WriteBytes(dir.file("Demo.pkr"), qvtest::BuildPackImage(files));
  PCinit();
  Wav_ReadFile = Wav_ReadPackFile;
  Init();
  Soundlib_LoadBank(0);
  EXPECT_NE(Entry(0, 144)->slot, -1);
  EXPECT_NE(Entry(0, 145)->slot, -1);
  EXPECT_EQ(Entry(0, 147)->slot, -1);  // broken
  EXPECT_EQ(Entry(0, 146)->slot, -1);  // missing
  std::string log = Log();
  EXPECT_NE(log.find("\t\tERROR!!!! Loading WAV file audio/backA.wav!!!\r\n"), std::string::npos);
  // A file missing from the pack leaves two lines, one from the failed open and one from the WAV
  // loader; the broken backA.wav is found and fails only in the loader.
  EXPECT_NE(log.find("PCopen of audio/denyA.wav failed\r\n"), std::string::npos);
  EXPECT_NE(log.find("\t\tERROR!!!! Loading WAV file audio/denyA.wav!!!\r\n"), std::string::npos);
  EXPECT_EQ(Soundlib_PlaySound(145, 16384, 16384, 0), Entry(0, 145)->slot);
  std::vector<float> heard = Render(2048);
  // Frame 512 of the ramp holds 3321 and frame 1024 holds 5643, so this also shows that the
  // compressed sound was unpacked with its samples in order.
  EXPECT_GT(heard[1024], heard[512]);  // the ramp rises
  Soundlib_FreeBank(0);
  PCunloadPack();
}
