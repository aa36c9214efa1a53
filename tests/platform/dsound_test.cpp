// The DirectSound layer, heard through the loopback output: levels, looping, stopping, replays
// of a playing buffer, pitch, positions, errors and the silent output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "platform/dsound/dsdevice.h"
#include "platform/dsound/dsound.h"

namespace {

// The tests play small generated 16-bit buffers through the DirectSound interface and measure the
// float frames that come out. Device opens the output and builds buffers, Play starts them, and
// Render pulls frames, so under loopback a position or level is predicted from the number of
// frames rendered. Helpers then reduce the frames to a mean level or a count of zero crossings.
// The silent output test renders nothing and waits on the real clock instead. Buffers are released
// before the Device that made them goes out of scope.
const int kRate = 44100;
// A made-up non-null handle with no window behind it, so it can be passed along but not
// dereferenced.
HWND FakeWindow() { return reinterpret_cast<HWND>(0x1234); }

// Holds one reference to the device for the length of a test and gives it back in the destructor.
struct Device {
  LPDIRECTSOUND ds = nullptr;
  explicit Device(bool loopback = true) {
    // The output is chosen before DirectSoundCreate so that the device opens onto it.
    if (loopback) DSound_UseLoopbackOutput(kRate);
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    EXPECT_EQ(ds->SetCooperativeLevel(FakeWindow(), DSSCL_EXCLUSIVE), DS_OK);
  }
  ~Device() {
    if (ds) ds->Release();
  }
  // Creates a mono buffer, copies the samples in and hands the caller its one reference, or null
  // if creation failed. The flags matter: SetVolume, SetFrequency and SetPan are refused on a
  // buffer made without the matching control flag.
  LPDIRECTSOUNDBUFFER Make(const std::vector<int16_t>& mono, DWORD rate = kRate,
                           DWORD flags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME) {
    // One 16-bit mono frame is 2 bytes, so 44100 frames a second make 88200 bytes a second with a
    // block alignment of 2.
    WAVEFORMATEX f = {WAVE_FORMAT_PCM, 1, rate, rate * 2, 2, 16, 0};
    DSBUFFERDESC d = {};
    d.dwSize = DSBUFFERDESC_SIZE;
    d.dwFlags = flags;
    d.dwBufferBytes = (DWORD)(mono.size() * 2);
    d.lpwfxFormat = &f;
    LPDIRECTSOUNDBUFFER b = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    if (!b) return nullptr;
    void *p1, *p2;
    DWORD n1, n2;
    // A lock of the whole buffer from offset 0 cannot wrap, so the first part covers everything
    // and one memcpy is enough.
    EXPECT_EQ(b->Lock(0, d.dwBufferBytes, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, d.dwBufferBytes);
    EXPECT_EQ(n2, 0u);
    memcpy(p1, mono.data(), n1);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    return b;
  }
};

// Renders frames and returns the left channel.
std::vector<float> Render(int frames) {
  // Frames are interleaved left, right, so frame i has its left sample at index i * 2.
  std::vector<float> stereo(frames * 2);
  DSound_RenderLoopback(stereo.data(), frames);
  std::vector<float> left(frames);
  for (int i = 0; i < frames; i++) left[i] = stereo[i * 2];
  return left;
}

// Averages the absolute samples in [from, to), with to cut to the size. An empty range gives 0
// instead of dividing by zero, so a range past the end reads as silence.
double MeanAbs(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  double sum = 0;
  for (size_t i = from; i < to; i++) sum += std::fabs(s[i]);
  return to > from ? sum / (to - from) : 0;
}

// A flat signal makes the mean level follow the gain directly, with no waveform to average out.
std::vector<int16_t> Constant(int frames, int16_t v) { return std::vector<int16_t>(frames, v); }

// At 441 Hz a period is exactly 100 frames, so one second holds whole periods and loops without a
// jump.
std::vector<int16_t> Sine(int frames, double hz, double amp = 12000) {
  std::vector<int16_t> s(frames);
  for (int i = 0; i < frames; i++) s[i] = (int16_t)std::lround(amp * std::sin(2 * M_PI * hz * i / kRate));
  return s;
}

// Counts sign changes between neighbours, two for each period of a sine. Zero counts as positive,
// so touching it from above adds nothing.
int ZeroCrossings(const std::vector<float>& s, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; i++)
    if ((s[i - 1] < 0) != (s[i] < 0)) n++;
  return n;
}

}  // namespace

