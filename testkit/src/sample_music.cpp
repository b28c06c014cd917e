// The sample world's music: short pieces of a few voices (bass, a soft chord pad and a plucked
// melody) over a repeating chord progression, written as WAV at a low rate, mono. Each piece
// ends on whole bars with every note faded out, so when the game loops it the join is heard as
// the tune starting again, not as a click.
#include "sample_parts.hpp"

#include "testkit/audio.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace testkit::sample {

namespace {

constexpr std::uint32_t RATE = 8000;

// A tune's character: tempo, key and the chords of one eight-bar phrase (as scale degrees).
struct Style {
    float bpm;
    int tonic;                   // MIDI note of the key's root
    std::array<int, 7> scale;    // semitones above the root
    std::array<int, 8> chords;   // scale degree of each bar's chord root
    int steps_per_beat;          // melody grid: 1 quarters, 2 eighths
};

constexpr Style MAIN{84.0f, 57, {0, 2, 3, 5, 7, 8, 10}, {0, 5, 2, 6, 0, 3, 4, 4}, 1};
constexpr Style PUB{116.0f, 62, {0, 2, 4, 5, 7, 9, 11}, {0, 3, 4, 0, 5, 3, 4, 0}, 2};

// A small seeded generator, the same on every platform.
struct Lcg {
    std::uint32_t s;
    std::uint32_t next() {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

float frequency(int midi) {
    return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

// The MIDI note of scale degree `d` (any integer; 7 degrees an octave) in `style`'s key.
int note_of(const Style& style, int d) {
    const int octave = d >= 0 ? d / 7 : -((-d + 6) / 7);
    const int within = d - 7 * octave;
    return style.tonic + 12 * octave + style.scale[static_cast<std::size_t>(within)];
}

// Adds one note: `start` and `length` in samples, a tone of the given harmonics, an attack and
// an exponential (pluck) or flat (pad) body, always ending in a short fade so it never clicks.
void add_note(std::vector<float>& out, std::size_t start, std::size_t length, float hz,
              float gain, float attack_s, float decay_s, std::span<const float> harmonics) {
    const std::size_t end = std::min(out.size(), start + length);
    const float attack = std::max(attack_s * RATE, 1.0f);
    const float release = std::min(0.04f * RATE, static_cast<float>(length) / 2.0f);
    const float step = 2.0f * std::numbers::pi_v<float> * hz / RATE;
    for (std::size_t i = start; i < end; ++i) {
        const float t = static_cast<float>(i - start);
        float env = std::min(t / attack, 1.0f);
        if (decay_s > 0.0f)
            env *= std::exp(-t / (decay_s * RATE));
        env *= std::min((static_cast<float>(end - i)) / release, 1.0f);
        float v = 0.0f;
        for (std::size_t h = 0; h < harmonics.size(); ++h)
            v += harmonics[h] * std::sin(step * static_cast<float>(h + 1) * t);
        out[i] += gain * env * v;
    }
}

}  // namespace

std::vector<std::uint8_t> music_wav(std::uint32_t seed, float seconds) {
    const Style& style = seed % 2 == 1 ? MAIN : PUB;
    Lcg rng{seed * 2654435761u + 17u};
    const float beat_s = 60.0f / style.bpm;
    const auto bar = static_cast<std::size_t>(4.0f * beat_s * RATE);
    const auto beat = bar / 4;
    // Whole phrases of eight bars, at least `seconds` long.
    const std::size_t phrases =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(seconds / (32.0f * beat_s))));
    std::vector<float> mix(phrases * 8 * bar, 0.0f);

    constexpr std::array<float, 2> BASS{1.0f, 0.35f};
    constexpr std::array<float, 1> PAD{1.0f};
    constexpr std::array<float, 3> PLUCK{1.0f, 0.0f, 0.3f};

    // Two melodies of one phrase each, played A A B A and so on.
    const std::size_t steps = 8 * 4 * static_cast<std::size_t>(style.steps_per_beat);
    std::array<std::vector<int>, 2> melodies;
    for (auto& m : melodies) {
        int d = 7 + rng.below(3);
        for (std::size_t k = 0; k < steps; ++k) {
            const std::size_t bar_of = k / (4 * static_cast<std::size_t>(style.steps_per_beat));
            const int root = style.chords[bar_of];
            const bool strong = k % static_cast<std::size_t>(2 * style.steps_per_beat) == 0;
            if (strong) {
                // On strong beats a chord tone near the last note.
                const std::array<int, 3> tones{root + 7, root + 9, root + 11};
                int best = tones[0];
                for (int t : tones)
                    if (std::abs(t - d) < std::abs(best - d))
                        best = t;
                d = best;
            } else {
                d += rng.below(5) - 2;
            }
            d = std::clamp(d, 5, 15);
            // Now and then a rest (written as a negative degree), never on the bar's first step.
            const bool rest = !strong && rng.below(6) == 0;
            m.push_back(rest ? -1 : d);
        }
    }
    constexpr std::array<int, 4> ORDER{0, 0, 1, 0};

    const std::size_t step_len = beat / static_cast<std::size_t>(style.steps_per_beat);
    for (std::size_t p = 0; p < phrases; ++p) {
        const std::size_t phrase_start = p * 8 * bar;
        for (std::size_t b = 0; b < 8; ++b) {
            const std::size_t at = phrase_start + b * bar;
            const int root = style.chords[b];
            // Bass: the root on beats one and three, the fifth on the last bar's fourth beat.
            add_note(mix, at, 2 * beat, frequency(note_of(style, root - 7)), 0.30f, 0.01f, 0.6f, BASS);
            add_note(mix, at + 2 * beat, 2 * beat, frequency(note_of(style, root - 7)), 0.26f, 0.01f,
                     0.6f, BASS);
            // Pad: the triad held through the bar, soft.
            for (int third = 0; third < 3; ++third)
                add_note(mix, at, bar, frequency(note_of(style, root + 2 * third)), 0.06f, 0.25f,
                         0.0f, PAD);
        }
        const auto& melody = melodies[static_cast<std::size_t>(ORDER[p % ORDER.size()])];
        for (std::size_t k = 0; k < melody.size(); ++k) {
            if (melody[k] < 0)
                continue;
            std::size_t len = step_len;
            while (k + 1 < melody.size() && melody[k + 1] < 0 && len < 2 * beat)
                len += step_len, ++k;
            const std::size_t start = phrase_start + (k + 1) * step_len - len;
            add_note(mix, start, len, frequency(note_of(style, melody[k])), 0.22f, 0.005f, 0.35f,
                     PLUCK);
        }
    }

    std::vector<std::int16_t> samples(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 30000.0f));
    return pcm_wav(samples, RATE);
}

}  // namespace testkit::sample
