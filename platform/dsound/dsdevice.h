// Inside of the DirectSound layer: the one output device that every buffer (and, later, the
// queued streams of the music and movie sound) plays on, and the hooks that let a check
// render the mix into memory.
#pragma once
#include <cstdint>

// The next DirectSoundCreate opens a loopback output instead of the default device: nothing
// is played, and DSound_RenderLoopback pulls the mix as interleaved stereo floats.
void DSound_UseLoopbackOutput(int sampleRate);
// Renders frames of the mix (2 floats each) from the loopback output; zeros when there is
// none.
void DSound_RenderLoopback(float* out, int frames);
// Whether the open device plays into the silent output (no audio output could be opened).
bool DSound_OutputIsSilent();
// Whether a device is open.
bool DSound_DeviceOpen();
// Makes the device's mixing context current on the calling thread's process (a stream that
// creates its own OpenAL sources calls this first); false when the output is silent.
bool DSound_MakeCurrent();
// Makes a source that plays at plain channel levels (no distance model, sitting on the
// listener) in the current context; false, with *source 0, when the mixer has no room.
bool DSound_NewPlainSource(unsigned int* source);