// Levels are compared as a ratio to the full volume level, which cancels any fixed gain in the
// output.
TEST(DSound, VolumeInHundredthsOfADecibel) {
  Device dev;
  ASSERT_FALSE(DSound_OutputIsSilent());
  LPDIRECTSOUNDBUFFER b = dev.Make(Constant(kRate, 16000));
  ASSERT_EQ(b->SetVolume(DSBVOLUME_MAX), DS_OK);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // Only the second half is measured, so that the start of playback does not colour the average.
  double full = MeanAbs(Render(8192), 4096);
  ASSERT_GT(full, 0.1);
  b->Stop();
  // Renders off whatever is left after Stop, so the next level starts from silence.
  Render(4096);
  for (LONG vol : {-600, -2000, -2857}) {
    ASSERT_EQ(b->SetVolume(vol), DS_OK);
    // 1 is not a valid volume, so a GetVolume that wrote nothing would be noticed.
    LONG back = 1;
    b->GetVolume(&back);
    EXPECT_EQ(back, vol);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    double level = MeanAbs(Render(8192), 4096);
    // Hundredths of a decibel turn into amplitude as 10^(vol / 2000): -600 gives about 0.501,
    // -2000 gives 0.1 and -2857 about 0.037.
    EXPECT_NEAR(level / full, std::pow(10.0, vol / 2000.0), 0.01) << vol;
    b->Stop();
    Render(4096);
  }
  EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
  b->Release();
}

TEST(DSound, OneShotEndsAndLoopKeepsGoing) {
  Device dev;
  LPDIRECTSOUNDBUFFER once = dev.Make(Constant(kRate / 10, 16000));
  once->Play(0, 0, 0);
  DWORD status = 0;
  once->GetStatus(&status);
  EXPECT_EQ(status, (DWORD)DSBSTATUS_PLAYING);
  std::vector<float> a = Render(kRate / 2);
  EXPECT_GT(MeanAbs(a, 0, kRate / 20), 0.1);
  // The sound is 4410 frames long; after 512 more frames of leeway the output must be exactly
  // zero.
  EXPECT_EQ(MeanAbs(a, kRate / 10 + 512), 0.0);
  once->GetStatus(&status);
  EXPECT_EQ(status, 0u);

  LPDIRECTSOUNDBUFFER loop = dev.Make(Constant(kRate / 10, 16000));
  loop->Play(0, 0, DSBPLAY_LOOPING);
  std::vector<float> b = Render(kRate / 2);
  // Four passes of the 0.1 s buffer are over by 0.4 s, so sound after that can only come from
  // looping.
  EXPECT_GT(MeanAbs(b, kRate * 2 / 5), 0.1);
  loop->GetStatus(&status);
  EXPECT_EQ(status, (DWORD)(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));

  // Stop stops at once and keeps the place; playing again goes on from there.
  EXPECT_EQ(loop->Stop(), DS_OK);
  loop->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(MeanAbs(Render(4096), 256), 0.0);
  once->Release();
  loop->Release();
}

