// The sample player figures: a 48-bone skeleton whose 212 actions are posed by real key frames
// (standing, walking, running, swings, gestures, sitting, falling, riding), the bare body parts
// of the five classes as boxes on those bones, the shadow and angel figures, the class skins and
// hair, the sheen and item-map textures, the item tables of "Local\" and models for a few
// weapons, a shield, armour pieces, wings and a cape.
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

constexpr float PI = std::numbers::pi_v<float>;

// Bone numbers the program relies on: 0 the root, 20 the head (turned by the head angles), 26
// over the head (the guild mark), 27 the breast, 33 the right hand, 34 the left shoulder (where
// a pet hovers), 35 and 36 the left elbow and wrist, 37 and 42 the hand points of held items,
// 47 the back (wings, capes and carried weapons). The figure points of sparkles and set glows
// are bones 33, 27, 26, 42, 36 and 35.
enum Bone : std::int16_t {
    ROOT = 0, PELVIS = 1, SPINE = 2, CHEST = 3, NECK = 4,
    L_THIGH = 5, L_SHIN = 6, L_FOOT = 7, R_THIGH = 8, R_SHIN = 9, R_FOOT = 10,
    HEAD = 20, MARK = 26, BREAST = 27,
    R_ARM = 30, R_FOREARM = 31, R_WRIST = 32, R_HAND = 33,
    L_ARM = 34, L_FOREARM = 35, L_WRIST = 36, L_HAND = 37,
    L_HOLD = 42, R_HOLD = 43,
    BACK = 47,
    BONES = 48,
};

struct BoneRest {
    std::int16_t parent;
    vec3 offset;
    vec3 rotation{0.0f};
};

// Where the mark's quad sits in bone 26's frame; the program draws it there.
constexpr vec3 MARK_QUAD{20.0f, -5.0f, -10.0f};

// The rest offsets; bones without a role stay at their parent (the chest or the left hand).
std::array<BoneRest, BONES> rest_pose() {
    std::array<BoneRest, BONES> b;
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = {static_cast<std::int16_t>(i < 38 || i > 43 ? CHEST : L_HAND), vec3(0.0f)};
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
    // Turned over (z down) so that the mark, which the program turns by the facing once more,
    // lies the same way whichever way the figure faces; the quad's middle comes 40 over the
    // head's base, above any helm.
    const vec3 flipped_quad(MARK_QUAD.x, -MARK_QUAD.y, -MARK_QUAD.z);
    b[MARK] = {HEAD, vec3(0, 0, 40) - flipped_quad, {PI, 0, 0}};
    b[BREAST] = {CHEST, {0, -11, 12}};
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
    // Behind the small of the back, clear of worn armour: wings rise from here over the
    // shoulders and a carried sword lies across the shoulder blades.
    b[BACK] = {CHEST, {0, 16, -28}};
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
    if ((a >= 34 && a <= 63) || (a >= 141 && a <= 170) || a == 80)
        return Motion::Swing;
    return Motion::Gesture;
}

