// The queued stream: one OpenAL source fed by a queue of OpenAL buffers, one buffer per
// queued piece; played buffers are taken back and reused on the next queue.
#include "platform/dsound/dsstream.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "platform/dsound/dsdevice.h"

// A zero mSource marks the silent output: methods then keep their counters and settings but make
// no source calls. The methods used after Create take mLock, so queueing and control may come from
// different threads; destruction takes no lock, so other calls must have ended by then.
class DSoundStream {
 public:
  // The reference keeps the device alive until the destructor gives it back.
  DSoundStream(LPDIRECTSOUND device, int rate) : mDevice(device), mRate(rate) { mDevice->AddRef(); }
  ~DSoundStream() {
    if (mSource && DSound_MakeCurrent()) {
      // The order matters: OpenAL refuses to delete a buffer that is still attached to a source,
      // so the source is stopped, emptied and deleted before its buffers.
      alSourceStop(mSource);
      alSourcei(mSource, AL_BUFFER, 0);
      alDeleteSources(1, &mSource);
      if (!mFree.empty()) alDeleteBuffers((ALsizei)mFree.size(), mFree.data());
      if (!mQueued.empty()) alDeleteBuffers((ALsizei)mQueued.size(), mQueued.data());
    }
    mDevice->Release();
  }

  bool Create() {
    if (!DSound_MakeCurrent()) return true;  // silent output: samples are dropped
    // Clears an error left by earlier calls, so that it is not taken for a failure here.
    alGetError();
    if (!DSound_NewPlainSource(&mSource)) return false;
    // Left and right go straight to the output's left and right, as a sound card plays them.
    if (alIsExtensionPresent("AL_SOFT_direct_channels")) alSourcei(mSource, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    // Direct channels are optional: an error from setting them is dropped and the stream still
    // works.
    alGetError();
    return true;
  }

  void Queue(const int16_t* samples, int frames) {
    std::lock_guard<std::mutex> lock(mLock);
    // Counted before the early return, so the total also advances on the silent output.
    mFramesQueued += frames;
    if (!mSource || frames <= 0 || !DSound_MakeCurrent()) return;
    // Taking played buffers back first lets this piece reuse one instead of generating another.
    Reclaim();
    ALuint buffer = 0;
    if (!mFree.empty()) {
      buffer = mFree.back();
      mFree.pop_back();
    } else {
      alGenBuffers(1, &buffer);
      if (alGetError() != AL_NO_ERROR) return;
    }
    // The pan is applied to the samples; the volume is the source's gain, so it acts at once.
    mScratch.resize((size_t)frames * 2);
    for (int i = 0; i < frames; i++) {
      mScratch[2 * i] = Scale(samples[2 * i], mLeft);
      mScratch[2 * i + 1] = Scale(samples[2 * i + 1], mRight);
    }
    // A frame is two 16-bit samples, 4 bytes, so 1024 frames are 4096 bytes. OpenAL copies the
    // data, which leaves mScratch free for the next piece.
    alBufferData(buffer, AL_FORMAT_STEREO16, mScratch.data(), frames * 4, mRate);
    alSourceQueueBuffers(mSource, 1, &buffer);
    mQueued.push_back(buffer);
    mQueuedFrames.push_back(frames);
    if (!mPaused) {
      // Queueing alone does not restart a source that ran dry, so the state is checked and the
      // source started again.
      ALint state = AL_INITIAL;
      alGetSourcei(mSource, AL_SOURCE_STATE, &state);
      if (state != AL_PLAYING) alSourcePlay(mSource);
    }
  }

  void Pause(bool on) {
    std::lock_guard<std::mutex> lock(mLock);
    mPaused = on;
    if (!mSource || !DSound_MakeCurrent()) return;
    if (on) {
      alSourcePause(mSource);
    } else if (!mQueued.empty()) {
      alSourcePlay(mSource);
    }
  }

  void SetLevels(double gain, double left, double right) {
    std::lock_guard<std::mutex> lock(mLock);
    // Pieces already queued keep the levels they were scaled with; the new pan is heard from the
    // next queued piece on.
    mLeft = left;
    mRight = right;
    if (mSource && DSound_MakeCurrent()) alSourcef(mSource, AL_GAIN, (float)std::clamp(gain, 0.0, 1.0));
  }

  double QueuedSeconds() {
    std::lock_guard<std::mutex> lock(mLock);
    if (!mSource || !DSound_MakeCurrent()) return 0;
    Reclaim();
    int64_t frames = 0;
    for (int f : mQueuedFrames) frames += f;
    ALint offset = 0;
    alGetSourcei(mSource, AL_SAMPLE_OFFSET, &offset);
    // The offset counts from the front of the queue, which Reclaim has just trimmed. Two pieces of
    // 22050 frames at 22050 Hz with offset 11025 give (44100 - 11025) / 22050 = 1.5 seconds.
    return (double)(frames - offset) / mRate;
  }

  int64_t FramesQueued() {
    std::lock_guard<std::mutex> lock(mLock);
    return mFramesQueued;
  }

 private:
  static int16_t Scale(int16_t sample, double level) {
    // Levels only attenuate, so the result always fits 16 bits; a negative level gives silence.
    if (level >= 1.0) return sample;
    return (int16_t)(sample * std::max(level, 0.0));
  }

  // Takes back the buffers the source has played.
  void Reclaim() {
    // The caller must hold mLock.
    ALint done = 0;
    alGetSourcei(mSource, AL_BUFFERS_PROCESSED, &done);
    while (done-- > 0 && !mQueued.empty()) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(mSource, 1, &buffer);
      // Played buffers come back in the order they were queued.
      mQueued.erase(mQueued.begin());
      mQueuedFrames.erase(mQueuedFrames.begin());
      mFree.push_back(buffer);
    }
  }

  std::mutex mLock;
  LPDIRECTSOUND mDevice;
  int mRate;
  ALuint mSource = 0;
  // Oldest first; mQueuedFrames holds the frame count of the buffer at the same index, so both
  // change together.
  std::vector<ALuint> mQueued;
  std::vector<int> mQueuedFrames;
  std::vector<ALuint> mFree;
  std::vector<int16_t> mScratch;
  bool mPaused = false;
  double mLeft = 1.0, mRight = 1.0;
  int64_t mFramesQueued = 0;
};

DSoundStream* DSoundStream_Create(LPDIRECTSOUND device, int sampleRate) {
  if (!device || sampleRate < DSBFREQUENCY_MIN || sampleRate > DSBFREQUENCY_MAX || !DSound_DeviceOpen())
    return nullptr;
  auto* stream = new DSoundStream(device, sampleRate);
  if (!stream->Create()) {
    // The destructor also returns the device reference taken by the constructor.
    delete stream;
    return nullptr;
  }
  return stream;
}

void DSoundStream_Destroy(DSoundStream* stream) { delete stream; }
void DSoundStream_Queue(DSoundStream* stream, const int16_t* samples, int frames) {
  if (stream) stream->Queue(samples, frames);
}
void DSoundStream_Pause(DSoundStream* stream, bool on) {
  if (stream) stream->Pause(on);
}
void DSoundStream_SetLevels(DSoundStream* stream, double gain, double left, double right) {
  if (stream) stream->SetLevels(gain, left, right);
}
double DSoundStream_QueuedSeconds(DSoundStream* stream) { return stream ? stream->QueuedSeconds() : 0; }
int64_t DSoundStream_FramesQueued(DSoundStream* stream) { return stream ? stream->FramesQueued() : 0; }