TEST(DSound, SecondPlayNeitherRestartsNorDoubles) {
  Device dev;
  // A rising ramp shows where playback is.
  std::vector<int16_t> ramp(kRate);
  // The product peaks near 882 million, which still fits a 32-bit int, and the samples stay below
  // 20000.
  for (int i = 0; i < kRate; i++) ramp[i] = (int16_t)(i * 20000 / kRate);
  LPDIRECTSOUNDBUFFER b = dev.Make(ramp);
  b->Play(0, 0, 0);
  std::vector<float> first = Render(kRate / 4);
  EXPECT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<float> second = Render(kRate / 4);
  // Carries on rising from where it was (a restart would drop to zero), at the same level
  // (a second copy would double it).
  float before = first.back();
  EXPECT_GT(second[64], before);
  // 64 frames raise the ramp by about 29 steps of 32768, or 0.0009. Doubling the level of about
  // 0.15 would land far outside the tolerance.
  EXPECT_NEAR(second[64] - before, 64.0f * 20000 / kRate / 32768, 0.002);
  DWORD pos = 0;
  b->GetCurrentPosition(&pos, nullptr);
  // Positions are in bytes: 22050 frames rendered make 44100, give or take 1024 frames.
  EXPECT_NEAR((double)pos, kRate / 2 * 2.0, 2048);
  b->Release();
}

TEST(DSound, StopKeepsThePositionAndRewindRestarts) {
  Device dev;
  std::vector<int16_t> ramp(kRate);
  for (int i = 0; i < kRate; i++) ramp[i] = (int16_t)(i * 20000 / kRate);
  LPDIRECTSOUNDBUFFER b = dev.Make(ramp);
  b->Play(0, 0, DSBPLAY_LOOPING);
  std::vector<float> a = Render(kRate / 4);
  b->Stop();
  DWORD pos = 0;
  b->GetCurrentPosition(&pos, nullptr);
  EXPECT_NEAR((double)pos, kRate / 4 * 2.0, 2048);
  b->Play(0, 0, DSBPLAY_LOOPING);
  std::vector<float> c = Render(256);
  // A restart from the beginning would give about 0.002 here, while the kept place is near 0.15.
  EXPECT_NEAR(c[128], a.back(), 0.01);
  b->Stop();
  EXPECT_EQ(b->SetCurrentPosition(0), DS_OK);
  b->Play(0, 0, DSBPLAY_LOOPING);
  c = Render(256);
  EXPECT_LT(c[64], 0.01);
  // The offset equals the buffer size in bytes, the first one outside it.
  EXPECT_EQ(b->SetCurrentPosition(kRate * 2), DSERR_INVALIDPARAM);
  b->Release();
}

TEST(DSound, FrequencyChangesTheRate) {
  Device dev;
  LPDIRECTSOUNDBUFFER b = dev.Make(Sine(kRate, 441));
  b->Play(0, 0, DSBPLAY_LOOPING);
  std::vector<float> normal = Render(kRate / 2);
  int n1 = ZeroCrossings(normal, 1024, normal.size());
  // 21026 frames at 441 Hz hold about 420 crossings.
  EXPECT_NEAR(n1, 441.0 * (normal.size() - 1024) * 2 / kRate, 4);
  ASSERT_EQ(b->SetFrequency(kRate * 2), DS_OK);
  DWORD f = 0;
  b->GetFrequency(&f);
  EXPECT_EQ(f, (DWORD)kRate * 2);
  std::vector<float> fast = Render(kRate / 2);
  // The first 1024 frames are skipped again, as the rate changed while the buffer was playing.
  int n2 = ZeroCrossings(fast, 1024, fast.size());
  EXPECT_NEAR((double)n2 / n1, 2.0, 0.05);
  ASSERT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
  // GetFrequency reports the rate the buffer was created with, not the DSBFREQUENCY_ORIGINAL
  // constant that was set.
  b->GetFrequency(&f);
  EXPECT_EQ(f, (DWORD)kRate);
  EXPECT_EQ(b->SetFrequency(50), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetFrequency(100001), DSERR_INVALIDPARAM);
  b->Release();
}

