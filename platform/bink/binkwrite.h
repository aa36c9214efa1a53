// A writer of small movie and music files that the video library opens: pictures of solid
// colour bands and a sine tone, made with the platform's own encoders. Used by the content
// tools and the checks.
#pragma once
#include <cstdint>
#include <string>

struct SBinkClip {
  int width = 0;            // 0: no picture (a music file)
  int height = 0;
  int frames = 0;
  int frameRate = 30;       // frames per second
  // Colour of frame i (0xRRGGBB); frames are this solid colour, with the lower half in
  // the second colour when it is not -1.
  uint32_t (*colour)(int frame) = nullptr;
  int32_t (*lowerColour)(int frame) = nullptr;
  int sampleRate = 0;       // 0: no sound
  int channels = 1;
  double toneHz = 440;
  double toneLevel = 0.5;   // of full scale
  double soundSeconds = 0;  // 0: as long as the pictures
  // When set, the sound is this wave (-1..1 at time t in seconds) instead of the tone.
  double (*wave)(double t) = nullptr;
};

// Writes the clip to a host path; false with the reason in error.
bool BinkWriteClip(const char* path, const SBinkClip& clip, std::string* error = nullptr);
