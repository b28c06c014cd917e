// The sample player figures: a 44-bone skeleton whose 212 actions are posed by real key frames
// (standing, walking, running, swings, gestures, sitting, falling), the bare body parts of the
// five classes as boxes on those bones, the shadow and angel figures, the class skins and hair,
// the sheen and item-map textures, the item tables of "Local\" and models for a few weapons,
// a shield, armour pieces and wings.
#include "sample_parts.hpp"

#include "testkit/model_builder.hpp"
#include "testkit/table_writer.hpp"
#include "character/table.hpp"
#include "data/keys.hpp"
#include "items/sets.hpp"
#include "items/table.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>

namespace testkit::sample {

namespace {

using glm::vec3;

// Bone numbers the program relies on: 20 the head, 33 the right hand; 37 and 42 give the hand
// points of held items.
enum Bone : std::int16_t {
    ROOT = 0, PELVIS = 1, SPINE = 2, CHEST = 3, NECK = 4,
    L_THIGH = 5, L_SHIN = 6, L_FOOT = 7, R_THIGH = 8, R_SHIN = 9, R_FOOT = 10,
    HEAD = 20,
    R_ARM = 30, R_FOREARM = 31, R_WRIST = 32, R_HAND = 33,
    L_ARM = 34, L_FOREARM = 35, L_WRIST = 36, L_HAND = 37,
    L_HOLD = 42, R_HOLD = 43,
    BONES = 44,
};

struct BoneRest {
    std::int16_t parent;
    vec3 offset;
};

// The rest offsets; bones without a role stay at their parent (the chest or the left hand).
std::array<BoneRest, BONES> rest_pose() {
    std::array<BoneRest, BONES> b;
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = {static_cast<std::int16_t>(i < 38 ? CHEST : L_HAND), vec3(0.0f)};
    b[ROOT] = {-1, {0, 0, 0}};
    b[PELVIS] = {ROOT, {0, 0, 95}};
    b[SPINE] = {PELVIS, {0, 0, 15}};
    b[CHEST] = {SPINE, {0, 0, 25}};
    b[NECK] = {CHEST, {0, 0, 25}};
    b[L_THIGH] = {PELVIS, {12, 0, -5}};
    b[L_SHIN] = {L_THIGH, {0, 0, -45}};
    b[L_FOOT] = {L_SHIN, {0, 0, -42}};
    b[R_THIGH] = {PELVIS, {-12, 0, -5}};
    b[R_SHIN] = {R_THIGH, {0, 0, -45}};
    b[R_FOOT] = {R_SHIN, {0, 0, -42}};
    b[HEAD] = {NECK, {0, 0, 6}};
    b[R_ARM] = {CHEST, {-22, 0, 18}};
    b[R_FOREARM] = {R_ARM, {0, 0, -30}};
    b[R_WRIST] = {R_FOREARM, {0, 0, -26}};
    b[R_HAND] = {R_WRIST, {0, 0, -6}};
    b[L_ARM] = {CHEST, {22, 0, 18}};
    b[L_FOREARM] = {L_ARM, {0, 0, -30}};
    b[L_WRIST] = {L_FOREARM, {0, 0, -26}};
    b[L_HAND] = {L_WRIST, {0, 0, -6}};
    b[L_HOLD] = {L_HAND, {0, 0, -8}};
    b[R_HOLD] = {R_HAND, {0, 0, -8}};
    return b;
}

enum class Motion { Stand, Walk, Run, Swing, Gesture, Sit, Fall };

// What kind of motion each player action plays.
Motion motion_of(std::size_t a) {
    if (a <= 12 || a == 72 || a == 74 || a == 138)
        return Motion::Stand;
    if ((a >= 22 && a <= 29) || a == 140)
        return Motion::Run;
    if (a <= 33 || a == 73 || a == 75 || a == 139)
        return Motion::Walk;
    if (a == 68 || a == 195)
        return Motion::Sit;
    if (a >= 196 && a <= 198)
        return Motion::Fall;
    if ((a >= 34 && a <= 63) || (a >= 141 && a <= 170))
        return Motion::Swing;
    return Motion::Gesture;
}

std::uint16_t keys_of(Motion m) {
    switch (m) {
    case Motion::Stand: return 4;
    case Motion::Walk:
    case Motion::Run:
    case Motion::Swing: return 8;
    case Motion::Gesture: return 6;
    case Motion::Sit:
    case Motion::Fall: return 4;
    }
    return 1;
}

struct Pose {
    std::array<vec3, BONES> rotation{};
    float pelvis_height = 95.0f;
};

// The pose of key k of n keys of a motion. The figure faces −y; limbs hang along −z and swing
// about x, a positive angle turning them backwards.
Pose pose_of(Motion m, std::size_t k, std::size_t n) {
    constexpr float PI = std::numbers::pi_v<float>;
    const float t = static_cast<float>(k) / static_cast<float>(n);  // 0..1
    const float s = std::sin(2.0f * PI * t), c = std::cos(2.0f * PI * t);
    Pose p;
    auto& r = p.rotation;
    switch (m) {
    case Motion::Stand:
        r[CHEST].x = 0.03f * s;
        r[R_ARM].y = -0.08f - 0.03f * s;
        r[L_ARM].y = 0.08f + 0.03f * s;
        r[HEAD].x = 0.02f * c;
        break;
    case Motion::Walk:
    case Motion::Run: {
        const float a = m == Motion::Run ? 0.8f : 0.5f;
        r[L_THIGH].x = a * s;
        r[R_THIGH].x = -a * s;
        // Knees bend with the foot behind: the shin turns the way the thigh turns backwards.
        r[L_SHIN].x = a * std::max(0.0f, -s) * 1.2f;
        r[R_SHIN].x = a * std::max(0.0f, s) * 1.2f;
        r[R_ARM].x = 0.7f * a * s;
        r[L_ARM].x = -0.7f * a * s;
        r[R_FOREARM].x = m == Motion::Run ? -0.9f : -0.2f;  // elbows bent, hands forward
        r[L_FOREARM].x = m == Motion::Run ? -0.9f : -0.2f;
        r[CHEST].x = m == Motion::Run ? -0.2f : -0.05f;     // leaning forward
        p.pelvis_height = 95.0f + 4.0f * std::abs(c) - (m == Motion::Run ? 6.0f : 2.0f);
        break;
    }
    case Motion::Swing: {
        // Over the first 40 % the arm goes back and up, then over the top and down in front
        // (an angle past π, so the key frames turn the long way round). Plays to its last key.
        const float u = static_cast<float>(k) / static_cast<float>(n - 1);
        const float up = u < 0.4f ? u / 0.4f : 1.0f - (u - 0.4f) / 0.6f;
        const float arm = u < 0.4f ? 2.8f * u / 0.4f : 2.8f + 2.6f * (u - 0.4f) / 0.6f;
        r[R_ARM].x = arm;
        r[R_FOREARM].x = 0.8f * up;
        r[CHEST].z = 0.4f * up - 0.3f * (1.0f - up);
        r[L_ARM].x = -0.4f * up;
        r[L_THIGH].x = -0.3f;
        r[R_THIGH].x = 0.2f;
        break;
    }
    case Motion::Gesture:
        r[L_ARM].y = 2.4f;
        r[L_FOREARM].y = 0.5f + 0.4f * s;
        r[HEAD].z = 0.2f * s;
        break;
    case Motion::Sit:
        // Kneeling: thighs a little forward, shins folded back along the ground.
        r[L_THIGH].x = r[R_THIGH].x = -0.4f;
        r[L_SHIN].x = r[R_SHIN].x = 1.9f;
        r[CHEST].x = 0.05f * s;
        p.pelvis_height = 52.0f;
        break;
    case Motion::Fall: {
        // Topples backwards and stays down (the last key holds).
        const float d = static_cast<float>(k) / static_cast<float>(n - 1);
        r[PELVIS].x = 1.45f * d;
        r[R_ARM].y = -1.2f * d;
        r[L_ARM].y = 1.2f * d;
        p.pelvis_height = 95.0f - 80.0f * d;
        break;
    }
    }
    return p;
}

void skeleton(ModelBuilder& b) {
    for (const BoneRest& r : rest_pose())
        b.bone(r.parent);
}

// Sets every bone's key to the pose (rest offsets, pose rotations).
void set_pose(ModelBuilder& b, std::size_t action, std::size_t key, const Pose& p) {
    const auto rest = rest_pose();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        vec3 offset = rest[i].offset;
        if (i == PELVIS)
            offset.z = p.pelvis_height;
        b.key(i, action, key, offset, p.rotation[i]);
    }
}

// A model on the skeleton with one action of the rest pose, for parts and items drawn on the
// player's bones.
ModelBuilder on_skeleton(const std::string& name) {
    ModelBuilder b(name);
    skeleton(b);
    b.action(1);
    set_pose(b, 0, 0, pose_of(Motion::Stand, 0, 1));
    return b;
}

// Boxes in bone space: a limb box hangs from its bone along −z.
void limb(ModelBuilder& b, std::size_t mesh, Bone bone, float half, float length, float pad = 0) {
    b.box(mesh, {-half - pad, -half - pad, -length - pad}, {half + pad, half + pad, pad}, bone);
}

enum class PartKind { Helm, Armor, Pant, Glove, Boot };
constexpr std::array<const char*, 5> PART_STEMS{"Helm", "Armor", "Pant", "Glove", "Boot"};

// The boxes of one body part; `pad` widens them for worn armour.
void part_boxes(ModelBuilder& b, std::size_t mesh, PartKind kind, float pad) {
    switch (kind) {
    case PartKind::Helm:
        b.box(mesh, {-9 - pad, -10 - pad, 0 - pad}, {9 + pad, 9 + pad, 22 + pad}, HEAD);
        break;
    case PartKind::Armor:
        b.box(mesh, {-18 - pad, -10 - pad, -5 - pad}, {18 + pad, 10 + pad, 28 + pad}, CHEST);
        b.box(mesh, {-15 - pad, -9 - pad, -2 - pad}, {15 + pad, 9 + pad, 25 + pad}, SPINE);
        limb(b, mesh, R_ARM, 6, 30, pad);
        limb(b, mesh, L_ARM, 6, 30, pad);
        break;
    case PartKind::Pant:
        b.box(mesh, {-16 - pad, -9 - pad, -8 - pad}, {16 + pad, 9 + pad, 15 + pad}, PELVIS);
        limb(b, mesh, L_THIGH, 7, 45, pad);
        limb(b, mesh, R_THIGH, 7, 45, pad);
        limb(b, mesh, L_SHIN, 6, 32, pad);
        limb(b, mesh, R_SHIN, 6, 32, pad);
        break;
    case PartKind::Glove:
        limb(b, mesh, R_FOREARM, 5, 26, pad);
        limb(b, mesh, L_FOREARM, 5, 26, pad);
        limb(b, mesh, R_WRIST, 5, 12, pad);
        limb(b, mesh, L_WRIST, 5, 12, pad);
        break;
    case PartKind::Boot:
        limb(b, mesh, L_SHIN, 6.5f, 10, pad);
        limb(b, mesh, R_SHIN, 6.5f, 10, pad);
        b.box(mesh, {-6 - pad, -16 - pad, -6 - pad}, {6 + pad, 6 + pad, 2 + pad}, L_FOOT);
        b.box(mesh, {-6 - pad, -16 - pad, -6 - pad}, {6 + pad, 6 + pad, 2 + pad}, R_FOOT);
        break;
    }
}

// Class skins (index class × 2 + the second-look bit) and the hair of index 8.
constexpr std::array<const char*, 9> SKINS{
    "skin_barbarian_01.jpg", "level_man022.jpg", "skin_wizard_01.jpg",  "level_man01.jpg",
    "skin_archer_01.jpg",    "level_man033.jpg", "skin_special_01.jpg", "",
    "level_man02.jpg"};
constexpr std::array<std::array<std::uint8_t, 3>, 5> CLASS_CLOTH{
    {{150, 50, 40}, {50, 70, 160}, {60, 130, 60}, {120, 120, 130}, {130, 60, 140}}};

void write_player(const Folder& folder) {
    ModelBuilder b("Player");
    skeleton(b);
    constexpr std::size_t ACTIONS = 212;  // the action speed table's length
    for (std::size_t a = 0; a < ACTIONS; ++a) {
        const Motion m = motion_of(a);
        const std::uint16_t n = keys_of(m);
        b.action(n);
        for (std::size_t k = 0; k < n; ++k)
            set_pose(b, a, k, pose_of(m, k, n));
    }
    folder.put("Player\\Player.bmd", b.file());
}

void write_parts(const Folder& folder) {
    for (std::size_t c = 0; c < 5; ++c) {
        const std::string skin = SKINS[2 * c][0] != '\0' ? SKINS[2 * c] : SKINS[0];
        for (std::size_t k = 0; k < PART_STEMS.size(); ++k) {
            const auto kind = static_cast<PartKind>(k);
            const std::string name = fmt::format("{}Class{:02}", PART_STEMS[k], c + 1);
            ModelBuilder b = on_skeleton(name);
            const bool bare_skin = kind == PartKind::Helm || kind == PartKind::Glove;
            const std::string texture = bare_skin ? skin : name + ".jpg";
            part_boxes(b, b.mesh(texture, 0), kind, 0.0f);
            if (kind == PartKind::Helm && c == 4)
                b.box(b.mesh("hair_r.jpg", 1), {-10, -4, 14}, {10, 11, 24}, HEAD);
            folder.put(fmt::format("Player\\{}.bmd", name), b.file());
            if (!bare_skin) {
                auto cloth = CLASS_CLOTH[c];
                if (kind == PartKind::Boot)
                    cloth = {70, 50, 35};
                folder.picture(fmt::format("Player\\{}.jpg", name), 32, 32,
                               texture_of(cloth, static_cast<std::uint32_t>(c * 10 + k)));
            }
        }
    }
    for (std::size_t i = 0; i < SKINS.size(); ++i)
        if (SKINS[i][0] != '\0')
            folder.picture(fmt::format("Player\\{}", SKINS[i]), 32, 32,
                           texture_of({static_cast<std::uint8_t>(200 - 8 * i), 160, 130},
                                      static_cast<std::uint32_t>(100 + i)));
    folder.picture("Player\\hair_r.jpg", 32, 32, texture_of({90, 60, 30}, 120));
}

void write_shadow_and_angel(const Folder& folder) {
    ModelBuilder shadow = on_skeleton("Shadow01");
    const std::size_t mesh = shadow.mesh("", -1);
    for (std::size_t k = 0; k < PART_STEMS.size(); ++k)
        part_boxes(shadow, mesh, static_cast<PartKind>(k), 0.0f);
    folder.put("Player\\Shadow01.bmd", shadow.file());

    ModelBuilder angel("Angel");
    angel.bone(-1);
    angel.bone(0);
    angel.action(4);
    for (std::size_t k = 0; k < 4; ++k) {
        const float flap = 0.3f * std::sin(static_cast<float>(k) * std::numbers::pi_v<float> / 2.0f);
        angel.key(0, 0, k, {0, 0, 100});
        angel.key(1, 0, k, {0, 8, 20}, {0, 0, flap});
    }
    const std::size_t body = angel.mesh("Angel.jpg", 0);
    angel.box(body, {-12, -8, -40}, {12, 8, 40}, 0);
    angel.box(body, {-8, -8, 40}, {8, 8, 56}, 0);
    angel.box(body, {-50, 0, -10}, {50, 4, 30}, 1);
    folder.put("Player\\Angel.bmd", angel.file());
    folder.picture("Npc\\Angel.jpg", 32, 32, texture_of({235, 230, 210}, 130));
}

// The sheen textures of glow passes and the item maps.
void write_item_maps(const Folder& folder) {
    constexpr std::array<const char*, 8> NAMES{
        "Effect\\Chrome01.jpg", "Effect\\Chrome02.jpg", "Effect\\Chrome06.jpg",
        "Effect\\Shiny01.jpg",  "Effect\\bab2.jpg",     "Item\\msword01_r.jpg",
        "Effect\\Chrome07.jpg", "Effect\\energy01.jpg"};
    for (std::size_t i = 0; i < NAMES.size(); ++i)
        folder.picture(NAMES[i], 32, 32,
                       texture_of({static_cast<std::uint8_t>(150 + 10 * i), 170, 200},
                                  static_cast<std::uint32_t>(200 + i)));
    folder.picture("Effect\\Lava.jpg", 32, 32, texture_of({220, 90, 20}, 210));
}

struct SampleItem {
    std::uint8_t group, index;
    const char* label;
    std::uint8_t width, height;
    bool two_handed;
};

constexpr std::array<SampleItem, 22> ITEMS{{
    {0, 0, "Kris", 1, 2, false},         {0, 1, "Short Sword", 1, 3, false},
    {1, 0, "Small Axe", 1, 3, false},    {2, 0, "Mace", 1, 3, false},
    {3, 0, "Light Spear", 2, 4, true},   {4, 0, "Short Bow", 2, 3, true},
    {5, 0, "Skull Staff", 1, 3, false},  {6, 0, "Small Shield", 2, 2, false},
    {6, 1, "Horn Shield", 2, 2, false},  {7, 0, "Guard Helm", 2, 2, false},
    {8, 0, "Guard Armour", 2, 3, false}, {9, 0, "Guard Pants", 2, 2, false},
    {10, 0, "Guard Gloves", 2, 2, false}, {11, 0, "Guard Boots", 2, 2, false},
    {12, 0, "Wings of Elf", 3, 2, false}, {12, 1, "Wings of Heaven", 5, 3, false},
    {12, 2, "Wings of Satan", 5, 2, false},
    {13, 0, "Guardian Sprite", 1, 1, false}, {13, 2, "Horn of the Dun Horse", 1, 1, false},
    {13, 3, "Horn of the Dark Horse", 1, 1, false}, {13, 4, "Horn of the Ashen Steed", 1, 1, false},
    {13, 5, "Raven", 1, 1, false},
}};

// The model of a held or worn item. Groups 7 to 11 are armour drawn on the player's bones.
ModelBuilder item_model(const SampleItem& item, const std::string& name) {
    if (item.group >= 7 && item.group <= 11) {
        ModelBuilder b = on_skeleton(name);
        part_boxes(b, b.mesh(name + ".jpg", 0), static_cast<PartKind>(item.group - 7), 1.5f);
        return b;
    }
    if (item.group == 13)
        return companion_item(item.index, name);
    ModelBuilder b(name);
    b.bone(-1);
    b.action(1);
    b.key(0, 0, 0, vec3(0.0f));
    const std::size_t mesh = b.mesh(name + ".jpg", 0);
    switch (item.group) {
    case 4:  // a bow: a bent stave of three boxes
        b.box(mesh, {-2, -2, -40}, {2, 2, 40});
        b.box(mesh, {-2, 2, 36}, {2, 10, 44});
        b.box(mesh, {-2, 2, -44}, {2, 10, -36});
        break;
    case 6:  // a shield: a flat board
        b.box(mesh, {-22, -3, -28}, {22, 3, 28});
        break;
    case 12:  // wings: two wide panels
        b.box(mesh, {-90, 0, -20}, {-6, 4, 50});
        b.box(mesh, {6, 0, -20}, {90, 4, 50});
        break;
    default: {  // a hilt and a head: swords, axes, maces, spears and staffs
        const float length = item.group == 3 || item.group == 5 ? 140.0f : 80.0f;
        b.box(mesh, {-2, -2, -18}, {2, 2, 0});
        b.box(mesh, {-8, -2, 0}, {8, 2, 3});
        const float head = item.group == 1 || item.group == 2 ? 9.0f : 3.0f;
        b.box(mesh, {-head, -1.5f, 3}, {head, 1.5f, length});
        break;
    }
    }
    return b;
}

void write_items(const Folder& folder) {
    const auto key = vorn_3d::data::default_table_key();
    std::map<std::size_t, Record> records;
    for (std::size_t i = 0; i < ITEMS.size(); ++i) {
        const SampleItem& item = ITEMS[i];
        Record r(vorn_3d::items::ItemTable::record_length);
        r.text(0, item.label)
            .u8(30, item.two_handed ? 1 : 0)
            .u8(36, item.width)
            .u8(37, item.height)
            .u8(43, 20)
            .i32(64, 100 * static_cast<std::int32_t>(i + 1));
        records.emplace(vorn_3d::items::ItemTable::code_of(item.group, item.index), r);

        const auto name = vorn_3d::character::table::name_of(item.group, item.index);
        if (!name)
            continue;
        // Worn pieces and the first companions live with the player figure; the later
        // companions take their textures from the skills' folder.
        const bool worn = item.group >= 7 && item.group <= 11;
        const bool companion = item.group == 13;
        const std::string model_folder =
            worn || (companion && item.index <= 3) ? "Player\\" : "Item\\";
        const std::string texture_folder = worn ? "Player\\"
                                           : companion && item.index >= 3 && item.index <= 5
                                               ? "Skill\\"
                                               : "Item\\";
        folder.put(fmt::format("{}{}.bmd", model_folder, *name),
                   item_model(item, std::string(*name)).file());
        const std::uint8_t tone = static_cast<std::uint8_t>(110 + 8 * i);
        folder.picture(fmt::format("{}{}.jpg", texture_folder, *name), 32, 32,
                       texture_of({tone, tone, static_cast<std::uint8_t>(tone + 20)},
                                  static_cast<std::uint32_t>(300 + i)));
    }
    folder.put("Local\\item.bmd",
               numbered_file(records, vorn_3d::items::ItemTable::record_length, key));

    // The same items for the library's attribute table: the identity in hexadecimal, the size
    // in cells, twelve columns it does not read and the name, one field (blanks become "_").
    std::string attrs = "// id  w h  twelve unread columns  name\n";
    for (const SampleItem& item : ITEMS) {
        std::string name = item.label;
        std::replace(name.begin(), name.end(), ' ', '_');
        attrs += fmt::format("{:X}-{:02X} {} {} 0 0 0 0 0 0 0 0 0 0 0 0 {}\n", item.group,
                             item.index, item.width, item.height, name);
    }
    folder.put("ItemAttrs.txt", std::span(reinterpret_cast<const std::uint8_t*>(attrs.data()),
                                          attrs.size()));

    // One set: the guard pieces of groups 7 to 11 at set level 1.
    namespace sets = vorn_3d::items::sets;
    std::map<std::size_t, Record> types;
    for (std::uint8_t g = 7; g <= 11; ++g)
        types.emplace(vorn_3d::items::ItemTable::code_of(g, 0),
                      Record(sets::ItemSets::type_record_length).u8(0, 1));
    types.emplace(sets::ItemSets::max_types - 1, Record(sets::ItemSets::type_record_length));
    folder.put("Local\\ItemSetType.bmd",
               numbered_file(types, sets::ItemSets::type_record_length, key));
    std::map<std::size_t, Record> options;
    options.emplace(0, Record(sets::ItemSets::option_record_length));
    options.emplace(1, Record(sets::ItemSets::option_record_length).text(0, "Guard Set").u8(92, 5));
    folder.put("Local\\ItemSetOption.bmd",
               numbered_file(options, sets::ItemSets::option_record_length, key));
}

}  // namespace

void write_figures(const Folder& folder) {
    write_player(folder);
    write_parts(folder);
    write_shadow_and_angel(folder);
    write_item_maps(folder);
    write_items(folder);
}

}  // namespace testkit::sample