TEST(DSound, ResultCodesAndReferenceCounts) {
  EXPECT_EQ((uint32_t)DSERR_BUFFERLOST, 0x88780096u);
  EXPECT_EQ((uint32_t)DSERR_BADFORMAT, 0x88780064u);
  EXPECT_EQ((uint32_t)DSERR_NODRIVER, 0x88780078u);
  EXPECT_EQ((uint32_t)DSERR_INVALIDPARAM, 0x80070057u);
  Device dev;
  DSCAPS caps = {};
  EXPECT_EQ(dev.ds->GetCaps(&caps), DSERR_INVALIDPARAM);
  // The caller has to fill in dwSize first; the zero above was refused.
  caps.dwSize = sizeof(caps);
  EXPECT_EQ(dev.ds->GetCaps(&caps), DS_OK);
  EXPECT_EQ(caps.dwMaxSecondarySampleRate, 100000u);
  EXPECT_EQ(dev.ds->SetCooperativeLevel(FakeWindow(), 9), DSERR_INVALIDPARAM);

  WAVEFORMATEX f = {WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
  DSBUFFERDESC d = {};
  d.dwSize = DSBUFFERDESC_SIZE;
  d.dwFlags = DSBCAPS_STATIC;
  d.dwBufferBytes = 1000;
  d.lpwfxFormat = &f;
  LPDIRECTSOUNDBUFFER b = nullptr;
  // Each row spoils a valid format in its own way: a tag other than PCM, three channels, 12 bits,
  // stereo with the block alignment of mono, and a rate of 50.
  struct Bad {
    WAVEFORMATEX f;
    HRESULT want;
  } bad[] = {
      {{2, 1, 22050, 44100, 2, 16, 0}, DSERR_BADFORMAT},
      {{1, 3, 22050, 44100, 2, 16, 0}, DSERR_BADFORMAT},
      {{1, 1, 22050, 44100, 2, 12, 0}, DSERR_BADFORMAT},
      {{1, 2, 22050, 44100, 2, 16, 0}, DSERR_BADFORMAT},
      {{1, 1, 50, 100, 2, 16, 0}, DSERR_BADFORMAT},
  };
  for (const Bad& c : bad) {
    d.lpwfxFormat = const_cast<WAVEFORMATEX*>(&c.f);
    EXPECT_EQ(dev.ds->CreateSoundBuffer(&d, &b, nullptr), c.want);
    EXPECT_EQ(b, nullptr);
  }
  d.lpwfxFormat = &f;
  // Size and dwSize are put back after each refusal, so every call has a single thing wrong with
  // it.
  d.dwBufferBytes = 2;
  EXPECT_EQ(dev.ds->CreateSoundBuffer(&d, &b, nullptr), DSERR_INVALIDPARAM);
  d.dwBufferBytes = 1000;
  d.dwSize = 20;
  EXPECT_EQ(dev.ds->CreateSoundBuffer(&d, &b, nullptr), DSERR_INVALIDPARAM);
  d.dwSize = DSBUFFERDESC_SIZE;
  // Only the outer pointer being non-null matters here.
  EXPECT_EQ(dev.ds->CreateSoundBuffer(&d, &b, reinterpret_cast<void*>(1)), DSERR_NOAGGREGATION);
  ASSERT_EQ(dev.ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
  // Controls that were not asked for are unavailable.
  EXPECT_EQ(b->SetVolume(-100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(b->SetFrequency(11025), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(b->SetPan(100), DSERR_CONTROLUNAVAIL);
  // Locks wrap round the end into a second part.
  void *p1, *p2;
  DWORD n1, n2;
  EXPECT_EQ(b->Lock(1000, 10, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(0, 1001, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  // 900 + 300 runs 200 bytes past the end of 1000: 100 bytes lie before the end and 200 at the
  // start.
  ASSERT_EQ(b->Lock(900, 300, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 100u);
  EXPECT_EQ(n2, 200u);
  EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  // The first Unlock ended the lock, so the same pointers are no longer accepted.
  EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->AddRef(), 2u);
  EXPECT_EQ(b->Release(), 1u);
  EXPECT_EQ(b->Release(), 0u);

  // A second creation shares the one device.
  LPDIRECTSOUND again = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &again, nullptr), DS_OK);
  EXPECT_EQ(again, dev.ds);
  // The count left over is the one dev holds, which its destructor releases.
  EXPECT_EQ(again->Release(), 1u);
  GUID other = {1, 2, 3, {4}};
  EXPECT_EQ(DirectSoundCreate(&other, &again, nullptr), DSERR_NODRIVER);
}

TEST(DSound, HundredTwentyEightBuffersPlayAtOnce) {
  Device dev;
  std::vector<LPDIRECTSOUNDBUFFER> buffers;
  for (int i = 0; i < 128; i++) {
    LPDIRECTSOUNDBUFFER b = dev.Make(Constant(2205, 200));
    ASSERT_NE(b, nullptr) << i;
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    buffers.push_back(b);
  }
  std::vector<float> mix = Render(8192);
  // All 128 are heard together: each adds its own level.
  double one = 200.0 / 32768;
  double level = MeanAbs(mix, 4096);
  EXPECT_GT(level, one * 128 * 0.5);
  for (LPDIRECTSOUNDBUFFER b : buffers) {
    DWORD status = 0;
    b->GetStatus(&status);
    EXPECT_TRUE(status & DSBSTATUS_PLAYING);
    b->Release();
  }
}

TEST(DSound, NoAudioOutputPlaysSilently) {
  // No backend at all: the device opens onto the silent output.
  setenv("ALSOFT_DRIVERS", "no-such-output", 1);
  // ALSOFT_DRIVERS limits the backends OpenAL Soft may try, so it is set before the device opens.
  Device dev(false);
  EXPECT_TRUE(DSound_OutputIsSilent());
  DSCAPS caps = {};
  caps.dwSize = sizeof(caps);
  EXPECT_EQ(dev.ds->GetCaps(&caps), DS_OK);
  LPDIRECTSOUNDBUFFER once = dev.Make(Constant(kRate / 100, 1000));
  LPDIRECTSOUNDBUFFER loop = dev.Make(Constant(kRate / 100, 1000));
  ASSERT_NE(once, nullptr);
  EXPECT_EQ(once->SetVolume(-500), DS_OK);
  EXPECT_EQ(once->SetFrequency(kRate * 2), DS_OK);
  EXPECT_EQ(once->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(loop->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  DWORD status = 0;
  loop->GetStatus(&status);
  EXPECT_EQ(status, (DWORD)(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
  // The silent output keeps time: the 5 ms one-shot (at twice its rate) ends, the loop goes on.
  usleep(50000);
  once->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  loop->GetStatus(&status);
  EXPECT_TRUE(status & DSBSTATUS_PLAYING);
  EXPECT_EQ(loop->Stop(), DS_OK);
  loop->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  once->Release();
  loop->Release();
}

TEST(DSound, PanLeansTowardsOneSide) {
  Device dev;
  LPDIRECTSOUNDBUFFER b =
      dev.Make(Constant(kRate, 16000), kRate, DSBCAPS_STATIC | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME);
  // Plays at one pan setting and sums both channels over the second half. Results go out by
  // reference because ASSERT needs a function returning void; a failed one leaves only the lambda.
  auto sides = [&](LONG pan, double& left, double& right) {
    ASSERT_EQ(b->SetPan(pan), DS_OK);
    b->Play(0, 0, DSBPLAY_LOOPING);
    std::vector<float> stereo(8192 * 2);
    DSound_RenderLoopback(stereo.data(), 8192);
    left = right = 0;
    for (int i = 4096; i < 8192; i++) {
      left += std::fabs(stereo[i * 2]);
      right += std::fabs(stereo[i * 2 + 1]);
    }
    b->Stop();
    // Drains the tail so that the next pan setting starts from silence; the sums are already
    // taken.
    DSound_RenderLoopback(stereo.data(), 4096);
  };
  double l, r;
  sides(DSBPAN_CENTER, l, r);
  EXPECT_NEAR(l / r, 1.0, 0.01);
  sides(DSBPAN_LEFT, l, r);
  EXPECT_LT(r, l * 0.05);
  sides(3000, l, r);
  // A positive pan leans right by turning the left side down.
  EXPECT_LT(l, r);
  LONG pan = 0;
  b->GetPan(&pan);
  EXPECT_EQ(pan, 3000);
  EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
  b->Release();
}
