/*
 * Loads a map's effect textures, allocates the pools, and takes in sprites and blur points. For
 * each table row that applies to the map, loading builds a path, tries it against the texture
 * source and registers the result under the row's id, replacing an earlier entry of that id;
 * lookups then go by id. A sprite takes the first free slot, while a blur point joins its owner's
 * trail or starts one in a free slot. Both calls are recorded first, and a full pool drops the
 * request.
 */
#include "effects/effects.hpp"

#include <vorn_client/terrain.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace vorn_3d::effects {

namespace {

// Rows may share an id: both 130 rows are tried in turn, and the later one that loads replaces the
// earlier.
struct Row {
    std::uint32_t id;
    std::string_view path;  // "{}" marks the map's leaf folder
    bool linear;
};

// The effect textures of every map, in load order. Rows 62 to 64 name the leaf folder; row 65
// is the rain streak (its own file on map 34); the last row loads on map 38 only.
// clang-format off
constexpr std::array<Row, 71> TABLE{{
    {2002, "Effect\\Fire01.jpg", true},
    {2004, "Effect\\Fire03.jpg", true},
    {2013, "Effect\\blood.tga", true},
    {2027, "Effect\\smoke01.jpg", true},
    {2028, "Effect\\smoke02.tga", true},
    {2031, "Effect\\smoke05.tga", true},
    {2037, "Effect\\Shiny01.jpg", true},
    {2038, "Effect\\Shiny02.jpg", true},
    {1983, "Effect\\Spark03.jpg", true},
    {2339, "Effect\\Impack03.jpg", true},
    {1987, "Effect\\Thunder01.jpg", true},
    {1958, "Object9\\Impack03.jpg", true},
    {2296, "Effect\\ShockWave.jpg", true},
    {2234, "Effect\\Chrome03.jpg", false},
    {2098, "Effect\\blur02.jpg", false},
    {2230, "Effect\\PoundingBall.jpg", true},
    {2211, "Skill\\SwordEff.jpg", true},
    {2095, "Effect\\Cratered.tga", false},
    {2007, "Effect\\Flame01.jpg", true},
    {2003, "Effect\\Fire02.jpg", true},
    {1957, "Effect\\flare01.jpg", true},
    {2084, "Effect\\flareBlue.jpg", true},
    {2086, "Effect\\flareRed.jpg", true},
    {2005, "Effect\\Fire05.jpg", true},
    {2197, "Effect\\Clud64.jpg", true},
    {2075, "Effect\\clouds.jpg", true},
    {2076, "Effect\\cloudLight.jpg", true},
    {2238, "Effect\\energy02.jpg", true},
    {1959, "Effect\\cra_04.jpg", true},
    {2301, "Effect\\WATERFALL1.jpg", true},
    {2302, "Effect\\WATERFALL2.jpg", true},
    {2303, "Effect\\WATERFALL3.jpg", true},
    {2304, "Effect\\WATERFALL4.jpg", true},
    {2305, "Effect\\WATERFALL5.jpg", true},
    {2297, "Effect\\fantaF.jpg", true},
    {2298, "Effect\\fantaB.jpg", true},
    {2377, "effect\\water.jpg", true},
    {1982, "Effect\\Spark02.jpg", true},
    {2022, "Effect\\Explotion01.jpg", true},
    {2041, "Effect\\ring.jpg", true},
    {2012, "Effect\\blood01.tga", true},
    {2060, "Effect\\JointSpirit01.jpg", true},
    {2299, "Effect\\JointSpirit02.jpg", true},
    {2061, "Effect\\JointThunder01.jpg", true},
    {2065, "Effect\\JointLaser01.jpg", true},
    {2068, "Effect\\JointLaser02.jpg", true},
    {1973, "Effect\\motion_blur.jpg", true},
    {2064, "Effect\\Spark01.jpg", true},
    {2056, "Effect\\Flare.jpg", true},
    {2057, "Effect\\Flare02.jpg", true},
    {2066, "Effect\\JointEnergy01.jpg", true},
    {1998, "Effect\\lightning2.jpg", true},
    {2048, "Object8\\drop01.jpg", false},
    {2049, "Skill\\flower1.tga", false},
    {2050, "Skill\\flower2.tga", false},
    {2051, "Skill\\flower3.tga", false},
    {2085, "Effect\\NSkill.jpg", true},
    {2069, "Effect\\motion_blur_r2.jpg", true},
    {2071, "Effect\\Magic_Ground2.jpg", true},
    {2072, "Effect\\Magic_Circle1.jpg", true},
    {2292, "Effect\\Piercing.jpg", true},
    {130, "World{}\\leaf01.tga", false},
    {130, "World{}\\leaf01.jpg", false},
    {131, "World{}\\leaf02.jpg", false},
    {132, "World1\\rain01.tga", false},
    {133, "World1\\rain02.tga", false},
    {134, "World10\\rain03.tga", false},
    {2213, "Effect\\coll.jpg", true},
    {2228, "Effect\\fi01.jpg", true},
    {2229, "Effect\\fi02.tga", true},
    {2378, "Object39\\k_effect_01.JPG", true},
}};
// clang-format on

bool repeats(std::uint32_t id) {
    // These ids tile when a texture coordinate passes 1; the other table rows hold their edge
    // texel. Joints of 2068 are created with `scroll` set.
    return id == 2292 || id == 2068 || id == 2069;
}

// Erasing first keeps ids unique, so `bitmap` finds the newest texture. Both steps can move
// entries, so a pointer from `bitmap` must not be kept across this call. An image without alpha is
// marked additive.
void add(std::vector<Bitmap>& bitmaps, std::uint32_t id, const Loaded& loaded) {
    std::erase_if(bitmaps, [id](const Bitmap& b) { return b.id == id; });
    bitmaps.push_back({id, loaded.tex, loaded.size, static_cast<std::uint8_t>(!loaded.alpha)});
}

gfx::Filter filter_of(bool linear) {
    return linear ? gfx::Filter::Linear : gfx::Filter::Nearest;
}

}  // namespace

