// Makes the sample data set's sound files: for each sound of the chosen banks (by default the
// shell bank, the in-game bank and the "mar" level bank) a short synthesised RIFF WAVE file,
// named as the bank table names it, in the folder given on the command line. The kind of sound
// follows the name: tones for menu and score sounds, noise bursts for hits and landings,
// filtered noise loops for rolling, grinding and crowds, a falling tone for voices.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Pc/soundlib.h"
#include "tools/wavfile.h"

namespace {

const int kRate = 22050;

struct Noise {
  uint32_t state;
  double Next() {
    state = state * 1664525u + 1013904223u;
    return (double)(int32_t)state / 2147483648.0;
  }
};

uint32_t Hash(const std::string& s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ (uint8_t)c) * 16777619u;
  return h;
}

bool Has(const std::string& name, const char* word) {
  std::string a = name, b = word;
  for (char& c : a) c = (char)tolower((unsigned char)c);
  for (char& c : b) c = (char)tolower((unsigned char)c);
  return a.find(b) != std::string::npos;
}

bool HasAny(const std::string& name, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (Has(name, w)) return true;
  return false;
}

std::vector<int16_t> ToSamples(const std::vector<double>& v, double peak) {
  std::vector<int16_t> s(v.size());
  for (size_t i = 0; i < v.size(); i++) {
    double x = v[i] * peak;
    if (x > 1) x = 1;
    if (x < -1) x = -1;
    s[i] = (int16_t)std::lround(x * 32000);
  }
  return s;
}

// A tone with an attack and an exponential decay; a second partial an octave up.
std::vector<double> Tone(double seconds, double hz, double decay, double sweep = 0) {
  int n = (int)(seconds * kRate);
  std::vector<double> v(n);
  double phase = 0;
  for (int i = 0; i < n; i++) {
    double t = (double)i / kRate;
    double f = hz * (1 + sweep * t);
    phase += 2 * M_PI * f / kRate;
    double env = std::min(1.0, t / 0.005) * std::exp(-t * decay);
    v[i] = env * (0.8 * std::sin(phase) + 0.2 * std::sin(2 * phase));
  }
  return v;
}

// A burst of low-passed noise with a sharp decay.
std::vector<double> Burst(double seconds, double decay, double smooth, Noise& r) {
  int n = (int)(seconds * kRate);
  std::vector<double> v(n);
  double lp = 0;
  for (int i = 0; i < n; i++) {
    double t = (double)i / kRate;
    lp += smooth * (r.Next() - lp);
    v[i] = lp * std::min(1.0, t / 0.002) * std::exp(-t * decay);
  }
  return v;
}

// Filtered noise that loops without a click: the ends are cross-faded into each other.
std::vector<double> NoiseLoop(double seconds, double smooth, double wobbleHz, Noise& r) {
  int n = (int)(seconds * kRate);
  int fade = kRate / 20;
  std::vector<double> raw(n + fade);
  double lp = 0;
  for (size_t i = 0; i < raw.size(); i++) {
    lp += smooth * (r.Next() - lp);
    raw[i] = lp * (0.75 + 0.25 * std::sin(2 * M_PI * wobbleHz * i / kRate));
  }
  std::vector<double> v(raw.begin(), raw.begin() + n);
  for (int i = 0; i < fade; i++) {
    double w = (double)i / fade;
    v[i] = raw[n + i] * (1 - w) + raw[i] * w;
  }
  return v;
}

// A looped arpeggio for the shell's music.
std::vector<double> Arpeggio(double seconds) {
  const double notes[] = {220.0, 277.18, 329.63, 440.0, 329.63, 277.18};
  int n = (int)(seconds * kRate);
  int step = n / 12;
  std::vector<double> v(n, 0.0);
  for (int k = 0; k < 12; k++) {
    std::vector<double> t = Tone((double)step / kRate, notes[k % 6], 6);
    for (int i = 0; i < step && k * step + i < n; i++) v[k * step + i] += t[i];
  }
  return v;
}

std::vector<int16_t> Make(const std::string& name, bool loop) {
  Noise r{Hash(name) | 1};
  double vary = (Hash(name) % 100) / 100.0;  // a per-name variation 0..1
  if (Has(name, "shell")) return ToSamples(Arpeggio(3.0), 0.6);
  if (loop || HasAny(name, {"roll", "wheels", "grind", "slide", "hum", "wind", "ocean", "fountain"})) {
    double smooth = HasAny(name, {"grind", "slide"}) ? 0.5 : HasAny(name, {"crowd", "wala"}) ? 0.2 : 0.08;
    return ToSamples(NoiseLoop(1.0, smooth, 2 + 4 * vary, r), 0.5);
  }
  if (HasAny(name, {"crowd", "cheer", "boo", "bail"})) {
    std::vector<double> v = NoiseLoop(1.2, 0.25, 3, r);
    for (size_t i = 0; i < v.size(); i++) {
      double t = (double)i / kRate;
      v[i] *= std::min(1.0, t / 0.2) * std::exp(-t * 2);
    }
    return ToSamples(v, 0.6);
  }
  if (HasAny(name, {"grunt", "effort", "nutter", "death", "shout", "scream", "impact", "fimpact", "mimpact"}))
    return ToSamples(Tone(0.35, 180 + 120 * vary, 6, -0.8), 0.6);
  if (HasAny(name, {"select", "accept", "deny", "back", "letter", "hud", "goal", "collect", "timeout", "totaling",
                    "judge", "leaderboard", "buzzer"})) {
    double hz = Has(name, "deny") ? 196 : Has(name, "back") ? 330 : 520 + 400 * vary;
    return ToSamples(Tone(0.18, hz, 18), 0.5);
  }
  // Hits, landings, pops and everything else: a noise burst.
  double smooth = HasAny(name, {"metal", "glass", "spark", "bulb"}) ? 0.7 : 0.25;
  return ToSamples(Burst(0.3, 14 + 10 * vary, smooth, r), 0.9);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: sfxsynth <folder> [bank ...]\n");
    return 2;
  }
  std::string folder = argv[1];
  std::vector<int> banks;
  for (int i = 2; i < argc; i++) banks.push_back(atoi(argv[i]));
  if (banks.empty()) banks = {0, 1, 6};
  std::set<std::string> done;
  int written = 0;
  for (int bank : banks) {
    if (bank < 0 || bank >= SOUNDLIB_BANKS) {
      fprintf(stderr, "sfxsynth: no bank %d\n", bank);
      return 2;
    }
    for (const SSoundBankEntry& e : SoundlibBanks[bank]) {
      if (e.id == -1) break;
      if (!e.name[0] || !done.insert(e.name).second) continue;
      std::vector<uint8_t> wav = wavfile::Pcm16(1, kRate, Make(e.name, e.loop != 0));
      std::string path = folder + "/" + e.name + ".wav";
      if (!wavfile::Save(path, wav)) {
        fprintf(stderr, "sfxsynth: cannot write %s\n", path.c_str());
        return 1;
      }
      written++;
    }
  }
  printf("sfxsynth: %d sounds in %s\n", written, folder.c_str());
  return 0;
}
