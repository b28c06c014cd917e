// Loading a map's object set: model slots, the scrambled object list with its per-map set-up
// and marks, the map's extra textures and sound clips, and its water surface.
#include "objects/objects.hpp"

#include "assets/ctx.hpp"
#include "base/game_random.hpp"
#include "sound/sound.hpp"
#include "terrain/terrain.hpp"

#include <vorn_client/log.hpp>
#include <vorn_client/terrain.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace vorn_3d::objects {

namespace {

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::objects");
}

// Tests membership with a linear search, which suits the short literal lists used here.
bool in(std::uint32_t v, std::initializer_list<std::uint32_t> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}

// Map 0's model files: {name, first slot, count}; `{name}{n:02}.bmd` for n = 1..count.
struct KindRow {
    const char* name;
    // Slots count from 0 while the file numbers count from 1.
    std::uint16_t first;
    std::uint16_t count;
};
// The rows need not follow slot order, but their ranges must not overlap, or the later row
// overwrites the earlier one's file names. first + count must also stay within SLOTS, since
// slot_files indexes without a check.
constexpr KindRow MAP0_KINDS[] = {
    {"Tree", 0, 13},           {"Grass", 20, 8},         {"Stone", 30, 5},
    {"StoneStatue", 40, 3},    {"SteelStatue", 43, 1},   {"Tomb", 44, 3},
    {"FireLight", 50, 2},      {"Bonfire", 52, 1},       {"DoungeonGate", 55, 1},
    {"MerchantAnimal", 56, 2}, {"TreasureDrum", 58, 1},  {"TreasureChest", 59, 1},
    {"Ship", 60, 1},           {"SteelWall", 65, 3},     {"SteelDoor", 68, 1},
    {"StoneWall", 69, 6},      {"StoneVornWall", 75, 4}, {"Light", 130, 3},
    {"Furniture", 140, 7},     {"Beer", 151, 3},         {"Bridge", 80, 1},
    {"Fence", 81, 4},          {"BridgeStone", 85, 1},   {"StreetLight", 90, 1},
    {"Cannon", 91, 3},         {"Curtain", 95, 1},       {"Sign", 96, 2},
    {"Carriage", 98, 4},       {"Straw", 102, 2},        {"Waterspout", 105, 1},
    {"Well", 106, 4},          {"Hanging", 110, 1},      {"Stair", 111, 1},
    {"House", 115, 5},         {"Tent", 120, 1},         {"HouseWall", 121, 6},
    {"HouseEtc", 127, 3},      {"PoseBox", 133, 1},      {"Candle", 150, 1},
};
static_assert(std::size(MAP0_KINDS) == 39);

// The model file of every slot of a map; empty names stay empty slots.
std::vector<std::string> slot_files(std::uint8_t map) {
    // The list is SLOTS long for any map, which the model loop in read relies on when it indexes
    // by slot.
    std::vector<std::string> files(SLOTS);
    if (map == 0) {
        // The "Grass" row starts at slot 20, so n = 3 puts Grass03.bmd in slot 22.
        for (const KindRow& row : MAP0_KINDS)
            for (std::uint16_t n = 1; n <= row.count; ++n)
                files[row.first + n - 1u] = fmt::format("{}{:02}.bmd", row.name, n);
    } else {
        // Two digits are a minimum width: slot 0 is Object01.bmd and slot 99 is Object100.bmd.
        for (std::size_t i = 0; i < SLOTS; ++i)
            files[i] = fmt::format("Object{:02}.bmd", i + 1);
    }
    return files;
}

// Builds the little-endian value byte by byte, so the offset needs no alignment and the host's
// byte order does not matter. The caller must ensure that at + 3 is inside the span.
float f32_at(std::span<const std::uint8_t> b, std::size_t at) {
    std::uint32_t u =
        static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
        static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
    float f;
    // Copying the bits avoids the undefined behaviour of reading an integer through a float
    // pointer.
    std::memcpy(&f, &u, 4);
    return f;
}

glm::vec3 vec_at(std::span<const std::uint8_t> b, std::size_t at) {
    return {f32_at(b, at), f32_at(b, at + 4), f32_at(b, at + 8)};
}

// The map-0 tuning of one kind (also lent to kinds 0..3 of maps 71 and 72).
void map0_tuning(Object& o, std::uint32_t kind) {
    // Kinds without a case keep the defaults of Object, such as blend_mesh -1 and anim_speed 0.16.
    // The kind is a separate parameter so that set_up can pass a borrowed one while o.kind stays
    // as it is.
    switch (kind) {
        case 52:
            o.blend_mesh = 1;
            break;
        case 59:
            o.anim_speed = 0.0f;
            break;
        case 80:
            o.view_margin = -50.0f;
            break;
        case 90:
        case 150:
            o.blend_mesh = 1;
            o.anim_speed = 0.3f;
            break;
        case 96:
        case 97:
            o.anim_speed = 0.3f;
            break;
        case 98:
        case 119:
            o.blend_mesh = 2;
            break;
        case 105:
            o.blend_mesh = 3;
            break;
        case 117:
        case 122:
            o.blend_mesh = 4;
            break;
        case 118:
            o.blend_mesh = 8;
            break;
        case 133:
            o.hidden_mesh = -2;
            break;
        default:
            break;
    }
}

