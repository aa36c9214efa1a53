// DirectSound over OpenAL: one output device with one mixing context; each static secondary
// buffer is an OpenAL buffer with its own source. Where no output can be opened the device
// plays into a silent output that keeps time by the clock, so buffers still start, loop and
// end as they would with sound.
#include "platform/dsound/dsound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/dsound/dsdevice.h"
#include "platform/win32/debug.h"

namespace {

// DirectSoundCreate hands out one shared, reference-counted SoundDevice, which checks buffer
// descriptions and makes StaticBuffer objects that hold a reference to it. Callers set a
// cooperative level first, then create a buffer, fill it through Lock and Unlock, and play it.
// Playing and Position answer from the OpenAL source, or from a start time and start byte when the
// device has no context, and the other buffer methods build on these two. A stopped buffer keeps
// its place in mStoppedPos, from which StartSource resumes.
class SoundDevice;

// Where the next device plays.
int LoopbackRate = 0;
// Keeps the silent-output message to one per run, however many devices are opened.
bool SilentLogged = false;
SoundDevice* TheDevice = nullptr;

// Seconds on a steady clock, so a change of the system time cannot move the silent play cursor.
double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Accepts only plain 8 or 16 bit PCM in mono or stereo. The block align must match the other
// fields, for example 2 channels * 16 bits / 8 = 4; this also keeps it from being zero, which
// matters because later code divides by it.
bool FormatValid(const WAVEFORMATEX& f) {
  if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (f.nChannels != 1 && f.nChannels != 2) return false;
  if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
  if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8) return false;
  if (f.nSamplesPerSec < DSBFREQUENCY_MIN || f.nSamplesPerSec > DSBFREQUENCY_MAX) return false;
  return true;
}

// Relies on FormatValid having passed: whatever is not mono counts as stereo, and whatever is not
// 8 bit counts as 16 bit.
ALenum AlFormat(const WAVEFORMATEX& f) {
  if (f.nChannels == 1) return f.wBitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  return f.wBitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

class SoundDevice final : public IDirectSound {
 public:
  ULONG AddRef() override { return ++mRefs; }
  ULONG Release() override {
    ULONG left = --mRefs;
    if (left == 0) delete this;
    return left;
  }
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
    // The window is only checked for null and is not kept. The stored level matters to
    // CreateSoundBuffer, which refuses to work while it is still 0.
    if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    mLevel = level;
    return DS_OK;
  }
  HRESULT GetCaps(LPDSCAPS caps) override {
    // The caller must fill in dwSize beforehand; the memset wipes it, so it is written again
    // afterwards.
    if (!caps || caps->dwSize != sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
    memset(caps, 0, sizeof(*caps));
    caps->dwSize = sizeof(DSCAPS);
    caps->dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT |
                    DSCAPS_CONTINUOUSRATE | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO |
                    DSCAPS_SECONDARY8BIT | DSCAPS_SECONDARY16BIT;
    // Without a context the device is the silent output, and it reports itself as an emulated
    // driver.
    if (!mContext) caps->dwFlags |= DSCAPS_EMULDRIVER;
    caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
    caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
    caps->dwPrimaryBuffers = 1;
    caps->dwPlayCpuOverheadSwBuffers = 1;
    return DS_OK;
  }
  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, void* outer) override;

  bool Open();
  bool Silent() const { return mContext == nullptr; }
  bool Loopback() const { return mLoopback; }
  // OpenAL calls act on whichever context is current, so buffer methods call this before they
  // touch their source or buffer.
  void MakeCurrent() {
    if (mContext) alcMakeContextCurrent(mContext);
  }
  // Writes 2 * frames floats in either case, so the caller's array is filled even when there is no
  // loopback output to pull from.
  void Render(float* out, int frames) {
    if (mLoopback && mRender && mDevice) {
      mRender(mDevice, out, frames);
    } else {
      memset(out, 0, sizeof(float) * 2 * frames);
    }
  }

 private:
  ~SoundDevice() override {
    // Clearing the global lets a later DirectSoundCreate open a fresh device instead of sharing a
    // deleted one.
    if (TheDevice == this) TheDevice = nullptr;
    if (mContext) {
      // The order matters: the context is released as current, then destroyed, and only then is
      // the device closed, because OpenAL does not close a device that still has contexts.
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(mContext);
    }
    if (mDevice) alcCloseDevice(mDevice);
  }

  ULONG mRefs = 1;
  DWORD mLevel = 0;
  ALCdevice* mDevice = nullptr;
  ALCcontext* mContext = nullptr;
  bool mLoopback = false;
  LPALCRENDERSAMPLESSOFT mRender = nullptr;
};

