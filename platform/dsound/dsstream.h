// Inside of the DirectSound layer: a queued stream on the shared output device, for sound that
// arrives piece by piece (the music and the movies' sound). Samples are 16-bit interleaved
// stereo; the caller queues them as they are decoded and the stream plays them in order.
#pragma once
#include <cstdint>

#include "platform/dsound/dsound.h"

class DSoundStream;

// A stream on the device (held for the stream's life), at the given sample rate. Null when the
// device is not usable; on the silent output the stream accepts and drops its samples.
DSoundStream* DSoundStream_Create(LPDIRECTSOUND device, int sampleRate);
void DSoundStream_Destroy(DSoundStream* stream);
// Appends frames (2 samples each); playback starts (or goes on after running dry) unless the
// stream is paused.
void DSoundStream_Queue(DSoundStream* stream, const int16_t* samples, int frames);
void DSoundStream_Pause(DSoundStream* stream, bool on);
// Gain 1.0 = the samples as they are; left and right levels of the pan (1.0 each at centre).
void DSoundStream_SetLevels(DSoundStream* stream, double gain, double left, double right);
// Seconds of sound queued and not yet played.
double DSoundStream_QueuedSeconds(DSoundStream* stream);
// Frames queued since creation.
int64_t DSoundStream_FramesQueued(DSoundStream* stream);