// The kinds maps 71 and 72 borrow from map 0 for their kinds 0..3.
constexpr std::uint32_t BORROWED[] = {52, 90, 97, 98};

std::optional<std::pair<gfx::TexId, bool>> texture(model::TextureSource& textures,
                                                   std::string_view path) {
    // Linear and repeating, as the model textures are.
    if (auto t = textures.load(path, 1, 1))
        return std::pair{t->id, t->alpha};
    // A failed load becomes an empty optional without a log line here, so users of the texture
    // must test for it.
    return std::nullopt;
}

// Both ends are included, so equal ids register one clip. The counter is wider than the 16-bit
// ids, so a last id of 65535 would still end the loop.
void register_clips(sound::Sound& sound, std::uint8_t map, std::uint16_t first,
                    std::uint16_t last) {
    for (std::uint32_t id = first; id <= last; ++id)
        sound.load(static_cast<std::uint16_t>(id),
                   fmt::format("Data\\Sound\\World{}\\{}.wav", terrain::folder_number(map), id));
}

bool water_map(std::uint8_t map) {
    return (map >= 24 && map <= 29) || map == 36;
}

}  // namespace

// Out-of-range bones are answered with the object's position, and the offset is then ignored.
glm::vec3 BoneCtx::point(std::size_t bone, const glm::vec3& offset) const {
    if (bone >= bones.size())
        return position;
    return model::BoneAt{bones[bone], scale, position}.point(offset);
}

// Reads a 4-byte header, of which the first two bytes go unused, followed by packed records. It
// trusts neither the count nor the length alone, but takes the smaller.
std::vector<Record> parse_records(std::span<const std::uint8_t> plain) {
    std::vector<Record> out;
    if (plain.size() < 4)
        return out;
    // The count is a signed 16-bit little-endian value: bytes 2C 01 give 300, and FF FF gives -1,
    // which counts as none.
    const auto count = static_cast<std::int16_t>(plain[2] | plain[3] << 8);
    // The division drops a cut-off last record: 100 bytes leave 96 after the header, which makes
    // three whole records. This bound keeps the unchecked reads below inside the span.
    const std::size_t whole = (plain.size() - 4) / RECORD_SIZE;
    const std::size_t n =
        count <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(count), whole);
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // A record is packed without padding: kind at 0, position at 2, angles at 14 and scale at
        // 26, which adds up to the 30 bytes of RECORD_SIZE. Record itself has another layout in
        // memory, so it cannot be copied over whole.
        const std::size_t at = 4 + i * RECORD_SIZE;
        Record r;
        r.kind = static_cast<std::uint16_t>(plain[at] | plain[at + 1] << 8);
        r.position = vec_at(plain, at + 2);
        r.angles = vec_at(plain, at + 14);
        r.scale = f32_at(plain, at + 26);
        out.push_back(r);
    }
    return out;
}

// The kinds each map marks; a negative entry also stands higher.
struct MarkRow {
    std::uint8_t map;
    std::array<std::int16_t, 7> kinds;  // 0 ends the row (no map marks kind 0)
};
// Short rows are filled with zeros, which end the scan. Map 2's row uses all seven places and ends
// with the array instead.
constexpr MarkRow MARKS[] = {
    {0, {6, -133, 145, 146}},
    {1, {59, -60}},
    {2, {22, 25, 40, 45, 55, 73, -91}},
    {3, {8, 38}},
    {7, {39}},
    {8, {78}},
    {30, {77, 84}},
    {38, {3}},
    {71, {63}},
    {72, {4, 74, 75}},
};

void mark_kinds(Object& o, std::uint8_t map) {
    for (const MarkRow& row : MARKS) {
        if (row.map != map)
            continue;
        for (const std::int16_t k : row.kinds) {
            if (k == 0)
                break;
            // The sign is stripped before comparing, so -133 matches kind 133 and leaves the sign
            // to choose the box below.
            if (static_cast<std::uint32_t>(k < 0 ? -k : k) != o.kind)
                continue;
            o.tall = 1;
            // The box top rises from the default 80 to 160, while the sides keep their default 40.
            if (k < 0)
                o.bbox_max = {40.0f, 40.0f, 160.0f};
            return;
        }
    }
}

