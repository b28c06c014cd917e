/*
 * Adds the light effects of a handful of item models while they are drawn. `ItemFx::make` switches
 * on the model id to a routine that reads bone translations, puts them in the item's place and
 * size, and adds sprites whose size or colour swings with the clock. Sprites are added at each
 * call, while particles, joints and model-effect requests depend on `ticks`, so their rate does
 * not follow the frame rate. Requests are queued in `requests` and become model effects when that
 * list is handed to `create_requested`. Random choices advance the caller's generator through the
 * `rng` reference, so the order of draws matters.
 */
#include "items/fx.hpp"

#include "effects/random.hpp"
#include "model_effects/model_effects.hpp"

#include <cmath>
#include <optional>

namespace vorn_3d::items::fx {

namespace {

// A sine of time × rate, in double precision as the effects take it, of the clock reduced by
// a whole period of the sine.
double sine(game_clock::Time time, double rate) {
    return std::sin(static_cast<double>(time.wave) * rate);
}

// The translation is the fourth column, so each component comes from a different row.
glm::vec3 translation(const math::Mat34& m) {
    return {m[0][3], m[1][3], m[2][3]};
}

// Holds a view and a reference, so it must not outlive the bones or the `ItemFx` it was made from.
struct Bones {
    std::span<const math::Mat34> list;
    const ItemFx& fx;

