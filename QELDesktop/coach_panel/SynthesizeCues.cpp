// Writes the program's 21 sound cues as WAV files into the folder named on
// the command line. Run by the build: every sound is made here from sine
// partials, sweeps and seeded noise, so each build writes the same bytes.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// One rate is used both for sample positions and for the WAV header's rate fields.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// A small linear congruential generator: the same noise on every build and
// every machine, unlike the standard library's distributions.
struct Noise {
    // Each burst starts its own generator from a fixed seed, so the noise does not depend on call
    // order.
    std::uint32_t state;
    double next()
    {
        // Unsigned arithmetic wraps modulo 2^32, which is well defined, so every platform gives
        // the same sequence.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^24 give [0, 1), which maps to [-1, 1).
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    }
};

using Samples = std::vector<double>;

Samples silence(double seconds) { return Samples(static_cast<std::size_t>(seconds * kRate), 0.0); }

// Adds a note: partials (frequency multiple, gain) under an attack and an
// exponential decay, starting at `at` seconds.
void note(Samples& out, double at, double seconds, double freq, double gain, double attack, double decay,
          const std::vector<std::pair<double, double>>& partials = {{1.0, 1.0}})
{
    // Start and length are truncated to whole samples; for example 0.09 s gives 1984 samples
    // (1984.5 cut down).
    const auto start = static_cast<std::size_t>(at * kRate);
    const auto length = static_cast<std::size_t>(seconds * kRate);
    // The buffer only grows, and samples are added, so overlapping notes mix and a late note
    // extends the sound.
    if (out.size() < start + length) out.resize(start + length, 0.0);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A linear attack to 1, an exponential decay, and a linear fade over the last 10 ms that
        // ends the note at zero instead of a cut. With attack 0.002, t = 0.001 gives 0.5.
        const double envelope = std::min(1.0, t / attack) * std::exp(-t / decay) * std::min(1.0, (seconds - t) / 0.01);
        double v = 0;
        for (const auto& [multiple, g] : partials) v += g * std::sin(2 * kPi * freq * multiple * t);
        out[start + i] += gain * envelope * v;
    }
}

// A sine whose pitch glides from `from` to `to` (exponentially).
void sweep(Samples& out, double at, double seconds, double from, double to, double gain, double attack, double release)
{
    const auto start = static_cast<std::size_t>(at * kRate);
    const auto length = static_cast<std::size_t>(seconds * kRate);
    if (out.size() < start + length) out.resize(start + length, 0.0);
    double phase = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Pitch is exponential in time: for 280 to 880 Hz over 0.7 s, the midpoint is 280 ×
        // √(880/280) ≈ 496 Hz.
        const double freq = from * std::pow(to / from, t / seconds);
        // Phase is accumulated sample by sample. Computing sin(2π·f(t)·t) directly would make the
        // heard pitch differ from f as f changes.
        phase += 2 * kPi * freq / kRate;
        // Unlike note, there is no decay: a linear attack and a linear release of `release`
        // seconds at the end.
        const double envelope = std::min(1.0, t / attack) * std::min(1.0, (seconds - t) / release);
        out[start + i] += gain * envelope * std::sin(phase);
    }
}

// A burst of noise, smoothed by a one-pole low-pass (`smooth` 0..1).
void burst(Samples& out, double at, double seconds, double gain, double decay, double smooth, std::uint32_t seed)
{
    Noise noise{seed};
    const auto start = static_cast<std::size_t>(at * kRate);
    const auto length = static_cast<std::size_t>(seconds * kRate);
    if (out.size() < start + length) out.resize(start + length, 0.0);
    double y = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A one-pole low-pass: a higher `smooth` weights the previous output more and gives a
        // duller noise, while 0 passes raw noise.
        y = smooth * y + (1 - smooth) * noise.next();
        // The burst has no attack; it starts at full gain and decays.
        out[start + i] += gain * std::exp(-t / decay) * y;
    }
}

// MIDI note to hertz with note 69 at 440 Hz; for example 72 gives about 523.25 Hz.
double midi(int n) { return 440.0 * std::pow(2.0, (n - 69) / 12.0); }

const std::vector<std::pair<double, double>> kBell = {{1.0, 1.0}, {2.0, 0.35}, {3.0, 0.12}};
const std::vector<std::pair<double, double>> kWarm = {{1.0, 1.0}, {2.0, 0.2}};

void arpeggio(Samples& out, const std::vector<int>& notes, double step, double hold, double gain)
{
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const bool last = i + 1 == notes.size();
        // Note i starts at i × step. Every note but the last lasts 3 steps and decays over 1.5
        // steps, so neighbours overlap. The last rings for `hold` with decay hold/3. For
        // "recovered" the notes start at 0, 0.09 and 0.18 s, and the last lasts 0.6 s.
        note(out, static_cast<double>(i) * step, last ? hold : step * 3, midi(notes[i]), gain, 0.005, last ? hold / 3 : step * 1.5, kBell);
    }
}

// Each key sound differs by a tone 120 Hz higher per index (key-1 1920 Hz, key-6 2520 Hz) and by
// its own noise seed, 1000 + index.
Samples key(int index)
{
    Samples s = silence(0.01);
    burst(s, 0.0, 0.035, 0.45, 0.006, 0.35, 1000u + static_cast<std::uint32_t>(index));
    note(s, 0.0, 0.04, 1800.0 + 120.0 * index, 0.18, 0.001, 0.008);
    return s;
}

// `name` becomes the file name, without the .wav extension.
struct Recipe {
    const char* name;
    std::function<Samples()> make;
};