// Sets hidden_mesh to opposite values for two groups of kinds, -1 showing and -2 hiding. Kinds in
// neither group keep what they had, and calling it again with the same flag changes nothing.
void castle_visibility(Object& o, bool open) {
    const bool front =
        in(o.kind, {4, 11, 37, 41, 43, 44, 45, 46, 47, 48, 67, 68, 69, 71, 72, 73, 74, 75, 76, 88});
    const bool back =
        in(o.kind, {16, 38, 39, 40, 50, 58, 59, 78}) || (o.kind >= 80 && o.kind <= 87);
    if (front)
        o.hidden_mesh = open ? -1 : -2;
    else if (back)
        o.hidden_mesh = open ? -2 : -1;
}

// Expects kind, position, angles and scale to be filled in already, since several maps copy or
// adjust them here.
void Objects::set_up(Object& o, std::uint32_t& map31_rng) {
    const std::uint32_t k = o.kind;
    switch (map) {
        case 0:
            map0_tuning(o, k);
            break;
        case 71:
        case 72:
            // Kinds 0 to 3 index BORROWED, so the k <= 3 test is also the bounds check. Kind 1
            // borrows 90 and so gets blend_mesh 1 and anim_speed 0.3.
            if (map == 71 && k == 58)
                o.blend_mesh = 0;
            else if (k <= 3)
                map0_tuning(o, BORROWED[k]);
            break;
        case 1:
            if (k == 60)
                o.hidden_mesh = -2;
            break;
        case 2:
            if (in(k, {19, 92, 93})) {
                o.blend_mesh = 0;
            } else if (in(k, {20, 65, 86, 88})) {
                // The whole degrees, truncated towards zero, sign kept.
                o.angles.z = std::fmod(std::trunc(o.angles.z), 360.0f);
                // Saved after the truncation, so the start pose holds the reduced angle: -370.6
                // becomes -370, then -10.
                o.start_angles = o.angles;
                o.start_position = o.position;
            } else if (in(k, {54, 56})) {
                o.blend_mesh = 1;
            } else if (k == 78) {
                o.blend_mesh = 3;
            } else if (in(k, {91, 100})) {
                o.hidden_mesh = -2;
            }
            break;
        case 3:
            if (k == 1)
                o.blend_mesh = 1;
            else if (k == 9)
                o.blend_mesh = 3;
            else if (in(k, {17, 19, 37}))
                o.blend_mesh = 0;
            else if (k == 18)
                o.blend_mesh = 2;
            else if (k == 38)
                o.hidden_mesh = -2;
            break;
        case 7:
            if (k == 39)
                o.hidden_mesh = -2;
            break;
        case 18:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
            // These kinds start hidden, but their place is stored as well, so their starting point
            // is known from the load on.
            if ((k >= 18 && k <= 21) || (k >= 24 && k <= 35)) {
                o.hidden_mesh = -2;
                o.start_position = o.position;
            } else if (k <= 5 || (k >= 13 && k <= 17)) {
                // The outer ring's objects stay shown but sink with it from where they stand.
                o.start_position = o.position;
            }
            break;
        case 30:
            if (k == 39)
                o.hidden_mesh = -2;
            else if (k == 19)
                o.scale = 1.0f;
            // A map is loaded with the gates shut, so the closed set of objects shows first.
            castle_visibility(o, false);
            break;
        case 31:
            // Spreads the phases over 0 to 9.99 in steps of 0.01, drawn from the load's own
            // generator rather than the game's.
            if (k == 27 || k == 54)
                o.phase = static_cast<float>(draw(map31_rng) % 1000) * 0.01f;
            break;
        case 39:
            if (k == 0)
                o.position.z -= 2000.0f;
            else if (in(k, {32, 47, 51, 52, 53, 54, 57, 58, 70}))
                o.hidden_mesh = -2;
            break;
        default:
            break;
    }
}

