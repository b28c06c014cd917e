/*
 * Maps model and class numbers to the fixed data a monster or NPC needs: its class row, model
 * file, texture folder, action speeds, head bone, extra textures and sounds. Constant tables and
 * number ranges in the code supply part of the answers, and the Content passed by the caller
 * supplies the rest. The lookups keep no state between calls; a number without an entry yields
 * null, nullopt, an empty span or no load. Only the spawn lookup changes something of the
 * caller's, the random state.
 */
#include "monster/table.hpp"

#include "sound/sound.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace vorn_3d::monster::table {

namespace {

// Order matters: a number's position here is also its index in both alternate tables, so 167 reads
// entry 2 of either.
constexpr std::array<std::uint16_t, 6> ALTERNATE_NUMBERS{163, 165, 167, 169, 171, 173};

// Pairs of action index and absolute speed that replace a model's computed defaults. The span only
// refers to its array, so that array needs static storage.
struct Override {
    std::uint16_t model;
    std::span<const std::pair<std::size_t, float>> speeds;
};

using S = std::pair<std::size_t, float>;
// Several models may share one of these arrays through OVERRIDES, so an edit here changes both 405
// and 411.
constexpr S O405[]{{2, 0.7f}};
constexpr S O409[]{{2, 0.6f}};
constexpr S O412[]{{2, 1.2f}};
constexpr S O413[]{{2, 0.28f}};
constexpr S O415[]{{2, 0.3f}};
constexpr S O420[]{{2, 0.5f}};
constexpr S O423[]{{2, 0.4f}};
constexpr S O442[]{{2, 0.22f}};
constexpr S O444[]{{2, 0.18f}};
constexpr S O445[]{{3, 0.35f}, {4, 0.35f}};
constexpr S O447[]{{6, 0.3f}};
constexpr S O466[]{{6, 0.1f}};
constexpr S O467[]{{3, 0.3f}, {4, 0.25f}, {5, 0.15f}, {6, 0.25f}};
constexpr S O470[]{{3, 0.5f}, {4, 0.3f}};
constexpr S O473[]{{2, 0.3f}, {3, 0.5f}, {4, 0.5f}};
constexpr S O475[]{{2, 0.3f}, {3, 0.4f}, {4, 0.4f}};
constexpr S O492[]{{7, 0.33f}, {8, 0.33f}, {9, 0.33f}};
constexpr S O495[]{{7, 0.33f}, {8, 0.33f}};
constexpr S O497[]{{2, 0.2f}};
constexpr S O502[]{{3, 0.37f}, {4, 0.37f}, {6, 0.15f}};
constexpr S O503[]{{6, 0.2f}};
constexpr S O504[]{{0, 0.15f}, {1, 0.15f}, {2, 0.3f}, {3, 0.23f}, {4, 0.23f}, {6, 0.2f}};
constexpr S O505[]{{0, 0.15f}, {1, 0.15f}, {2, 0.3f}, {3, 0.23f}, {4, 0.23f}};
constexpr S O508[]{{2, 0.15f}};
constexpr S O509[]{{0, 0.25f}, {1, 0.25f}, {2, 0.23f}, {3, 0.28f}, {4, 0.28f}, {6, 0.19f}};
constexpr S O510[]{{0, 0.25f}, {1, 0.25f}, {2, 0.27f}, {3, 0.3f}, {4, 0.3f}, {6, 0.3f}};
constexpr S O511[]{{0, 0.25f}, {1, 0.25f}, {2, 0.27f}, {3, 0.25f}, {4, 0.25f}, {6, 0.25f}};
constexpr S O513[]{{3, 0.23f}, {4, 0.23f}, {6, 0.2f}};
constexpr S O514[]{{0, 0.25f}, {1, 0.25f}, {2, 0.27f}, {3, 0.26f}, {4, 0.26f}, {6, 0.21f}};
constexpr S O515[]{{3, 0.26f}, {4, 0.26f}, {6, 0.21f}};
constexpr S O516[]{{0, 0.25f}, {1, 0.25f}, {2, 0.25f}, {3, 0.3f}, {4, 0.3f}, {5, 0.5f}, {6, 0.3f}};
constexpr S O517[]{{0, 0.25f}, {1, 0.25f}, {2, 0.34f}, {3, 0.33f}, {4, 0.33f}, {6, 0.23f}};
constexpr S O518[]{{0, 0.25f}, {1, 0.25f}, {2, 0.34f}, {3, 0.23f}, {4, 0.23f}, {6, 0.23f}};
constexpr S O519[]{{0, 0.25f}, {1, 0.25f}, {2, 0.34f}, {3, 0.25f}, {4, 0.25f}, {6, 0.25f}};
constexpr S O521[]{{6, 0.12f}, {7, 0.12f}};
// Action 9 is the highest index that fits the ten entries action_speeds guarantees; the write
// there has no bounds check.
constexpr S O524[]{{0, 0.22f}, {1, 0.22f}, {2, 0.25f}, {3, 0.25f}, {4, 0.25f},
                   {6, 0.12f}, {7, 0.22f}, {8, 0.25f}, {9, 0.25f}};
constexpr S O525[]{{5, 0.3f}, {6, 0.22f}};

// Rows may stand in any order because the whole table is scanned. Were a model listed twice, both
// rows would apply and the later one would win on shared actions.
constexpr Override OVERRIDES[]{
    {405, O405}, {411, O405}, {409, O409}, {422, O409}, {412, O412}, {413, O413}, {416, O413},
    {415, O415}, {431, O415}, {420, O420}, {424, O420}, {423, O423}, {442, O442}, {444, O444},
    {445, O445}, {447, O447}, {466, O466}, {469, O466}, {472, O466}, {467, O467}, {470, O470},
    {473, O473}, {474, O473}, {475, O475}, {492, O492}, {495, O495}, {497, O497}, {502, O502},
    {503, O503}, {504, O504}, {505, O505}, {508, O508}, {509, O509}, {510, O510}, {512, O510},
    {511, O511}, {513, O513}, {514, O514}, {515, O515}, {516, O516}, {517, O517}, {518, O518},
    {519, O519}, {521, O521}, {522, O521}, {524, O524}, {525, O525},
};

// Bone 0 is a real answer, as for 420, and differs from a model that is absent, which gives
// nullopt.
constexpr std::pair<std::uint16_t, std::int32_t> HEAD_BONES[]{
    {403, 20}, {404, 5},  {405, 7},  {406, 16}, {407, 20}, {408, 20}, {410, 20}, {411, 16},
    {413, 20}, {414, 20}, {417, 20}, {418, 19}, {420, 0},  {421, 16}, {422, 6},  {423, 0},
    {424, 5},  {425, 6},  {426, 6},  {427, 16}, {428, 5},  {429, 6},  {431, 5},  {433, 20},
    {434, 0},  {435, 6},  {438, 19}, {439, 19}, {440, 0},  {441, 0},  {442, 19}, {443, 6},
    {444, 3},  {445, 20}, {446, 7},  {447, 6},  {473, 20}, {474, 20}, {475, 20},
};

// extra_textures hands out spans over these arrays, which stay valid because the arrays live as
// long as the program.
constexpr ExtraTexture CHROME[]{{"Effect\\Chrome01.jpg", 1}};
constexpr ExtraTexture X445[]{{"Monster\\bv01_2.jpg", 1}, {"Monster\\bv02_2.jpg", 1}};
constexpr ExtraTexture X455[]{{"Monster\\iui03.jpg", 1}};
constexpr ExtraTexture X456[]{{"Effect\\bab2.jpg", 1}};
constexpr ExtraTexture X509[]{{"Monster\\buserbody_r.jpg", 0}, {"Monster\\busersword_r.jpg", 0}};
constexpr ExtraTexture X513[]{{"Monster\\bladeeff2_r.jpg", 0}};
constexpr ExtraTexture X517[]{{"Monster\\prsona_R.jpg", 0}, {"Monster\\prsonass_R.jpg", 0}};
constexpr ExtraTexture X518[]{{"Monster\\illumi_R.jpg", 0}};

bool npc_with_speeds(std::uint16_t id) {
    return (id >= 544 && id <= 555) || id == 557 || id == 558 || id == 584 || id == 585 ||
           id == 587;
}

}  // namespace