    // The scaled bone point, or none when the model lacks the bone.
    std::optional<glm::vec3> point(std::size_t b) const {
        if (b >= list.size())
            return std::nullopt;
        // The scale shrinks the bone offset but not the item's position: position 100, scale 0.5
        // and offset 10 give 105.
        return fx.position + fx.scale * translation(list[b]);
    }
};

void sprites(ItemFx& fx, const Bones& bones, std::initializer_list<std::size_t> at,
             std::uint32_t bitmap, std::uint32_t variant, float scale, glm::vec3 colour,
             float rotation) {
    for (const std::size_t b : at)
        if (const auto p = bones.point(b))
            fx.effects.add_sprite(bitmap, variant, scale, *p, colour, rotation);
}

// Has no tick test of its own; callers run it inside their tick loop, or the number of particles
// would follow the frame rate.
void particles(ItemFx& fx, const Bones& bones, std::initializer_list<std::size_t> at,
               std::uint32_t bitmap, std::uint32_t kind, float scale, glm::vec3 colour,
               float time) {
    for (const std::size_t b : at)
        if (const auto p = bones.point(b))
            fx.effects.create_particle(fx.rng, bitmap, *p, fx.angles, colour, kind, time, scale);
}

void wings_6(ItemFx& fx, const Bones& bones, game_clock::Time t) {
    // The sine term spans 0 to 6, so `s` swings between 20 and 26 and the sprite scale `s / 28`
    // between about 0.71 and 0.93.
    const auto s = static_cast<float>((0.3 * sine(t, 0.004) + 0.3) * 10.0 + 20.0);
    static constexpr std::pair<std::size_t, std::size_t> pairs[] = {
        {22, 30}, {21, 29}, {20, 28}, {19, 27}, {18, 26},
        {7, 11},  {6, 12},  {5, 13},  {4, 14},  {3, 15}};
    for (const auto& [a, b] : pairs) {
        const auto p1 = bones.point(a);
        const auto p2 = bones.point(b);
        // A test, not a loop: a frame of three ticks still creates one pair of joints for each
        // bone pair. Both bones must exist, whereas the sprite below needs just the first.
        if (fx.ticks > 0 && p1 && p2) {
            fx.effects.create_joint(fx.rng, 2061, *p2, *p1, fx.angles, 14,
                                    effects::joints::Owner::none(), s);
            fx.effects.create_joint(fx.rng, 2060, *p1, *p2, fx.angles, 4,
                                    effects::joints::Owner::none(), s + 5.0f);
        }
        if (p1)
            fx.effects.add_sprite(2084, 0, s / 28.0f, *p1, {0.6f, 0.3f, 0.8f}, 0.0f);
    }
}

void wings_36(ItemFx& fx, const Bones& bones, game_clock::Time t) {
    const auto c = static_cast<float>(0.4 * std::abs(sine(t, 0.0004)) + 0.5);
    sprites(fx, bones, {9,  20, 19, 10, 18, 28, 27, 36, 35, 38, 37,  53, 48,
                        62, 70, 72, 71, 78, 79, 80, 87, 90, 91, 106, 102},
            2197, 1, 0.5f, {c, c, c}, 0.01f * t);
    for (std::uint32_t tick = 0; tick < fx.ticks; ++tick) {
        // The drawn value is dropped and bit 16 of the advanced state is tested instead; when it
        // is set, the whole tick makes no request.
        effects::draw(fx.rng);
        if ((fx.rng & 0x10000) != 0)
            continue;
        for (const std::size_t b : {11, 21, 29, 63, 81, 89}) {
            const auto p = bones.point(b);
            if (!p)
                continue;
            // A bone that is missing was skipped before this draw, so it uses up no random number.
            // A remainder of 0 out of 20 queues the request.
            if (effects::draw(fx.rng) % 20 == 0)
                fx.requests.push_back({*p, fx.angles, {0.6f, 0.6f, 0.9f}, 363, true});
        }
    }
    const auto a = static_cast<float>(0.2 * std::abs(sine(t, 0.003)));
    for (const std::size_t b : {64, 61, 69, 77, 86, 98, 97, 99, 104, 103, 105,
                                12, 8,  17, 26, 34, 52, 44, 51, 50,  49,  45}) {
        // The four red bones get large sprites, 1.4 to 1.6, and the others small ones, 0.3 to 0.5,
        // since `a` stays within 0 and 0.2.
        const bool red = b == 12 || b == 52 || b == 64 || b == 98;
        sprites(fx, bones, {b}, 1957, 0, red ? a + 1.4f : a + 0.3f,
                red ? glm::vec3(0.9f, 0.0f, 0.0f) : glm::vec3(0.8f, 0.5f, 0.2f), 0.0f);
    }
}

void wings_37(ItemFx& fx, const Bones& bones, game_clock::Time t) {
    const auto a = static_cast<float>(std::abs(sine(t, 0.003)));
    sprites(fx, bones, {24, 31, 15, 8, 53, 35}, 1957, 0, 0.2f * a + 1.3f,
            {0.3f * a + 0.5f, 0.3f * a + 0.5f, 0.3f * a + 0.6f}, 0.0f);
    sprites(fx, bones, {22, 23, 25, 29, 30, 28, 32, 13, 16, 14, 12, 9, 7, 6, 57, 58, 40, 39}, 1957,
            0, 0.2f * a + 1.5f, {0.1f, 0.1f, 0.9f}, 0.0f);
    sprites(fx, bones, {56, 38, 51, 45}, 1957, 0, 0.2f * a + 0.5f, {0.1f, 0.1f, 0.9f}, 0.0f);
}

void wings_38(ItemFx& fx, const Bones& bones, game_clock::Time t) {
    const auto b = static_cast<float>(std::abs(sine(t, 0.002)));
    sprites(fx, bones, {5, 6, 7, 8, 18, 19, 23, 24, 25, 27, 37, 38}, 2056, 0, 0.2f * b + 0.6f,
            {0.4f * b + 0.5f, 0.4f * b, 0.4f * b}, 0.0f);
    sprites(fx, bones, {4, 9, 13, 14, 26, 32, 31, 33}, 1957, 0, 1.3f,
            {0.4f * b, 0.4f * b + 0.5f, 0.4f * b}, 0.0f);
    // `r` runs from 0 to 0.1, so the gold stays between 0.8 and 0.9 in red and green.
    const auto r = static_cast<float>(0.05 * (sine(t, 0.004) + 1.0));
    const glm::vec3 gold{r + 0.8f, r + 0.8f, r + 0.3f};
    // Bone 33 already has a green sprite of scale 1.3 from the list above; this smaller one is
    // added to it.
    sprites(fx, bones, {33}, 1957, 0, 0.4f, gold, 0.5f);
    // One draw decides for both bones: remainders 8 to 14 pass, 7 of the 15 possible.
    for (std::uint32_t tick = 0; tick < fx.ticks; ++tick)
        if (effects::draw(fx.rng) % 15 > 7)
            particles(fx, bones, {13, 31}, 2037, 5, 0.5f, gold, t);
}

void wings_39(ItemFx& fx, const Bones& bones, game_clock::Time t) {
    const auto a = static_cast<float>(std::abs(sine(t, 0.003)));
    sprites(fx, bones, {6, 15, 24, 56, 47, 38}, 1957, 0, 0.2f * a + 1.5f,
            {0.3f * a + 0.7f, 0.3f * a + 0.5f, 0.3f * a + 0.8f}, 0.0f);
    const glm::vec3 violet{0.6f, 0.4f, 0.7f};
    // With all bones present a tick asks for 38 particles, in four groups whose scale rises from
    // 0.1 to 0.7.
    for (std::uint32_t tick = 0; tick < fx.ticks; ++tick) {
        particles(fx, bones, {7, 16, 25, 57, 48, 39}, 2238, 0, 0.1f, violet, t);
        particles(fx, bones, {11, 22, 31, 63, 54, 40, 10, 21, 30, 62, 53, 41}, 2238, 0, 0.3f,
                  violet, t);
        particles(fx, bones, {9, 20, 29, 61, 52, 42, 8, 19, 28, 60, 51, 43}, 2238, 0, 0.5f, violet,
                  t);
        particles(fx, bones, {18, 27, 59, 50, 17, 26, 58, 49}, 2238, 0, 0.7f, violet, t);
    }
}

// The jewels' two glints sit at the bone translations, unscaled.
void jewel(ItemFx& fx, std::span<const math::Mat34> bones, std::size_t first, game_clock::Time t) {
    // `e` runs from 0.3 to 1.0 and drives size and colour together, so the glint is largest when
    // it is brightest.
    const auto e = static_cast<float>(0.35 * sine(t, 0.002) + 0.65);
    // Reads the span directly because `Bones::point` would apply the item's scale; the bounds test
    // is therefore repeated here.
    for (const std::size_t b : {first, first + 1})
        if (b < bones.size())
            fx.effects.add_sprite(1983, 0, 0.8f * e, fx.position + translation(bones[b]),
                                  {2.0f * e, 0.32f * e, 0.32f * e}, 0.0f);
}

}  // namespace

void ItemFx::make(std::uint32_t model, std::span<const math::Mat34> bones, game_clock::Time time) {
    // Refers to this object, so the routines see the position and scale set before the call.
    const Bones b{bones, *this};
    switch (model) {
        case 6784:
            wings_6(*this, b, time);
            break;
        case 6814:
            wings_36(*this, b, time);
            break;
        case 6815:
            wings_37(*this, b, time);
            break;
        case 6816:
            wings_38(*this, b, time);
            break;
        case 6817:
            wings_39(*this, b, time);
            break;
        case 7820:
            jewel(*this, bones, 1, time);
            break;
        case 7821:
            jewel(*this, bones, 9, time);
            break;
        // Needs no bone: one sprite of fixed size at the item's position, with red pulsing between
        // 0.5 and 1.0.
        case 7823: {
            const auto q = static_cast<float>(0.25 * sine(time, 0.002) + 0.75);
            effects.add_sprite(1983, 0, 2.5f, position, {q, 0.5f * q, 0.5f * q}, 0.0f);
            break;
        }
        default:
            break;
    }
}

// Fields not set here keep the defaults of `Made`. The kind is narrowed to 16 bits, so it must lie
// within 0 to 65535.
model_effects::Made model_request(const Request& r) {
    model_effects::Made out;
    out.position = r.position;
    out.angles = r.angles;
    out.light = r.colour;
    out.kind = static_cast<std::uint16_t>(r.kind);
    return out;
}

void create_requested(std::span<const Request> requests, model_effects::ModelEffects& made,
                      std::uint32_t& rng, const terrain::Terrain* terrain,
                      effects::Effects* effects) {
    // The list is read but not emptied, so passing the same requests twice creates their effects
    // twice.
    for (const Request& r : requests)
        if (r.live)
            made.create(rng, terrain, effects, model_request(r));
}

}  // namespace vorn_3d::items::fx