// The castle test comes first and wins over the ranges. Past it, maps 24 to 29 and 36 share folder
// 25, and the rest use the map number plus one; 255 gives 256 because the sum is wider than a
// byte.
std::uint32_t leaf_folder(std::uint8_t map) {
    if (vorn_client::terrain::castle_map(map))
        return 12;
    if ((map >= 24 && map <= 29) || map == 36)
        return 25;
    return std::uint32_t{map} + 1;
}

Effects Effects::load(Ctx& ctx, std::uint8_t map) {
    CtxTextures textures(ctx);
    return load(textures, map);
}

Effects Effects::load(TextureSource& textures, std::uint8_t map) {
    Effects fx;
    const std::uint32_t folder = leaf_folder(map);
    for (const Row& row : TABLE) {
        if (row.id == 2378 && map != 38)
            continue;
        // fmt::runtime is needed because the pattern comes from the table at run time. With folder
        // 8 the first leaf row becomes "World8\leaf01.tga".
        std::string path;
        if (row.id == 132 && map == 34)
            path = "World1\\rain011.tga";
        else if (row.path.find("{}") != std::string_view::npos)
            path = fmt::format(fmt::runtime(row.path), folder);
        else
            path = row.path;
        // A row whose file is absent, or present but not loadable, adds no entry, so code that
        // looks up its id must handle null.
        if (!textures.exists(path))
            continue;
        const gfx::Wrap wrap = repeats(row.id) ? gfx::Wrap::Repeat : gfx::Wrap::Clamp;
        if (auto loaded = textures.load(path, filter_of(row.linear), wrap))
            add(fx.bitmaps, row.id, *loaded);
    }
    // Fixes the pool sizes; the create calls in these files only reuse slots, so indexes stay
    // valid. A default Particle, Sprite or Pointer has `live` 0 and counts as free.
    fx.particles.assign(PARTICLES, Particle{});
    fx.sprites.assign(SPRITES, Sprite{});
    fx.joints.assign(JOINTS, joints::Joint{});
    fx.pointers.assign(POINTERS, Pointer{});
    fx.blurs.assign(BLURS, blurs::Blur{});
    fx.leaves.assign(LEAVES, leaves::Leaf{});
    fx.map = map;
    return fx;
}