// The actions played in the saddle: standing (11, 12, 74), riding along (32, 33, 75), fighting
// (50 to 55, 80), casting (151) and the steed's own moves and gestures (78 to 85).
bool mounted(std::size_t a) {
    return a == 11 || a == 12 || a == 32 || a == 33 || (a >= 50 && a <= 55) || a == 74 ||
           a == 75 || (a >= 78 && a <= 85) || a == 151;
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

// The sample mounts' backs are 132 over the ground under their rider: seated there, the figure
// straddles the back with its thighs spread and forward and its shins hanging down the flanks.
// Standing and riding along, both hands hold the reins; a swing keeps its right arm, a gesture
// its left. Riding along bobs in the saddle. The world draws a mount at its own size and the
// rider at the class's (about 0.9), the login screen both at 1.6: the saddle's height suits
// both within a few units.
constexpr float SADDLE = 146.0f;

void seat(Pose& p, Motion m, std::size_t k, std::size_t n) {
    auto& r = p.rotation;
    const float t = static_cast<float>(k) / static_cast<float>(n);
    p.pelvis_height = SADDLE;
    if (m == Motion::Walk || m == Motion::Run)
        p.pelvis_height += 3.0f * std::abs(std::cos(2.0f * PI * t));  // as the mounts bob
    r[PELVIS] = vec3(0.0f);
    r[L_THIGH] = {-0.5f, -0.9f, 0.0f};
    r[R_THIGH] = {-0.5f, 0.9f, 0.0f};
    r[L_SHIN] = {0.6f, 0.9f, 0.0f};
    r[R_SHIN] = {0.6f, -0.9f, 0.0f};
    r[CHEST].x = m == Motion::Swing ? r[CHEST].x : -0.05f;
    const auto reins = [&](Bone arm, Bone forearm, float side) {
        r[arm] = {-0.55f, side * 0.1f, 0.0f};
        r[forearm] = {-0.9f, 0.0f, 0.0f};
    };
    if (m != Motion::Swing)
        reins(R_ARM, R_FOREARM, -1.0f);
    if (m != Motion::Gesture)
        reins(L_ARM, L_FOREARM, 1.0f);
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
        b.key(i, action, key, offset, rest[i].rotation + p.rotation[i]);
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
        for (std::size_t k = 0; k < n; ++k) {
            Pose p = pose_of(m, k, n);
            if (mounted(a))
                seat(p, m, k, n);
            set_pose(b, a, k, p);
        }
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

using Rgb = std::array<std::uint8_t, 3>;

struct SampleItem {
    std::uint8_t group, index;
    const char* label;
    std::uint8_t width, height;
    bool two_handed;
    Rgb colour;  // the texture's
};

// Every item the sample world, its offline start, the demo windows and the login figure name:
// the weapons, shields, the guard set and a bronze helm, wings, companions, two jewels and
// gold; then what the login figure wears beyond those: a mace, the warden set and a cape; last
// the blade the castle's carrier bears.
constexpr std::array<SampleItem, 35> ITEMS{{
    {0, 0, "Kris", 1, 2, false, {190, 195, 205}},
    {0, 1, "Short Sword", 1, 3, false, {200, 205, 215}},
    {0, 5, "Rune Blade", 1, 3, false, {150, 190, 230}},
    {1, 0, "Small Axe", 1, 3, false, {170, 150, 120}},
    {2, 0, "Mace", 1, 3, false, {150, 150, 160}},
    {3, 0, "Light Spear", 2, 4, true, {160, 130, 90}},
    {4, 0, "Short Bow", 2, 3, true, {150, 100, 50}},
    {5, 0, "Skull Staff", 1, 3, false, {120, 90, 60}},
    {6, 0, "Small Shield", 2, 2, false, {140, 90, 50}},
    {6, 1, "Horn Shield", 2, 2, false, {120, 120, 135}},
    {7, 0, "Guard Helm", 2, 2, false, {150, 155, 170}},
    {7, 2, "Bronze Helm", 2, 2, false, {190, 140, 70}},
    {8, 0, "Guard Armour", 2, 3, false, {150, 155, 170}},
    {9, 0, "Guard Pants", 2, 2, false, {130, 135, 150}},
    {10, 0, "Guard Gloves", 2, 2, false, {140, 145, 160}},
    {11, 0, "Guard Boots", 2, 2, false, {110, 90, 70}},
    {12, 0, "Wings of Elf", 3, 2, false, {60, 120, 55}},
    {12, 1, "Wings of Heaven", 5, 3, false, {190, 170, 110}},
    {12, 2, "Wings of Satan", 5, 2, false, {150, 40, 40}},
    {13, 0, "Guardian Sprite", 1, 1, false, {230, 200, 120}},
    {13, 2, "Horn of the Dun Horse", 1, 1, false, {190, 150, 90}},
    {13, 3, "Horn of the Dark Horse", 1, 1, false, {90, 70, 60}},
    {13, 4, "Horn of the Ashen Steed", 1, 1, false, {170, 170, 180}},
    {13, 5, "Raven", 1, 1, false, {60, 60, 80}},
    {14, 13, "Jewel of Bless", 1, 1, false, {110, 160, 250}},
    {14, 14, "Jewel of Soul", 1, 1, false, {240, 200, 70}},
    {14, 15, "Gold", 1, 1, false, {235, 190, 50}},
    {2, 14, "Spiked Mace", 1, 3, false, {110, 105, 120}},
    {7, 28, "Warden Helm", 2, 2, false, {60, 80, 125}},
    {8, 28, "Warden Armour", 2, 3, false, {60, 80, 125}},
    {9, 28, "Warden Pants", 2, 2, false, {50, 65, 105}},
    {10, 28, "Warden Gloves", 2, 2, false, {55, 70, 115}},
    {11, 28, "Warden Boots", 2, 2, false, {70, 55, 45}},
    {13, 30, "Warden Cape", 2, 3, false, {120, 30, 40}},
    {0, 19, "Spire Blade", 1, 4, false, {200, 80, 210}},
}};

// The interface draws an item model in its slot at scale 0.0025 through a camera of one degree
// 200 units away, standing it at the slot's middle 0.9 of the way down: a 20-unit cell then
// spans 58 model units. Each model is built to fill about three quarters of the smaller of its
// bag cells and its worn slot, standing up from the origin along +z, its face towards −y.
constexpr float CELL = 58.18f;

struct Fit {
    float half_width;  // x from −half_width to +half_width
    float low, high;   // z from low to high
};

Fit fit_of(const SampleItem& item) {
    // The worn slots in cells: weapons and shields 2 × 3, wings and the cape 3 × 2, companions
    // 2 × 2.
    float w = item.width, h = item.height;
    if (item.group <= 6)
        w = std::min(w, 2.0f), h = std::min(h, 3.0f);
    else if (item.group == 12 || (item.group == 13 && item.index == 30))
        w = std::min(w, 3.0f), h = std::min(h, 2.0f);
    const float width = w * CELL, height = h * CELL;
    return {0.38f * width, -0.06f * height, 0.78f * height};
}

// A blade of `half` width from z0 to z1 with a pointed tip, flat along y.
void blade(ModelBuilder& b, std::size_t mesh, float half, float z0, float z1) {
    const float tip = std::min(3.0f * half, 0.25f * (z1 - z0));
    b.box(mesh, {-half, -1.5f, z0}, {half, 1.5f, z1 - tip});
    cylinder(b, mesh, half * 1.41f, 0.0f, z1 - tip, z1, 4, 0, 0.7853982f);
}

// A coin: a flat ten-sided disc of radius `r` and thickness `t` standing on `at`.
void coin(ModelBuilder& b, std::size_t mesh, vec3 at, float r, float t) {
    constexpr int SIDES = 10;
    const auto corner = [&](int k, float z) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / SIDES;
        return at + vec3(r * std::cos(a), r * std::sin(a), z);
    };
    const std::uint16_t top = b.vertex(mesh, at + vec3(0, 0, t), 0, {0, 0, 1}, {0.5f, 0.5f});
    const std::uint16_t low = b.vertex(mesh, at, 0, {0, 0, -1}, {0.5f, 0.5f});
    for (int k = 0; k < SIDES; ++k) {
        const float mid = 2.0f * std::numbers::pi_v<float> * (static_cast<float>(k) + 0.5f) / SIDES;
        const vec3 n(std::cos(mid), std::sin(mid), 0.0f);
        const std::uint16_t a = b.vertex(mesh, corner(k, 0), 0, n, {0, 1});
        const std::uint16_t c = b.vertex(mesh, corner(k + 1, 0), 0, n, {1, 1});
        const std::uint16_t d = b.vertex(mesh, corner(k + 1, t), 0, n, {1, 0});
        const std::uint16_t e = b.vertex(mesh, corner(k, t), 0, n, {0, 0});
        b.quad(mesh, a, c, d, e);
        const std::uint16_t t0 = b.vertex(mesh, corner(k, t), 0, {0, 0, 1}, {0, 0});
        const std::uint16_t t1 = b.vertex(mesh, corner(k + 1, t), 0, {0, 0, 1}, {1, 0});
        b.triangle(mesh, top, t0, t1);
        const std::uint16_t b0 = b.vertex(mesh, corner(k, 0), 0, {0, 0, -1}, {0, 1});
        const std::uint16_t b1 = b.vertex(mesh, corner(k + 1, 0), 0, {0, 0, -1}, {1, 1});
        b.triangle(mesh, low, b1, b0);
    }
}

// The armour pieces are drawn on the player's bones in the world; in a slot they are posed on
// their own skeleton. The root's key lifts the piece so that its middle stands at the slot's
// middle: `centre` is the height of the piece's middle on the standing figure.
ModelBuilder worn_piece(const SampleItem& item, const std::string& name) {
    ModelBuilder b = on_skeleton(name);
    constexpr std::array<float, 5> CENTRE{177.0f, 135.5f, 61.5f, 104.0f, 21.0f};
    const auto kind = static_cast<PartKind>(item.group - 7);
    const float slot_middle = 0.4f * static_cast<float>(item.height) * CELL;
    b.key(ROOT, 0, 0, {0.0f, 0.0f, slot_middle - CENTRE[item.group - 7]});
    const std::size_t mesh = b.mesh(name + ".jpg", 0);
    part_boxes(b, mesh, kind, 1.5f);
    if (kind == PartKind::Helm && item.index == 2) {  // a crest from brow to nape
        b.box(mesh, {-2.0f, -12.0f, 20.0f}, {2.0f, 11.0f, 29.0f}, HEAD);
    }
    return b;
}

// The model of a held or worn item. Groups 7 to 11 are armour drawn on the player's bones.
ModelBuilder item_model(const SampleItem& item, const std::string& name) {
    if (item.group >= 7 && item.group <= 11)
        return worn_piece(item, name);
    if (item.group == 13 && item.index != 30)
        return companion_item(item.index, name);
    ModelBuilder b(name);
    b.bone(-1);
    b.action(1);
    b.key(0, 0, 0, vec3(0.0f));
    const std::size_t mesh = b.mesh(name + ".jpg", 0);
    const Fit f = fit_of(item);
    const float top = f.high, low = f.low, half = f.half_width;
    if (item.group == 0 && item.index == 0) {
        // The kris's slot turns it on its side (angles 180, 270, 15 about x, y, z) and stands
        // it at 0.8, 0.85 of its cell: its blade lies along −y, the guard across z.
        b.box(mesh, {-1.5f, 0.0f, -2.5f}, {1.5f, 12.0f, 2.5f});    // the grip
        b.box(mesh, {-2.0f, -3.0f, -9.0f}, {2.0f, 0.0f, 9.0f});    // the guard
        b.box(mesh, {-1.0f, -62.0f, -3.5f}, {1.0f, -3.0f, 3.5f});  // the blade
        b.box(mesh, {-1.0f, -72.0f, -1.5f}, {1.0f, -62.0f, 1.5f});  // the point
        return b;
    }
    switch (item.group) {
    case 0:  // swords: grip, guard, blade
        b.box(mesh, {-2.5f, -2.5f, low}, {2.5f, 2.5f, 0.0f});
        b.box(mesh, {-std::min(half, 11.0f), -3.0f, 0.0f}, {std::min(half, 11.0f), 3.0f, 4.0f});
        blade(b, mesh, item.index == 5 ? 5.0f : 4.0f, 4.0f, top);
        break;
    case 1:  // an axe: a haft and a head to one side near its top
        b.box(mesh, {-2.5f, -2.5f, low}, {2.5f, 2.5f, top - 4.0f});
        b.box(mesh, {2.5f, -2.0f, top - 0.28f * (top - low)}, {0.8f * half, 2.0f, top - 8.0f});
        b.box(mesh, {0.8f * half, -1.5f, top - 0.34f * (top - low)}, {half, 1.5f, top});
        break;
    case 2:  // a mace: a haft and a round head with four studs
        b.box(mesh, {-2.5f, -2.5f, low}, {2.5f, 2.5f, top - 20.0f});
        cylinder(b, mesh, 9.0f, 9.0f, top - 24.0f, top - 4.0f, 8);
        b.box(mesh, {-13.0f, -3.0f, top - 17.0f}, {13.0f, 3.0f, top - 11.0f});
        b.box(mesh, {-3.0f, -3.0f, top - 4.0f}, {3.0f, 3.0f, top});
        break;
    case 3:  // a spear: a long shaft and a leaf point
        b.box(mesh, {-2.0f, -2.0f, low}, {2.0f, 2.0f, top - 30.0f});
        cylinder(b, mesh, 7.0f, 0.0f, top - 30.0f, top, 4, 0, 0.7853982f);
        break;
    case 4: {  // a bow: a stave bent towards −x in six pieces and a string along x = 0
        constexpr int PIECES = 6;
        for (int k = 0; k < PIECES; ++k) {
            const float t0 = static_cast<float>(k) / PIECES, t1 = static_cast<float>(k + 1) / PIECES;
            const auto bend = [&](float t) { return -half * 0.8f * (1.0f - 4.0f * (t - 0.5f) * (t - 0.5f)); };
            // Each piece spans both ends' bends, so the pieces meet.
            const float xa = std::min(bend(t0), bend(t1)), xb = std::max(bend(t0), bend(t1));
            b.box(mesh, {xa - 3.0f, -2.5f, low + (top - low) * t0}, {xb + 3.0f, 2.5f, low + (top - low) * t1});
        }
        b.box(mesh, {-0.6f, -0.6f, low + 2.0f}, {0.6f, 0.6f, top - 2.0f});
        break;
    }
    case 5:  // a staff: a shaft and a skull at its top
        b.box(mesh, {-2.5f, -2.5f, low}, {2.5f, 2.5f, top - 22.0f});
        b.box(mesh, {-10.0f, -9.0f, top - 22.0f}, {10.0f, 9.0f, top});
        break;
    case 6:  // a shield: a board with a boss, the horned one with two horns
        b.box(mesh, {-half, -3.0f, 0.0f}, {half, 3.0f, top - (item.index == 1 ? 18.0f : 0.0f)});
        cylinder(b, mesh, 0.3f * half, 0.15f * half, -3.0f, -9.0f, 8);
        if (item.index == 1)
            for (const float side : {-1.0f, 1.0f})
                b.box(mesh, {side > 0 ? half - 10.0f : -half, -2.0f, top - 18.0f},
                      {side > 0 ? half : -half + 10.0f, 2.0f, top});
        break;
    case 12: {  // wings: on each side three feathers, longest at the top, on a bone frame
        // Each side is a bone of its own, turned back from the shoulders so that the wings
        // open in a V and show from the side too. Action 0 holds them still (in a slot);
        // action 1, which the figure plays, beats them back and forth.
        constexpr std::array<std::int16_t, 2> SIDE_BONES{1, 2};
        b.bone(0);
        b.bone(0);
        b.action(8);
        for (std::size_t k = 0; k < 8; ++k) {
            const float beat = 0.25f * std::sin(2.0f * PI * static_cast<float>(k) / 8.0f);
            b.key(0, 1, k, vec3(0.0f));
            b.key(SIDE_BONES[0], 1, k, vec3(0.0f), {0, 0, -0.45f - beat});
            b.key(SIDE_BONES[1], 1, k, vec3(0.0f), {0, 0, 0.45f + beat});
        }
        b.key(SIDE_BONES[0], 0, 0, vec3(0.0f), {0, 0, -0.45f});
        b.key(SIDE_BONES[1], 0, 0, vec3(0.0f), {0, 0, 0.45f});
        // The elf's wings draw their first mesh added to what lies behind: their feathers glow
        // in a dim green over the frame, a mesh of its own.
        const bool glowing = item.index == 0;
        const std::size_t feathers = mesh;
        const std::size_t frame = glowing ? b.mesh(name + "_frame.jpg", 1) : mesh;
        for (const float side : {-1.0f, 1.0f}) {
            const std::int16_t bone = SIDE_BONES[side > 0 ? 1 : 0];
            b.box(frame, {side > 0 ? 2.0f : -half, 0.5f, top - 6.0f},
                  {side > 0 ? half : -2.0f, 3.5f, top}, bone);
            for (int k = 0; k < 3; ++k) {
                const float x0 = 4.0f + static_cast<float>(k) * (half - 4.0f) / 3.0f;
                const float x1 = 4.0f + static_cast<float>(k + 1) * (half - 4.0f) / 3.0f;
                const float z0 = low + static_cast<float>(k) * 0.22f * (top - low);
                b.box(feathers, {side > 0 ? x0 : -x1, 0.0f, z0},
                      {side > 0 ? x1 : -x0, 3.0f, top - 6.0f}, bone);
            }
        }
        break;
    }
    case 13:  // the cape, worn where wings are: a mantle from the shoulders down the back
        b.box(mesh, {-26.0f, -14.0f, 38.0f}, {26.0f, 4.0f, 44.0f});
        b.box(mesh, {-25.0f, 0.0f, 10.0f}, {25.0f, 3.0f, 40.0f});
        b.box(mesh, {-29.0f, 1.0f, low}, {29.0f, 4.0f, 12.0f});
        break;
    case 14:
        if (item.index == 15) {  // gold: three stacks of coins
            const float r = 0.4f * half;
            const std::array<std::pair<float, int>, 3> stacks{
                {{-0.55f * half, 3}, {0.55f * half, 2}, {0.0f, 5}}};
            for (const auto& [x, count] : stacks)
                for (int c = 0; c < count; ++c) {
                    const float z = 4.5f * static_cast<float>(c);
                    coin(b, mesh, {x, 0.0f, z}, r, 4.0f);
                }
            break;
        }
        // a jewel: a cut stone, wide in the middle
        cylinder(b, mesh, 0.35f * half, 0.8f * half, 0.0f, 0.35f * top, 6);
        cylinder(b, mesh, 0.8f * half, 0.0f, 0.35f * top, 0.85f * top, 6);
        break;
    default:
        b.box(mesh, {-half, -half, 0.0f}, {half, half, top});
        break;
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
        folder.picture(fmt::format("{}{}.jpg", texture_folder, *name), 32, 32,
                       texture_of(item.colour, static_cast<std::uint32_t>(300 + i)));
        if (item.group == 12 && item.index == 0)
            folder.picture(fmt::format("{}{}_frame.jpg", texture_folder, *name), 32, 32,
                           texture_of({200, 215, 170}, static_cast<std::uint32_t>(340 + i)));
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