// A static secondary buffer: the samples live here (Lock hands them out) and are uploaded to
// the OpenAL buffer on Unlock. The play position survives Stop, as the game's pause and resume
// rely on.
class StaticBuffer final : public IDirectSoundBuffer {
 public:
  // Samples start as silence, which is 0x80 for unsigned 8 bit and 0 for signed 16 bit. The device
  // reference taken here keeps the context alive until this buffer's destructor has deleted its
  // OpenAL objects.
  StaticBuffer(SoundDevice* device, DWORD flags, const WAVEFORMATEX& format, DWORD bytes)
      : mDevice(device), mFlags(flags), mFormat(format), mData(bytes, format.wBitsPerSample == 8 ? 0x80 : 0) {
    mDevice->AddRef();
    mFormat.cbSize = 0;
  }

  // Makes the OpenAL objects; false when the mixer has no room for another source.
  bool Create() {
    // A silent device needs no OpenAL objects, so mSource and mAlBuffer stay 0 and the clock
    // fields do the work.
    if (mDevice->Silent()) return true;
    mDevice->MakeCurrent();
    // Clears any error left by earlier calls, so that the checks below see only failures from this
    // method.
    alGetError();
    alGenBuffers(1, &mAlBuffer);
    if (alGetError() != AL_NO_ERROR) {
      // Zero tells the destructor that there is no buffer to delete. After a failure the caller
      // releases the object, and the destructor frees whatever had been made.
      mAlBuffer = 0;
      return false;
    }
    if (!DSound_NewPlainSource(&mSource)) return false;
    Upload();
    return alGetError() == AL_NO_ERROR;
  }