std::optional<gfx::TexId> Effects::add_bitmap(Ctx& ctx, std::uint32_t id, std::string_view path,
                                              bool linear) {
    CtxTextures textures(ctx);
    return add_bitmap(textures, id, path, linear);
}

std::optional<gfx::TexId> Effects::add_bitmap(TextureSource& textures, std::uint32_t id,
                                              std::string_view path, bool linear) {
    // Clamps even the ids that `repeats` names. A failed load returns before `add`, so an entry
    // already held under this id survives.
    const auto loaded = textures.load(path, filter_of(linear), gfx::Wrap::Clamp);
    if (!loaded)
        return std::nullopt;
    add(bitmaps, id, *loaded);
    return loaded->tex;
}

const Bitmap* Effects::bitmap(std::uint32_t id) const {
    for (const Bitmap& b : bitmaps)
        if (b.id == id)
            return &b;
    return nullptr;
}

bool Effects::add_sprite(std::uint32_t bitmap, std::uint32_t blend, float scale, glm::vec3 position,
                         glm::vec3 colour, float rotation) {
    // Recorded before the search, so a sprite that finds no slot is in the recording as well.
    recording.add(recording::Sprite{bitmap, blend, scale, position, colour, rotation});
    for (Sprite& s : sprites)
        if (s.live == 0) {
            // The final 1 is `live`: it holds the slot until render_sprites clears it.
            s = Sprite{bitmap, blend, scale, position, colour, rotation, 1};
            return true;
        }
    return false;
}

void Effects::create_blur(std::uint64_t owner, std::int16_t dark, glm::vec3 a, glm::vec3 b,
                          glm::vec3 colour, std::int32_t kind, bool short_life, std::int32_t key) {
    recording.add(recording::Blur{owner, dark, a, b, colour, kind, short_life, key});
    // Owners that differ only above bit 15 share trails: 0x10005 and 5 both become 5.
    const auto who = static_cast<std::uint16_t>(owner & 0xFFFF);
    // A key of 0 or less takes the owner's first live trail whatever its key; key 3 takes only a
    // trail stored with key 3.
    blurs::Blur* trail = nullptr;
    for (blurs::Blur& t : blurs)
        if (t.live != 0 && t.owner == who && (key <= 0 || t.key == key)) {
            trail = &t;
            break;
        }
    if (!trail) {
        for (blurs::Blur& t : blurs)
            if (t.live == 0) {
                trail = &t;
                break;
            }
        if (!trail)
            return;
        // `dark`, `life` and `key` are set only when the trail starts; later calls renew kind,
        // colour and points, so they do not prolong its life.
        trail->live = 1;
        trail->owner = who;
        trail->dark = dark;
        trail->life = short_life ? 15 : 30;
        trail->count = 0;
        trail->key = key;
    }
    trail->kind = kind;
    trail->colour = colour;
    // A starved trail's count can be below 0: it holds no pairs.
    const std::int32_t count = std::max(trail->count, 0);
    // Makes room at index 0, where the newest pair goes.
    blurs::shift(*trail, std::min(count, blurs::MAX_COUNT));
    trail->a[0] = a;
    trail->b[0] = b;
    // Count 5 becomes 6; from 28 on it is set to MAX_COUNT and the trail grows no longer.
    trail->count = count < 28 ? count + 1 : blurs::MAX_COUNT;
}

}  // namespace vorn_3d::effects
