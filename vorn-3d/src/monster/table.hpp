#pragma once
// The built-in class rows of monsters and NPCs and the rules that go with a model id: its model
// file, its action speeds, its head bone, its extra textures and its sounds. The rows are the
// game's content and live as data in `Content`; everything else here reads a `Content`, the
// built-in one unless a caller (a test, a tool) hands in its own.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn_3d::sound {
class Sound;
}

namespace vorn_3d::monster {

// One class row; rows are immutable and live for the whole program.
struct MonsterClass {
    std::array<std::optional<std::uint16_t>, 5> parts{};  // helm, armour, pants, gloves, boots
    std::array<std::optional<std::uint16_t>, 2> weapons{};  // right, left; item model ids
    std::uint16_t kind = 0;    // 0 own model, 1 player figure with a skeleton, 2 dressed figure
    std::uint16_t model = 0;   // 403..542 monsters, 544..587 NPCs, 227..229 skeletons
    float scale = 1.0f;
    std::int32_t hidden_mesh = -1;
    float walk_speed = 10.0f;
    float alpha = 1.0f;
    std::int32_t blend_mesh = -1;
    float blend_light = 1.0f;
    float lift = 0.0f;
    std::uint16_t number = 0;
    std::array<std::uint8_t, 2> weapon_levels{};
    std::uint16_t tint_index = 0;  // the pointer's tint row (0..4; above 4 none)
    std::uint16_t variant = 0;
    std::uint8_t lit = 1;
    std::uint8_t quiet_death = 0;
    std::uint8_t parts_level = 0;
    std::uint8_t colour_kind = 0;  // 6 and above: the pointer darkens the monster

    // The model id compared everywhere: the class model for kind 0, 626 (the player figure)
    // otherwise.
    std::uint16_t effective_model() const { return kind == 0 ? model : 626; }
};

inline constexpr std::uint16_t PLAYER_FIGURE = 626;

// An NPC model file: stem + number in two digits + ".bmd", or the stem alone with number 0.
struct NpcFile {
    std::uint16_t model = 0;
    std::string_view stem;
    std::uint8_t number = 0;
};

// One sound row: the clips a class registers and its ten slots (the first five are read).
struct SoundRow {
    std::uint16_t class_index = 0;  // model id − 403
    std::uint16_t model = 0;
    std::span<const std::pair<std::uint16_t, std::string_view>> clips;
    std::array<std::int16_t, 10> slots{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// The game's content tables.
struct Content {
    std::span<const MonsterClass> classes;
    // The classes of numbers 163, 165, 167, 169, 171 and 173: the first table draws them as model
    // 474, the second as model 475.
    std::span<const MonsterClass> first_alternates;
    std::span<const MonsterClass> second_alternates;
    std::span<const NpcFile> npc_files;
    std::span<const SoundRow> sounds;
    // The NPC ambience clips of models 547 and 552 (clip 160) and 557 (clip 161).
    std::string_view npc_clip_160;
    std::string_view npc_clip_161;
};

// The five read sound slots: idle a, idle b, attack a, attack b, death.
enum SoundSlot : std::size_t { IDLE_A = 0, IDLE_B, ATTACK_A, ATTACK_B, DEATH };
using Slots = std::array<std::int16_t, 5>;

namespace table {

// The rows the program carries.
const Content& content();

// The class of a server monster number: the first row of that number, or for the six numbers
// with alternate looks, a row chosen by one step of the random state (bit 16 clear: the first
// table). Null when no row has the number.
const MonsterClass* class_for_spawn(std::uint16_t number, std::uint32_t& random,
                                    const Content& rows = content());
const MonsterClass* class_of(std::uint16_t number, const Content& rows = content());

// (folder, file) of a model id, none for ids without a file.
std::optional<std::pair<std::string, std::string>> model_file(std::uint16_t model,
                                                              const Content& rows = content());
// The folder a model's textures come from on `map`.
std::string texture_folder(std::uint16_t model, std::string_view model_folder, std::uint8_t map);

// The playback speeds of the actions of a class model with `count` actions; none keeps the
// loaded speeds.
std::optional<std::vector<float>> action_speeds(std::uint16_t model, std::size_t count);

// The bone the head turn of a class model acts on.
std::optional<std::int32_t> head_bone(std::uint16_t model);

// An extra texture of a class: file name and filter byte (wrap is always 1).
struct ExtraTexture {
    std::string_view name;
    std::uint8_t filter = 0;
};
std::span<const ExtraTexture> extra_textures(std::uint16_t model);

// Registers the clips of a class model: the pairs of its sound row, then the NPC clips.
void register_sounds(const std::function<void(std::uint16_t, std::string_view)>& load,
                     std::uint16_t model, const Content& rows = content());
void register_sounds(sound::Sound& sound, std::uint16_t model, const Content& rows = content());

// The five read slots of the row of an effective model id.
std::optional<Slots> sound_slots(std::uint16_t model, const Content& rows = content());

// The clip played for a slot value (none for −1): 210 + slot, 215 + slot for variant 9.
std::optional<std::uint16_t> slot_clip(std::int16_t slot, std::uint16_t variant);

}  // namespace table

}  // namespace vorn_3d::monster