// The first matching row wins. The pointer leads into rows.classes, so it must not outlive that
// container or a change that moves its elements.
const MonsterClass* class_of(std::uint16_t number, const Content& rows) {
    const auto it = std::find_if(rows.classes.begin(), rows.classes.end(),
                                 [&](const MonsterClass& c) { return c.number == number; });
    return it != rows.classes.end() ? &*it : nullptr;
}

// Only the six alternate numbers advance the random state; for others it stays as it was, which
// keeps later draws in the same sequence.
const MonsterClass* class_for_spawn(std::uint16_t number, std::uint32_t& random,
                                    const Content& rows) {
    const auto alt = std::find(ALTERNATE_NUMBERS.begin(), ALTERNATE_NUMBERS.end(), number);
    if (alt == ALTERNATE_NUMBERS.end())
        return class_of(number, rows);
    // Unsigned arithmetic wraps modulo 2^32, and bit 16 of the new state picks the table. A state
    // of 0 becomes 2531011, whose bit 16 is clear, so the first is used; a state of 1 becomes
    // 2745024, where it is set, so the second is.
    random = random * 214013u + 2531011u;
    const auto& table = (random & 0x10000u) == 0 ? rows.first_alternates : rows.second_alternates;
    const auto at = static_cast<std::size_t>(alt - ALTERNATE_NUMBERS.begin());
    // A table too short for this position gives null, with no fallback to the ordinary class row.
    return at < table.size() ? &table[at] : nullptr;
}