Objects Objects::read(const data::DataDir& data, model::TextureSource& textures,
                      sound::Sound& sound, std::uint8_t map, const terrain::Scramble& scramble) {
    Objects s;
    s.map = map;
    const int f = terrain::folder_number(map);
    const std::string folder = fmt::format("Object{}\\", f);

    s.models.resize(SLOTS);
    // Map 30 needs a slot for kind 480, far above the 160 that its files and list can fill. The
    // slots between stay empty.
    if (map == 30) {
        s.models.resize(SLOTS_MAP30);
        auto m = model::Model::load_textured(data, textures, "Monster\\", "Monster78.bmd",
                                             "Monster\\", 1, 0);
        if (m)
            s.models[MAP30_EXTRA_KIND] = std::move(*m);
        else
            log().warn("model not loaded: {}", m.error());
    }
    // Sized after map 30's enlargement, so the two vectors have equal lengths and one kind can
    // index both.
    s.hold_actions.resize(s.models.size());
    const auto files = slot_files(map);
    for (std::size_t i = 0; i < SLOTS; ++i) {
        // A missing file is passed over silently, as sets need not fill their slots; a file that
        // exists but fails to load is logged.
        if (files[i].empty() || !data.exists(folder + files[i]))
            continue;
        auto m = model::Model::load_textured(data, textures, folder, files[i], folder, 1, 0);
        if (m)
            s.models[i] = std::move(*m);
        else
            log().warn("model not loaded: {}", m.error());
    }

    if (map == 30) {
        // These five are placed before the list is read, so they take indices 0 to 4. They pass
        // through neither set_up nor mark_kinds.
        for (const float x : {6500.0f, 7100.0f, 9100.0f, 11800.0f, 12300.0f}) {
            Object o;
            o.kind = MAP30_EXTRA_KIND;
            o.position = {x, 11300.0f, 270.0f};
            castle_visibility(o, false);
            s.objects.push_back(o);
        }
    }

    const std::string list = fmt::format("World{}\\EncTerrain{}.obj", f, f);
    auto bytes = data.read(list);
    // An unreadable list costs only the listed objects; the textures, sounds and water below are
    // still set up.
    if (!bytes) {
        log().warn("object list of map {} not loaded: {}", map, bytes.error().message);
    } else {
        const auto plain = terrain::unscramble_keyed(*bytes, scramble);
        // Reseeded with 1 for each load, so the set-up draws do not disturb the game's generator.
        std::uint32_t map31_rng = 1;
        std::uint32_t marked = 0;
        for (const Record& r : parse_records(plain)) {
            // Drops kinds beyond the file slots, so a listed object's kind is a valid index into
            // models and cannot claim map 30's extra slot.
            if (r.kind >= SLOTS)
                continue;
            Object o;
            o.kind = r.kind;
            o.position = r.position;
            o.angles = r.angles;
            o.scale = r.scale;
            s.set_up(o, map31_rng);
            // tall is 0 or 1, so marked counts the marked objects. Once it reaches 200, later ones
            // of the same kinds keep tall at 0 and the default box.
            if (marked < MARK_LIMIT) {
                mark_kinds(o, map);
                marked += o.tall;
            }
            // Comes after set_up because it replaces the pose from the list with a fixed one for
            // these two kinds.
            if (map == 55 && (o.kind == 86 || o.kind == 90)) {
                o.position = {8600.0f, 25000.0f, 5000.0f};
                o.angles = glm::vec3(0.0f);
                o.scale = o.kind == 90 ? 110.0f : 60.0f;
            }
            s.objects.push_back(o);
        }
    }

    if (map == 4 || map == 8 || (map >= 24 && map <= 30) || map == 36)
        s.chrome_texture = texture(textures, "Effect\\Chrome01.jpg");
    if (map == 30)
        s.flag_texture = texture(textures, "Object31\\Flag.tga");
    if (map == 34) {
        // Keeps the texture id and drops the alpha flag, which ScreenOverlay has no place for.
        const auto id = [&](std::string_view path) -> std::optional<gfx::TexId> {
            if (const auto t = texture(textures, path))
                return t->first;
            return std::nullopt;
        };
        // The record is made even when a texture failed, so its presence marks the map and its two
        // ids must be tested separately.
        s.smoke_textures =
            ScreenOverlay{id("Effect\\Map_Smoke1.jpg"), id("Effect\\Map_Smoke2.tga")};
    }
    if (map >= 37 && map <= 39)
        s.variant = load_variant(data, textures, sound, map);

    // The chain registers at most one range for a map. The water maps' clips are handled apart
    // from it below, so they can come on top.
    if (map == 33)
        register_clips(sound, map, 582, 613);
    else if (map == 34)
        register_clips(sound, map, 528, 557);
    else if (map == 31)
        register_clips(sound, map, 495, 495);
    else if (vorn_client::terrain::castle_map(map))
        register_clips(sound, map, 139, 139);
    else if (map >= 18 && map <= 23)
        register_clips(sound, map, 153, 153);
    else if (map == 30)
        register_clips(sound, map, 482, 482);

    if (water_map(map)) {
        // An empty surface that also serves as the sign for load to build the real one.
        s.water.emplace();
        register_clips(sound, map, 467, 481);
    }
    return s;
}

// Takes the scramble from the context's data source and leaves the work to the other overload.
Objects Objects::load(Ctx& ctx, std::uint8_t map) {
    return load(ctx, map, ctx.data.keys().terrain);
}

Objects Objects::load(Ctx& ctx, std::uint8_t map, const terrain::Scramble& scramble) {
    model::CacheSource textures(ctx);
    Objects s = read(ctx.data, textures, ctx.sound, map, scramble);
    // read leaves a bare surface on the water maps; it is swapped here for one loaded through the
    // context, which read does not have.
    if (s.water)
        s.water = water::Water::load(ctx, map);
    return s;
}

}  // namespace vorn_3d::objects
