#include "tools/synth/clip_catalogue.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "tools/synth/envelope.h"
#include "tools/synth/filters.h"
#include "tools/synth/mastering.h"
#include "tools/synth/noise.h"
#include "tools/synth/oscillator.h"
#include "tools/synth/synth_math.h"

namespace tf::synth {

namespace {

double timeOf(size_t frame, const Sound& s) { return static_cast<double>(frame) / s.sampleRate; }

// One air bubble: a sine that rises in pitch as it dies away. Added into `s` from `start` seconds,
// wrapping past the end as a loop does.
void addBubble(Sound& s, double start, double hz, double length, double gain) {
  Oscillator tone(Wave::Sine);
  const size_t first = static_cast<size_t>(start * s.sampleRate);
  const size_t count = static_cast<size_t>(length * s.sampleRate);
  for (size_t i = 0; i < count; ++i) {
    const double t = timeOf(i, s);
    const double x = t / length;
    const double env = std::min(1.0, t / 0.001) * exponential(-t / (0.3 * length)) * fallOff(x * x);
    s.samples[(first + i) % s.samples.size()] += gain * env * tone.next(hz * (1.0 + 1.2 * x), s.sampleRate);
  }
}

// A short bright blaster shot: a detuned saw and square diving in pitch through a resonant
// low-pass that closes as the shot dies, over a crack of noise.
Sound blast() {
  constexpr double kLength = 0.15;
  Sound s = silence(kLength);
  Oscillator saw(Wave::Saw), square(Wave::Square, 0.3);
  StateVariableFilter filter;
  Noise noise(0xB1A57);
  const Adsr env{0.002, 0.06, 0.35, 0.06};
  for (size_t i = 0; i < s.frames(); ++i) {
    const double t = timeOf(i, s);
    const double x = t / kLength;
    const double hz = sweep(1900.0, 240.0, x);
    const double tone = 0.6 * saw.next(hz, s.sampleRate) + 0.4 * square.next(hz * 1.006, s.sampleRate);
    const double crack = 0.5 * noise.white() * fallOff(t / 0.012);
    const double bright = filter.next(tone + crack, sweep(9000.0, 1200.0, x), 2.0, s.sampleRate).low;
    s.samples[i] = bright * env.at(t, kLength - env.release);
  }
  finishOneShot(s, 0.001, 0.01);
  return s;
}

// A bullet striking a creature: a sine thud whose pitch drops onto `bodyHz`, with a dull tick.
Sound kick(double bodyHz, uint64_t seed) {
  Sound s = silence(0.12);
  Oscillator body(Wave::Sine);
  OnePoleLowPass dull(1200.0, s.sampleRate);
  Noise noise(seed);
  for (size_t i = 0; i < s.frames(); ++i) {
    const double t = timeOf(i, s);
    const double hz = bodyHz * (1.0 + 1.8 * exponential(-t / 0.018));
    const double thud = body.next(hz, s.sampleRate) * std::min(1.0, t / 0.001) * exponential(-t / 0.035);
    const double tick = dull.next(noise.white()) * fallOff(t / 0.008);
    s.samples[i] = thud + 0.35 * tick;
  }
  finishOneShot(s, 0.0015, 0.02);
  return s;
}

struct Blast {
  double length;        // s
  double startCutoff;   // Hz, the bright first crack
  double endCutoff;     // Hz, the dull tail
  double rumbleHz;      // the low body under the noise
  double cracklesPerS;  // sparse pops in the noise, thinning as it dies
  uint64_t seed;
};

// A creature bursting: noise through a low-pass that falls from bright to dull, over a sinking
// rumble.
Sound explosion(const Blast& b) {
  Sound s = silence(b.length);
  StateVariableFilter filter;
  Oscillator rumble(Wave::Sine);
  Noise noise(b.seed);
  for (size_t i = 0; i < s.frames(); ++i) {
    const double t = timeOf(i, s);
    const double x = t / b.length;
    double source = noise.white();
    if (noise.uniform(0.0, 1.0) < b.cracklesPerS * (1.0 - x) / s.sampleRate) source += noise.white() < 0 ? -3.0 : 3.0;
    const double roar = filter.next(source, sweep(b.startCutoff, b.endCutoff, x), 0.9, s.sampleRate).low;
    const double low =
        rumble.next(sweep(b.rumbleHz, 0.5 * b.rumbleHz, x), s.sampleRate) * exponential(-t / (0.2 * b.length));
    s.samples[i] = std::min(1.0, t / 0.004) * (0.8 * roar * exponential(-t / (0.28 * b.length)) + 0.5 * low);
  }
  finishOneShot(s, 0.001, 0.15);
  return s;
}

// The match ending: a chord of glassy bell tones struck from the top down, its pitch sinking an
// octave as it rings out. Each tone has the uneven overtones of a struck glass, doubled a few
// cents sharp so that it shimmers.
Sound breakChord() {
  constexpr double kLength = 1.5;
  constexpr double kNotes[] = {88, 84, 81, 76};                                 // E6 C6 A5 E5
  constexpr double kOvertones[][2] = {{1.0, 1.0}, {2.76, 0.35}, {5.40, 0.12}};  // ratio, gain
  constexpr double kShimmer = 1.003;
  Sound s = silence(kLength);
  for (size_t n = 0; n < std::size(kNotes); ++n) {
    const double start = 0.05 * static_cast<double>(n);
    for (const auto& [ratio, gain] : kOvertones) {
      Oscillator tone(Wave::Sine), twin(Wave::Sine, 0.5 * ratio);
      for (size_t i = static_cast<size_t>(start * s.sampleRate); i < s.frames(); ++i) {
        const double t = timeOf(i, s) - start;
        const double hz = noteHz(kNotes[n]) * ratio * sweep(1.0, 0.5, timeOf(i, s) / kLength);
        const double env = std::min(1.0, t / 0.002) * exponential(-t * ratio / 0.5);
        s.samples[i] += gain * env * (tone.next(hz, s.sampleRate) + 0.6 * twin.next(hz * kShimmer, s.sampleRate));
      }
    }
  }
  finishOneShot(s, 0.001, 0.3);
  return s;
}

struct Arpeggio {
  std::vector<double> notes;  // rising, 69 = A4
  double spacing;             // s between note starts
};

// The streak reward: a quick rising arpeggio of soft square notes with a sine an octave above,
// the last note held longer.
Sound streak(const Arpeggio& a) {
  constexpr double kLength = 0.8;
  Sound s = silence(kLength);
  for (size_t n = 0; n < a.notes.size(); ++n) {
    const bool last = n + 1 == a.notes.size();
    const Adsr env{0.004, 0.08, 0.55, last ? 0.28 : 0.15};
    const double held = last ? 0.2 : 0.1;
    const double hz = noteHz(a.notes[n]);
    const size_t first = static_cast<size_t>(static_cast<double>(n) * a.spacing * s.sampleRate);
    Oscillator square(Wave::Square), sparkle(Wave::Sine);
    StateVariableFilter soften;
    for (size_t i = first; i < s.frames(); ++i) {
      const double t = timeOf(i - first, s);
      if (t >= env.length(held)) break;
      const double gain = env.at(t, held);
      const double body = soften.next(square.next(hz, s.sampleRate), hz * (2.0 + 4.0 * gain), 0.707, s.sampleRate).low;
      s.samples[i] += gain * (0.7 * body + 0.3 * sparkle.next(2.0 * hz, s.sampleRate));
    }
  }
  finishOneShot(s, 0.001, 0.02);
  return s;
}

// The calm underwater drone under a match: low partials of A that beat slowly, a wash of filtered
// noise like moving water, and a few far-off bubbles. Every partial and every slow swell turns a
// whole number of times in the loop, and the filter runs once round the loop before its output is
// kept, so the last frame leads into the first as smoothly as any other pair.
Sound ambient() {
  constexpr double kLength = 6.0;
  struct Partial {
    uint64_t turns;  // per loop: the frequency is turns / 6 Hz
    double gain;
    uint64_t swells;    // loudness swells per loop
    double swellDepth;  // 0 steady .. 1 fading to nothing
  };
  constexpr Partial kPartials[] = {
      {330, 1.0, 1, 0.2},   // A1, 55 Hz
      {331, 0.7, 2, 0.3},   // a sixth of a hertz above: beats once a loop
      {495, 0.5, 1, 0.5},   // E2
      {660, 0.35, 3, 0.6},  // A2
      {990, 0.18, 2, 0.8},  // E3
      {1320, 0.1, 3, 0.9},  // A3
  };
  Sound s = silence(kLength);
  const uint64_t frames = s.frames();
  // Phases from whole-number arithmetic, so each partial lands exactly where it began.
  auto turnsAt = [frames](uint64_t turnsPerLoop, uint64_t frame) {
    return static_cast<double>(turnsPerLoop * frame % frames) / static_cast<double>(frames);
  };
  for (uint64_t i = 0; i < frames; ++i) {
    double drone = 0.0;
    for (const Partial& p : kPartials) {
      const double swell = 1.0 - p.swellDepth * (0.5 + 0.5 * sineTurns(turnsAt(p.swells, i)));
      drone += p.gain * swell * sineTurns(turnsAt(p.turns, i));
    }
    s.samples[i] = 0.5 * drone;
  }

  Noise noise(0xA3B1E7);
  std::vector<double> water(frames);
  for (double& v : water) v = noise.white();
  StateVariableFilter filter;
  for (int round = 0; round < 2; ++round) {
    for (uint64_t i = 0; i < frames; ++i) {
      const double cutoff = 250.0 + 200.0 * (0.5 + 0.5 * sineTurns(turnsAt(2, i)));
      const double wash = filter.next(water[i], cutoff, 0.8, s.sampleRate).low;
      if (round == 1) s.samples[i] += 0.9 * wash * (0.6 + 0.4 * sineTurns(turnsAt(1, i) + 0.25));
    }
  }

  for (int b = 0; b < 4; ++b)
    addBubble(s, noise.uniform(0.0, kLength), noise.uniform(300.0, 700.0), noise.uniform(0.05, 0.1), 0.12);
  finishLoop(s);
  return s;
}

// A soft UI click: a short low-passed tick with a little falling tone inside it.
Sound click() {
  Sound s = silence(0.05);
  Oscillator tone(Wave::Sine);
  OnePoleLowPass soft(2500.0, s.sampleRate);
  Noise noise(0xC11C);
  for (size_t i = 0; i < s.frames(); ++i) {
    const double t = timeOf(i, s);
    const double pitch = tone.next(sweep(1400.0, 900.0, t / 0.05), s.sampleRate) * exponential(-t / 0.006);
    const double tick = soft.next(noise.white()) * exponential(-t / 0.002);
    s.samples[i] = std::min(1.0, t / 0.0005) * (pitch + 0.3 * tick);
  }
  finishOneShot(s, 0.0005, 0.01);
  return s;
}

// A handful of bubbles of different sizes rising together, for flowers and bonus spheres.
Sound bubbles() {
  Sound s = silence(0.4);
  Noise noise(0xB0B);
  for (int b = 0; b < 7; ++b)
    addBubble(s, noise.uniform(0.0, 0.3), noise.uniform(450.0, 1300.0), noise.uniform(0.04, 0.09),
              noise.uniform(0.5, 1.0));
  finishOneShot(s, 0.001, 0.02);
  return s;
}

}  // namespace

const std::vector<ClipRecipe>& clipCatalogue() {
  static const std::vector<ClipRecipe> catalogue = {
      {"blast", blast},
      {"kick1", [] { return kick(85.0, 0x4B1); }},
      {"kick2", [] { return kick(120.0, 0x4B2); }},
      {"kick3", [] { return kick(170.0, 0x4B3); }},
      {"explosion1",
       [] {
         return explosion({0.7, 5000.0, 300.0, 60.0, 0.0, 0xE1});
       }},
      {"explosion2",
       [] {
         return explosion({0.85, 3500.0, 200.0, 48.0, 40.0, 0xE2});
       }},
      {"explosion3",
       [] {
         return explosion({1.0, 7000.0, 150.0, 38.0, 80.0, 0xE3});
       }},
      {"break", breakChord},
      {"streak1",
       [] {
         return streak({{72, 76, 79, 84}, 0.1});
       }},
      {"streak2",
       [] {
         return streak({{74, 78, 81, 86}, 0.1});
       }},
      {"streak3",
       [] {
         return streak({{76, 80, 83, 88, 92}, 0.08});
       }},
      {"ambient", ambient},
      {"click", click},
      {"bubbles", bubbles},
  };
  return catalogue;
}

}  // namespace tf::synth