std::optional<std::pair<std::string, std::string>> model_file(std::uint16_t id,
                                                              const Content& rows) {
    if (id >= 227 && id <= 229)
        return std::pair{std::string("Skill\\"), fmt::format("Skeleton{:02}.bmd", id - 226)};
    // Two digits are a minimum width: 403 gives Monster01.bmd and 542 gives Monster140.bmd.
    if (id >= 403 && id <= 542)
        return std::pair{std::string("Monster\\"), fmt::format("Monster{:02}.bmd", id - 402)};
    if (id >= 544 && id <= 587) {
        // The first row for the model decides the name, and a number of 0 means the bare stem.
        // With no row, control falls through to nullopt.
        for (const NpcFile& f : rows.npc_files)
            if (f.model == id)
                return std::pair{std::string("Npc\\"),
                                 f.number == 0 ? fmt::format("{}.bmd", f.stem)
                                               : fmt::format("{}{:02}.bmd", f.stem, f.number)};
    }
    return std::nullopt;
}

// The given folder is kept unless both model and map match an exception, so 473 changes folder
// only on maps 18 to 23.
std::string texture_folder(std::uint16_t id, std::string_view folder, std::uint8_t map) {
    if (id >= 473 && id <= 475 && map >= 18 && map <= 23)
        return "Npc\\";
    if (id == 477 && map == 30)
        return "Object31\\";
    return std::string(folder);
}

