// Makes the sample data set's music and movie files in the folder given on the command line:
// "KZOX30.dat", the one music file (a short looping tune, sound only), and "Intro.dat", the
// intro movie (320 x 240, three seconds of colour bands with a chime).
//   mkclip <folder>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/bink/binkwrite.h"

namespace {

// A plucked note: a sine with a quick decay.
double Note(double t, double hz) { return t < 0 ? 0 : std::sin(2 * M_PI * hz * t) * std::exp(-4 * t); }

// Eight bars of a simple bass and melody at 120 beats a minute.
double Tune(double t) {
  static const double melody[16] = {523.3, 659.3, 784.0, 659.3, 587.3, 698.5, 880.0, 698.5,
                                    523.3, 659.3, 784.0, 1046.5, 987.8, 784.0, 587.3, 523.3};
  static const double bass[4] = {130.8, 146.8, 174.6, 196.0};
  double beat = t * 2;
  int step = (int)beat % 16;
  double inBeat = (beat - std::floor(beat)) / 2;
  double inBar = std::fmod(t, 2.0);
  int bar = (int)(t / 2.0) % 4;
  return 0.35 * Note(inBeat, melody[step]) + 0.3 * Note(inBar, bass[bar]) * (1 - inBar / 2);
}

uint32_t Band(int frame) {
  static const uint32_t colours[6] = {0x2040C0, 0x20A0C0, 0x20C060, 0xC0C020, 0xC06020, 0xA02080};
  return colours[(frame / 8) % 6];
}
int32_t LowerBand(int frame) { return (int32_t)Band(frame + 8); }

double Chime(double t) { return 0.4 * Note(std::fmod(t, 1.0), 880.0) + 0.2 * Note(std::fmod(t, 1.0), 1320.0); }

bool Write(const std::string& path, const SBinkClip& clip) {
  std::string error;
  if (!BinkWriteClip(path.c_str(), clip, &error)) {
    fprintf(stderr, "mkclip: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: mkclip <folder>\n");
    return 2;
  }
  std::string folder = argv[1];
  SBinkClip music;
  music.sampleRate = 22050;
  music.soundSeconds = 16;
  music.wave = Tune;
  SBinkClip intro;
  intro.width = 320;
  intro.height = 240;
  intro.frames = 45;
  intro.frameRate = 15;
  intro.colour = Band;
  intro.lowerColour = LowerBand;
  intro.sampleRate = 22050;
  intro.wave = Chime;
  if (!Write(folder + "/KZOX30.dat", music) || !Write(folder + "/Intro.dat", intro)) return 1;
  return 0;
}