  ULONG AddRef() override { return ++mRefs; }
  ULONG Release() override {
    ULONG left = --mRefs;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetCaps(DWORD* flags, DWORD* bufferBytes) override {
    if (flags) *flags = mFlags | DSBCAPS_LOCSOFTWARE;
    if (bufferBytes) *bufferBytes = (DWORD)mData.size();
    return DS_OK;
  }
  HRESULT GetFormat(LPWAVEFORMATEX format) override {
    if (!format) return DSERR_INVALIDPARAM;
    *format = mFormat;
    return DS_OK;
  }
  HRESULT GetStatus(LPDWORD status) override {
    if (!status) return DSERR_INVALIDPARAM;
    *status = 0;
    // A one-shot that has run out stops reporting as playing without any call to Stop, since
    // Playing asks the source or the clock.
    if (Playing()) *status = DSBSTATUS_PLAYING | (mLooping ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
  }
  HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override {
    DWORD pos = Position();
    if (playCursor) *playCursor = pos;
    if (writeCursor) {
      // While playing, the write cursor leads by about 10 ms, rounded down to whole frames: at
      // 44100 bytes per second and 2 bytes per frame, 441 becomes 440. When stopped, both cursors
      // are equal.
      DWORD ahead = Playing() ? mFormat.nAvgBytesPerSec / 100 / mFormat.nBlockAlign * mFormat.nBlockAlign : 0;
      *writeCursor = (DWORD)((pos + ahead) % mData.size());
    }
    return DS_OK;
  }
  HRESULT GetVolume(LPLONG volume) override {
    if (!volume) return DSERR_INVALIDPARAM;
    if (!(mFlags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    *volume = mVolume;
    return DS_OK;
  }
  HRESULT GetPan(LPLONG pan) override {
    if (!pan) return DSERR_INVALIDPARAM;
    if (!(mFlags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    *pan = mPan;
    return DS_OK;
  }
  HRESULT GetFrequency(LPDWORD frequency) override {
    if (!frequency) return DSERR_INVALIDPARAM;
    if (!(mFlags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    *frequency = Rate();
    return DS_OK;
  }
  // Hands out pointers straight into mData, which is never resized, so they stay valid while the
  // buffer lives. Writes become audible only at Unlock, which uploads the samples.
  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD bytes1, LPVOID* part2, LPDWORD bytes2,
               DWORD flags) override {
    DWORD size = (DWORD)mData.size();
    if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
    // Each flag replaces the caller's value before the range check: the first sets the offset to
    // the write cursor, the second sets the length to the full size.
    if (flags & DSBLOCK_FROMWRITECURSOR) GetCurrentPosition(nullptr, &offset);
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    // A range past the end wraps to the start. With a size of 1000, offset 900 and 300 bytes, part
    // 1 is 100 bytes at 900 and part 2 is 200 bytes at 0.
    DWORD first = bytes < size - offset ? bytes : size - offset;
    *part1 = mData.data() + offset;
    *bytes1 = first;
    if (part2) *part2 = first < bytes ? mData.data() : nullptr;
    if (bytes2) *bytes2 = bytes - first;
    // A range that wraps needs somewhere to return its second part, so the lock is refused without
    // one.
    if (!part2 && first < bytes) return DSERR_INVALIDPARAM;
    mLocked = true;
    return DS_OK;
  }
  // The pointers and sizes passed in are not used: the whole buffer is uploaded, whichever part
  // was locked.
  HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) override {
    if (!mLocked) return DSERR_INVALIDPARAM;
    mLocked = false;
    if (mDevice->Silent()) return DS_OK;
    mDevice->MakeCurrent();
    // OpenAL cannot refill a buffer that a source holds: detach it, upload, and carry on from
    // the same place.
    bool wasPlaying = Playing();
    // State and position must be read before the rewind, which puts the source back in its initial
    // state and loses its offset.
    DWORD pos = Position();
    alSourceRewind(mSource);
    alSourcei(mSource, AL_BUFFER, 0);
    Upload();
    mStoppedPos = pos;
    if (wasPlaying) StartSource();
    return DS_OK;
  }
  // Starts from the saved position, so Play after Stop resumes. A one-shot that ran to its end
  // reports position 0 and therefore starts over.
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override {
    if (reserved != 0) return DSERR_INVALIDPARAM;
    bool loop = (flags & DSBPLAY_LOOPING) != 0;
    if (Playing()) {
      // Already playing: only the looping choice changes; no restart, no second copy.
      if (loop != mLooping) {
        if (mDevice->Silent()) {
          // The silent byte count keeps growing across loops, so it is brought back inside the
          // buffer before looping changes. With a size of 1000 and 2300 bytes elapsed, it restarts
          // from 300; otherwise turning looping off would end the sound at once. The position is
          // taken first because it depends on the old start time.
          mSilentStartPos = Position();
          mSilentStartTime = Now();
        }
        mLooping = loop;
        if (mSource) alSourcei(mSource, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
      }
      return DS_OK;
    }
    mLooping = loop;
    mStoppedPos = Position();
    StartSource();
    return DS_OK;
  }
  HRESULT Stop() override {
    // Taken before anything is stopped, since afterwards Position would just return the previous
    // mStoppedPos.
    mStoppedPos = Position();
    if (mDevice->Silent()) {
      mSilentPlaying = false;
    } else {
      mDevice->MakeCurrent();
      // Rewinding rather than stopping leaves the source in AL_INITIAL, where Position returns
      // mStoppedPos. AL_STOPPED is read as having run to the end and would give 0.
      alSourceRewind(mSource);
    }
    return DS_OK;
  }
  HRESULT SetCurrentPosition(DWORD position) override {
    if (position >= mData.size()) return DSERR_INVALIDPARAM;
    // Rounds down to a whole frame, so playback cannot begin in the middle of a sample or between
    // the two channels.
    position -= position % mFormat.nBlockAlign;
    if (!Playing()) {
      if (!mDevice->Silent()) {
        mDevice->MakeCurrent();
        alSourceRewind(mSource);  // a source that ran to its end would start from 0
      }
      mStoppedPos = position;
    } else if (mDevice->Silent()) {
      mSilentStartPos = position;
      mSilentStartTime = Now();
    } else {
      mDevice->MakeCurrent();
      alSourcei(mSource, AL_BYTE_OFFSET, (ALint)position);
    }
    return DS_OK;
  }
  HRESULT SetVolume(LONG volume) override {
    if (!(mFlags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    mVolume = volume;
    ApplyLevels();
    return DS_OK;
  }
  HRESULT SetPan(LONG pan) override {
    if (!(mFlags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    mPan = pan;
    ApplyLevels();
    return DS_OK;
  }
  HRESULT SetFrequency(DWORD frequency) override {
    if (!(mFlags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
      return DSERR_INVALIDPARAM;
    // The silent position is elapsed time multiplied by the current rate. The bytes played so far
    // are therefore fixed at the old rate before mFrequency changes; otherwise the cursor would
    // jump.
    if (mDevice->Silent() && Playing()) {
      mSilentStartPos = Position();
      mSilentStartTime = Now();
    }
    mFrequency = frequency;
    if (mSource) {
      mDevice->MakeCurrent();
      // The samples are uploaded at their own rate, so the pitch is the ratio to it: 44100 for a
      // 22050 Hz buffer gives 2.0.
      alSourcef(mSource, AL_PITCH, (float)Rate() / (float)mFormat.nSamplesPerSec);
    }
    return DS_OK;
  }
  HRESULT Restore() override { return DS_OK; }

 private:
  ~StaticBuffer() override {
    if (!mDevice->Silent()) {
      mDevice->MakeCurrent();
      if (mSource) {
        alSourceStop(mSource);
        alDeleteSources(1, &mSource);
      }
      if (mAlBuffer) alDeleteBuffers(1, &mAlBuffer);
    }
    // Comes last because it may delete the device, which the clean-up above still uses.
    mDevice->Release();
  }

  // A stored frequency of 0 means the rate of the buffer's own format.
  DWORD Rate() const { return mFrequency ? mFrequency : mFormat.nSamplesPerSec; }

  // Copies all of mData into the OpenAL buffer and attaches it to the source. The source must not
  // already hold the buffer, which is why Unlock detaches it first.
  void Upload() {
    alBufferData(mAlBuffer, AlFormat(mFormat), mData.data(), (ALsizei)mData.size(), (ALsizei)mFormat.nSamplesPerSec);
    alSourcei(mSource, AL_BUFFER, (ALint)mAlBuffer);
  }

  // Volume in hundredths of a decibel; pan attenuates the other side the same way. OpenAL
  // pans a mono source by direction, so the pan becomes a position on the unit circle.
  void ApplyLevels() {
    if (!mSource) return;
    mDevice->MakeCurrent();
    alSourcef(mSource, AL_GAIN, (float)std::pow(10.0, mVolume / 2000.0));
    double other = std::pow(10.0, -std::abs((double)mPan) / 2000.0);
    double x = (1.0 - other) / (1.0 + other) * (mPan < 0 ? -1 : 1);
    alSource3f(mSource, AL_POSITION, (float)x, 0, (float)-std::sqrt(1.0 - x * x));
  }

  // Begins playing at mStoppedPos with the current mLooping, so callers set both first.
  void StartSource() {
    if (mDevice->Silent()) {
      mSilentPlaying = true;
      mSilentStartPos = mStoppedPos;
      mSilentStartTime = Now();
      return;
    }
    mDevice->MakeCurrent();
    alSourcei(mSource, AL_LOOPING, mLooping ? AL_TRUE : AL_FALSE);
    alSourcePlay(mSource);
    // A rewound source plays from 0, so a saved position other than 0 has to be applied
    // separately.
    if (mStoppedPos) alSourcei(mSource, AL_BYTE_OFFSET, (ALint)mStoppedPos);
  }

  // Silent output: where the play cursor would be by now, and whether a one-shot has ended.
  double SilentBytes() const {
    // Total bytes since the start, not wrapped: half a second at 22050 Hz with 2 bytes per frame
    // adds 22050 to the start position.
    return (Now() - mSilentStartTime) * Rate() * mFormat.nBlockAlign + mSilentStartPos;
  }

  // On the silent output a one-shot ends by calculation, once the elapsed bytes reach the buffer
  // size; mSilentPlaying itself stays set.
  bool Playing() const {
    if (mDevice->Silent()) return mSilentPlaying && (mLooping || SilentBytes() < (double)mData.size());
    ALint state = AL_INITIAL;
    mDevice->MakeCurrent();
    alGetSourcei(mSource, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }

  // Returns a byte offset within the buffer: the live cursor while playing, the saved one when
  // stopped, and 0 after a one-shot has ended.
  DWORD Position() const {
    DWORD size = (DWORD)mData.size();
    if (mDevice->Silent()) {
      if (!mSilentPlaying) return mStoppedPos;
      double bytes = SilentBytes();
      if (!mLooping && bytes >= size) return 0;
      // Wraps the running total and rounds down to a frame: 2303.5 bytes in a 1000 byte buffer
      // with 4 byte frames gives 303, then 300.
      DWORD pos = (DWORD)std::fmod(bytes, (double)size);
      return pos - pos % mFormat.nBlockAlign;
    }
    ALint state = AL_INITIAL;
    mDevice->MakeCurrent();
    alGetSourcei(mSource, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) return 0;  // a one-shot that ran to its end
    if (state != AL_PLAYING) return mStoppedPos;
    ALint offset = 0;
    alGetSourcei(mSource, AL_BYTE_OFFSET, &offset);
    return offset < 0 ? 0 : (DWORD)offset % size;
  }

  SoundDevice* mDevice;
  ULONG mRefs = 1;
  DWORD mFlags;
  WAVEFORMATEX mFormat;
  std::vector<uint8_t> mData;
  ALuint mAlBuffer = 0;
  ALuint mSource = 0;
  LONG mVolume = DSBVOLUME_MAX;
  LONG mPan = DSBPAN_CENTER;
  DWORD mFrequency = DSBFREQUENCY_ORIGINAL;
  bool mLooping = false;
  bool mLocked = false;
  // Byte offset at which the next start begins; while the buffer plays, the live cursor counts
  // instead.
  DWORD mStoppedPos = 0;
  bool mSilentPlaying = false;
  // This and mSilentStartTime form a pair, the byte at which the clock was started and when. They
  // must be updated together, or the computed cursor jumps.
  DWORD mSilentStartPos = 0;
  double mSilentStartTime = 0;
};

HRESULT SoundDevice::CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, void* outer) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  // Two structure sizes are accepted, so callers built with either form of the description work.
  if (!desc || (desc->dwSize != DSBUFFERDESC_SIZE && desc->dwSize != sizeof(DSBUFFERDESC)))
    return DSERR_INVALIDPARAM;
  if (mLevel == 0) return DSERR_PRIOLEVELNEEDED;
  if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) return DSERR_UNSUPPORTED;
  if (desc->dwFlags & DSBCAPS_CTRL3D) return DSERR_CONTROLUNAVAIL;
  if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
  if (!FormatValid(*desc->lpwfxFormat)) return DSERR_BADFORMAT;
  if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
  // Drops a trailing partial frame: 1003 bytes of 4 byte frames become 1000. The wrapping in
  // Position and Lock relies on a whole number of frames.
  DWORD bytes = desc->dwBufferBytes - desc->dwBufferBytes % desc->lpwfxFormat->nBlockAlign;
  StaticBuffer* buffer = new StaticBuffer(this, desc->dwFlags, *desc->lpwfxFormat, bytes);
  if (!buffer->Create()) {
    // Drops the sole reference, which deletes the half-made buffer and gives back its reference to
    // the device.
    buffer->Release();
    return DSERR_OUTOFMEMORY;
  }
  *out = buffer;
  return DS_OK;
}

// Returns true even when no output opens; a null mContext is what marks the device as silent.
bool SoundDevice::Open() {
  if (LoopbackRate > 0) {
    auto open = (LPALCLOOPBACKOPENDEVICESOFT)alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT");
    mRender = (LPALCRENDERSAMPLESSOFT)alcGetProcAddress(nullptr, "alcRenderSamplesSOFT");
    if (open && mRender) mDevice = open(nullptr);
    if (mDevice) {
      // Stereo floats match what Render promises its caller, and HRTF is turned off so that the
      // mix is not filtered for headphones. The final 0 ends the list.
      ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                        ALC_FREQUENCY, LoopbackRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
      mContext = alcCreateContext(mDevice, attrs);
      mLoopback = mContext != nullptr;
    }
    // The request serves one device only; the one opened after it uses the default output again.
    LoopbackRate = 0;
  } else {
    mDevice = alcOpenDevice(nullptr);
    if (mDevice) mContext = alcCreateContext(mDevice, nullptr);
  }
  if (!mContext) {
    // A device without a context is of no use, so it is closed and the destructor finds nothing
    // left to free.
    if (mDevice) alcCloseDevice(mDevice);
    mDevice = nullptr;
    if (!SilentLogged) {
      SilentLogged = true;
      OutputDebugStringA("DirectSound: no audio output could be opened; sound is silent\n");
    }
    return true;
  }
  // Must come before the distance model is set, because that setting belongs to the current
  // context.
  alcMakeContextCurrent(mContext);
  alDistanceModel(AL_NONE);
  return true;
}

}  // namespace

HRESULT DirectSoundCreate(const GUID* device, LPDIRECTSOUND* out, void* outer) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (device) return DSERR_NODRIVER;  // only the default device exists
  if (TheDevice) {
    // One output for the whole program: a second creation shares it.
    TheDevice->AddRef();
    *out = TheDevice;
    return DS_OK;
  }
  SoundDevice* created = new SoundDevice();
  created->Open();
  TheDevice = created;
  *out = created;
  return DS_OK;
}

// Only stores the rate, which Open reads when a new device is made; while a device is already
// open, the request waits.
void DSound_UseLoopbackOutput(int sampleRate) { LoopbackRate = sampleRate; }

void DSound_RenderLoopback(float* out, int frames) {
  if (TheDevice) {
    TheDevice->Render(out, frames);
  } else {
    memset(out, 0, sizeof(float) * 2 * frames);
  }
}

bool DSound_OutputIsSilent() { return !TheDevice || TheDevice->Silent(); }
bool DSound_DeviceOpen() { return TheDevice != nullptr; }

bool DSound_MakeCurrent() {
  if (!TheDevice || TheDevice->Silent()) return false;
  TheDevice->MakeCurrent();
  return true;
}

// Needs a current context. The check reads any pending OpenAL error, so StaticBuffer::Create
// clears old ones before it gets here.
bool DSound_NewPlainSource(unsigned int* source) {
  static_assert(sizeof(ALuint) == sizeof(unsigned int));
  alGenSources(1, source);
  if (alGetError() != AL_NO_ERROR) {
    *source = 0;
    return false;
  }
  // Plain channel levels: no distance model, the source sits on the listener.
  alSourcei(*source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(*source, AL_POSITION, 0, 0, 0);
  alSourcef(*source, AL_ROLLOFF_FACTOR, 0);
  return true;
}