const std::vector<Recipe>& recipes()
{
    static const std::vector<Recipe> all = {
        {"coin", [] { Samples s; note(s, 0.0, 0.09, midi(83), 0.35, 0.002, 0.05, kBell); note(s, 0.08, 0.45, midi(88), 0.35, 0.002, 0.15, kBell); return s; }},
        {"recovered", [] { Samples s; arpeggio(s, {72, 76, 79}, 0.09, 0.6, 0.3); return s; }},
        {"tap", [] { Samples s; burst(s, 0.0, 0.05, 0.25, 0.008, 0.6, 7u); note(s, 0.0, 0.12, 1320.0, 0.3, 0.001, 0.03, kWarm); return s; }},
        {"chip", [] { Samples s; note(s, 0.0, 0.1, 1400.0, 0.3, 0.001, 0.025); note(s, 0.0, 0.1, 2100.0, 0.12, 0.001, 0.02); return s; }},
        {"momentum", [] { Samples s; sweep(s, 0.0, 0.7, 280.0, 880.0, 0.3, 0.05, 0.2); note(s, 0.6, 0.5, 880.0, 0.25, 0.005, 0.15, kBell); return s; }},
        {"evaporate", [] { Samples s; sweep(s, 0.0, 0.8, 1200.0, 220.0, 0.22, 0.01, 0.3); burst(s, 0.0, 0.8, 0.12, 0.3, 0.85, 11u); return s; }},
        {"grow", [] { Samples s; arpeggio(s, {67, 71, 74}, 0.11, 0.5, 0.3); return s; }},
        {"mic-open", [] { Samples s; note(s, 0.0, 0.09, 660.0, 0.3, 0.003, 0.05, kWarm); note(s, 0.08, 0.18, 990.0, 0.3, 0.003, 0.06, kWarm); return s; }},
        {"record-stop", [] { Samples s; note(s, 0.0, 0.09, 990.0, 0.3, 0.003, 0.05, kWarm); note(s, 0.08, 0.18, 660.0, 0.3, 0.003, 0.06, kWarm); return s; }},
        {"press", [] { Samples s; note(s, 0.0, 0.08, 880.0, 0.3, 0.002, 0.02, kWarm); burst(s, 0.0, 0.02, 0.1, 0.004, 0.5, 13u); return s; }},
        {"welcome", [] {
             Samples s;
             // Four notes start together with a slow 0.6 s attack, so they swell in as one chord.
             for (int n : {60, 64, 67, 72}) note(s, 0.0, 2.5, midi(n), 0.12, 0.6, 1.2, kWarm);
             note(s, 0.9, 1.4, midi(79), 0.1, 0.05, 0.5, kBell);
             return s;
         }},
        {"key-1", [] { return key(1); }},
        {"key-2", [] { return key(2); }},
        {"key-3", [] { return key(3); }},
        {"key-4", [] { return key(4); }},
        {"key-5", [] { return key(5); }},
        {"key-6", [] { return key(6); }},
        {"key-space", [] { Samples s; burst(s, 0.0, 0.06, 0.5, 0.012, 0.8, 17u); note(s, 0.0, 0.06, 220.0, 0.25, 0.001, 0.015); return s; }},
        {"sting-firstrun", [] { Samples s; arpeggio(s, {72, 76, 79, 84}, 0.12, 1.1, 0.28); for (int n : {60, 67}) note(s, 0.36, 1.1, midi(n), 0.1, 0.05, 0.5, kWarm); return s; }},
        {"sting-complete", [] { Samples s; arpeggio(s, {79, 84, 88}, 0.1, 1.0, 0.28); note(s, 0.2, 1.0, midi(72), 0.12, 0.05, 0.45, kWarm); return s; }},
        {"sting-day7", [] { Samples s; arpeggio(s, {74, 78, 81, 86}, 0.14, 1.3, 0.28); note(s, 0.42, 1.3, midi(62), 0.12, 0.08, 0.6, kWarm); return s; }},
    };
    return all;
}

// Both helpers write little-endian, low byte first, as WAV needs whatever the host order.
void put16(std::string& out, std::uint16_t v) { out += static_cast<char>(v & 0xff), out += static_cast<char>(v >> 8); }
void put32(std::string& out, std::uint32_t v) { put16(out, static_cast<std::uint16_t>(v & 0xffff)), put16(out, static_cast<std::uint16_t>(v >> 16)); }

std::string wav(const Samples& samples)
{
    // Two bytes per sample, since the header declares mono 16-bit.
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus
    // the data.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, kRate);
    // Byte rate and block align (2 on the next line) follow from mono 16-bit: rate × 2 bytes per
    // second, 2 bytes per frame.
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    double peak = 0;
    for (double v : samples) peak = std::max(peak, std::abs(v));
    // Scaling only ever lowers the level: a peak of 1.78 gives scale 0.5, and a sound peaking
    // under 0.89 keeps its level.
    const double scale = peak > 0.89 ? 0.89 / peak : 1.0; // never clip
    // Casting through int16 and then uint16 keeps the two's-complement bit pattern that put16
    // splits into bytes.
    for (double v : samples) put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * scale * 32767.0))));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // Exits with 2 on wrong usage and 1 on a write failure.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    for (const auto& recipe : recipes()) {
        const std::string path = std::string(argv[1]) + "/" + recipe.name + ".wav";
        // Existing files are overwritten.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        const std::string bytes = wav(recipe.make());
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The stream state is checked after the write, so a file that failed to open is reported
        // here as well.
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