std::optional<std::vector<float>> action_speeds(std::uint16_t id, std::size_t count) {
    // NPCs get exactly count entries, all equal, whereas the monster branch below may return more
    // than count.
    if (npc_with_speeds(id))
        return std::vector<float>(count, 0.25f);
    if (id < 403 || id > 542)
        return std::nullopt;
    // At least ten entries keep the fixed indices and the overrides in bounds even when count is
    // smaller. Actions nobody sets stay at 0.
    std::vector<float> speeds(std::max<std::size_t>(count, 10), 0.0f);
    // Returns before the scaling and the overrides, so a row for 406 in OVERRIDES would have no
    // effect.
    if (id == 406) {
        constexpr std::array<float, 6> own{0.3f, 0.24f, 0.408f, 0.396f, 0.396f, 0.6f};
        std::copy(own.begin(), own.end(), speeds.begin());
        speeds[6] = 0.55f;
        return speeds;
    }
    float factor = 1.0f;
    if (id == 408 || id == 428)
        factor = 0.7f;
    else if (id == 440 || id == 445)
        factor = 0.4f;
    constexpr std::array<float, 6> base{0.25f, 0.2f, 0.34f, 0.33f, 0.33f, 0.5f};
    for (std::size_t i = 0; i < base.size(); ++i)
        speeds[i] = base[i] * factor;
    // Set after the loop, so the factor never touches action 6.
    speeds[6] = 0.55f;
    // Overrides come last and are not scaled. For 445 the factor 0.4 first turns action 3 from
    // 0.33 into 0.132, then its row sets 0.35, while action 0 stays at 0.1.
    for (const Override& o : OVERRIDES)
        if (o.model == id)
            for (const auto& [action, speed] : o.speeds)
                speeds[action] = speed;
    return speeds;
}

std::optional<std::int32_t> head_bone(std::uint16_t id) {
    for (const auto& [model, bone] : HEAD_BONES)
        if (model == id)
            return bone;
    return std::nullopt;
}

std::span<const ExtraTexture> extra_textures(std::uint16_t id) {
    switch (id) {
    case 429:
    case 440:
    case 463:
    case 466:
        return CHROME;
    case 445:
        return X445;
    case 455:
        return X455;
    case 456:
        return X456;
    case 509:
        return X509;
    case 513:
        return X513;
    case 517:
        return X517;
    case 518:
        return X518;
    default:
        return {};
    }
}

void register_sounds(const std::function<void(std::uint16_t, std::string_view)>& load,
                     std::uint16_t id, const Content& rows) {
    // Rows count classes from model 403, so 445 looks for index 42. The guard keeps the difference
    // from going negative.
    if (id > 402) {
        for (const SoundRow& row : rows.sounds) {
            if (row.class_index != id - 403)
                continue;
            for (const auto& [clip, path] : row.clips)
                load(clip, path);
            // Only the first matching row is loaded.
            break;
        }
    }
    // These clips come on top of whatever the row above loaded, since the NPC ids also pass its
    // guard.
    if (id == 547 || id == 552)
        load(160, rows.npc_clip_160);
    else if (id == 557)
        load(161, rows.npc_clip_161);
}

// The lambda holds references to sound, which is enough because load is called only before the
// other overload returns.
void register_sounds(sound::Sound& sound, std::uint16_t id, const Content& rows) {
    register_sounds([&](std::uint16_t clip, std::string_view path) { sound.load(clip, path); },
                    id, rows);
}

// Matches on the row's model field, not on class_index as register_sounds does, so a row needs
// both values right.
std::optional<Slots> sound_slots(std::uint16_t model, const Content& rows) {
    for (const SoundRow& row : rows.sounds)
        if (row.model == model)
            return Slots{row.slots[0], row.slots[1], row.slots[2], row.slots[3], row.slots[4]};
    return std::nullopt;
}

// A negative slot means no clip. Slot 3 gives 213, or 218 for variant 9; slots 0 to 4 keep the two
// ranges from overlapping.
std::optional<std::uint16_t> slot_clip(std::int16_t slot, std::uint16_t variant) {
    if (slot < 0)
        return std::nullopt;
    return static_cast<std::uint16_t>((variant == 9 ? 215 : 210) + slot);
}

}  // namespace vorn_3d::monster::table
