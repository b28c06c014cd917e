// The sample world's creatures: monsters of a few classes of the built-in table as four-legged
// beasts, two NPCs as robed figures, the mounts and the flying companion, and the raven. Each is
// boxes and cylinders on a small skeleton posed by key frames: a monster stands, idles, walks,
// bites, rears, flinches and dies (action 6, lying on its side at the end); a mount stands,
// walks, runs and rears; birds flap, perch and dive. The monsters' and NPCs' clips are the ones
// their sound rows register.
#include "sample_parts.hpp"

#include "testkit/audio.hpp"
#include "testkit/sample_data.hpp"
#include "monster/table.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace testkit::sample {

namespace {

using glm::vec3;

enum class Motion {
    Stand, Idle, Walk, Run, Bite, Rear, Shock, Death,  // beasts
    Gesture, Bow,                                      // figures (with Stand, Walk, Shock, Death)
    FlapSlow, FlapFast, Perch, Dive,                   // birds
};

std::uint16_t keys_of(Motion m) {
    switch (m) {
    case Motion::Stand:
    case Motion::Walk:
    case Motion::Run:
    case Motion::FlapSlow:
    case Motion::FlapFast: return 8;
    case Motion::Shock:
    case Motion::Perch:
    case Motion::Dive: return 4;
    default: return 6;
    }
}

enum class Build { Beast, Figure, Bird };

struct BoneKey {
    vec3 offset{0.0f};
    vec3 rotation{0.0f};
};

// The bones with a role in a rig; every other bone hangs at the body without moving.
struct Rig {
    Build build = Build::Beast;
    std::size_t bones = 8;
    std::int16_t body = 1, head = 2, tail = -1;
    std::array<std::int16_t, 4> limbs{-1, -1, -1, -1};  // beasts: FL FR BL BR; figures: L R legs, L R arms
    std::int16_t chest = -1;                            // figures
    float hip = 60.0f;                                  // body height above the ground
    vec3 half{20.0f, 40.0f, 18.0f};                     // half sizes of the body box
    float head_size = 14.0f;
};

// A rig whose head is bone `head` (the one the class turns), the limbs and tail on the lowest
// free bones.
Rig beast(std::size_t bones, std::int16_t head, float hip, vec3 half, float head_size) {
    Rig r;
    r.bones = bones;
    r.head = head;
    r.hip = hip;
    r.half = half;
    r.head_size = head_size;
    std::int16_t next = 2;
    const auto take = [&] {
        while (next == r.head || next == r.body)
            ++next;
        return next++;
    };
    for (auto& l : r.limbs)
        l = take();
    r.tail = take();
    return r;
}

Rig figure() {
    Rig r;
    r.build = Build::Figure;
    r.bones = 8;
    r.body = 1;  // the pelvis
    r.chest = 2;
    r.head = 3;
    r.limbs = {4, 5, 6, 7};
    r.hip = 90.0f;
    r.half = {16.0f, 10.0f, 12.0f};
    r.head_size = 10.0f;
    return r;
}

Rig bird(float scale) {
    Rig r;
    r.build = Build::Bird;
    r.bones = 6;
    r.head = 2;
    r.limbs = {3, 4, -1, -1};  // the wings
    r.tail = 5;
    r.hip = 0.0f;
    r.half = vec3(6.0f, 14.0f, 6.0f) * scale;
    r.head_size = 6.0f * scale;
    return r;
}

std::int16_t parent_of(const Rig& r, std::size_t bone) {
    if (bone == 0)
        return -1;
    if (static_cast<std::int16_t>(bone) == r.body)
        return 0;
    if (r.build == Build::Figure) {
        const auto b = static_cast<std::int16_t>(bone);
        if (b == r.head || b == r.limbs[2] || b == r.limbs[3])
            return r.chest;
    }
    return r.body;
}

std::vector<BoneKey> rest(const Rig& r) {
    std::vector<BoneKey> k(r.bones);
    const vec3 h = r.half;
    k[static_cast<std::size_t>(r.body)].offset = {0, 0, r.hip};
    const auto at = [&](std::int16_t bone) -> vec3& { return k[static_cast<std::size_t>(bone)].offset; };
    switch (r.build) {
    case Build::Beast:
        at(r.head) = {0, -h.y, 0.6f * h.z};
        at(r.limbs[0]) = {0.75f * h.x, -0.7f * h.y, -0.5f * h.z};
        at(r.limbs[1]) = {-0.75f * h.x, -0.7f * h.y, -0.5f * h.z};
        at(r.limbs[2]) = {0.75f * h.x, 0.7f * h.y, -0.5f * h.z};
        at(r.limbs[3]) = {-0.75f * h.x, 0.7f * h.y, -0.5f * h.z};
        at(r.tail) = {0, h.y, 0.3f * h.z};
        break;
    case Build::Figure:
        at(r.chest) = {0, 0, h.z};
        at(r.head) = {0, 0, 40};
        at(r.limbs[0]) = {9, 0, -4};
        at(r.limbs[1]) = {-9, 0, -4};
        at(r.limbs[2]) = {22, 0, 36};
        at(r.limbs[3]) = {-22, 0, 36};
        break;
    case Build::Bird:
        at(r.head) = {0, -h.y, 0.5f * h.z};
        at(r.limbs[0]) = {h.x, 0, 0.3f * h.z};
        at(r.limbs[1]) = {-h.x, 0, 0.3f * h.z};
        at(r.tail) = {0, h.y, 0};
        break;
    }
    return k;
}

// Key k of n of a motion: cyclic motions run once round over their keys, one-shots (bites,
// rears, flinches, deaths, dives) go from the first key to the last. Creatures face −y; a positive x turn swings a hanging limb backwards
// and dips the front of a body.
std::vector<BoneKey> pose(const Rig& r, Motion m, std::size_t k, std::size_t n) {
    constexpr float PI = std::numbers::pi_v<float>;
    auto p = rest(r);
    const float t = static_cast<float>(k) / static_cast<float>(n);
    const float u = static_cast<float>(k) / static_cast<float>(std::max<std::size_t>(n - 1, 1));
    const float s = std::sin(2.0f * PI * t), c = std::cos(2.0f * PI * t);
    const float up = u < 0.5f ? u / 0.5f : (1.0f - u) / 0.5f;  // there and back
    const auto rot = [&](std::int16_t bone) -> vec3& { return p[static_cast<std::size_t>(bone)].rotation; };
    const auto off = [&](std::int16_t bone) -> vec3& { return p[static_cast<std::size_t>(bone)].offset; };
    const bool beast_like = r.build == Build::Beast;
    switch (m) {
    case Motion::Stand:
        off(r.body).z += 1.5f * s;
        if (r.tail >= 0)
            rot(r.tail).z = 0.25f * s;
        if (r.build == Build::Figure) {
            rot(r.limbs[2]).y = 0.1f + 0.04f * s;
            rot(r.limbs[3]).y = -0.1f - 0.04f * s;
        }
        break;
    case Motion::Idle:
        rot(r.head).z = 0.5f * s;
        rot(r.head).x = 0.1f * c;
        break;
    case Motion::Walk:
    case Motion::Run: {
        const float a = m == Motion::Run ? 0.75f : 0.4f;
        if (beast_like) {
            rot(r.limbs[0]).x = rot(r.limbs[3]).x = a * s;
            rot(r.limbs[1]).x = rot(r.limbs[2]).x = -a * s;
            rot(r.head).x = 0.08f * s;
            if (r.tail >= 0)
                rot(r.tail).x = -0.3f;
        } else {
            rot(r.limbs[0]).x = rot(r.limbs[3]).x = a * s;
            rot(r.limbs[1]).x = rot(r.limbs[2]).x = -a * s;
        }
        off(r.body).z += (m == Motion::Run ? 6.0f : 3.0f) * std::abs(c);
        break;
    }
    case Motion::Bite:
        rot(r.head).x = 0.7f * up;
        rot(r.body).x = 0.15f * up;
        off(r.body).y -= 12.0f * up;
        break;
    case Motion::Rear:
        rot(r.body).x = -0.6f * up;
        rot(r.limbs[0]).x = rot(r.limbs[1]).x = -0.9f * up;
        rot(r.head).x = -0.3f * up;
        off(r.body).z += 0.3f * r.half.y * up;
        break;
    case Motion::Shock:
        off(r.body).y += 10.0f * up;
        rot(r.head).x = -0.35f * up;
        if (r.build == Build::Figure)
            rot(r.chest).x = 0.3f * up;
        break;
    case Motion::Death:
        if (beast_like) {
            // Rolls onto its side and stays there (the last key holds).
            rot(r.body).y = 1.5f * u;
            off(r.body).z = r.hip + (r.half.x - r.hip) * u;
            rot(r.head).x = 0.4f * u;
        } else {
            rot(r.body).x = 1.45f * u;  // topples backwards
            off(r.body).z = r.hip - (r.hip - 12.0f) * u;
        }
        break;
    case Motion::Gesture:
        rot(r.limbs[3]).x = -1.6f - 0.4f * s;  // the right arm raised and waving
        rot(r.limbs[3]).y = 0.3f * c;
        rot(r.head).z = 0.15f * s;
        break;
    case Motion::Bow:
        rot(r.chest).x = -0.6f * up;
        rot(r.head).x = -0.2f * up;
        break;
    case Motion::FlapSlow:
    case Motion::FlapFast: {
        const float a = m == Motion::FlapFast ? 0.9f : 0.55f;
        rot(r.limbs[0]).y = a * s;
        rot(r.limbs[1]).y = -a * s;
        off(r.body).z += 2.0f * c;
        rot(r.tail).x = 0.1f * s;
        break;
    }
    case Motion::Perch:
        rot(r.limbs[0]).y = 1.2f;
        rot(r.limbs[1]).y = -1.2f;
        rot(r.head).x = 0.3f * std::max(0.0f, s);
        break;
    case Motion::Dive:
        rot(r.body).x = 0.6f;
        rot(r.limbs[0]).z = -0.7f * (0.5f + 0.5f * u);
        rot(r.limbs[1]).z = 0.7f * (0.5f + 0.5f * u);
        break;
    }
    return p;
}

// A bird's beak, wings and tail.
void bird_limbs(ModelBuilder& b, const Rig& r, std::size_t mesh) {
    const vec3 h = r.half;
    const float hs = r.head_size;
    b.box(mesh, {-0.3f * hs, -2.6f * hs, -0.3f * hs}, {0.3f * hs, -1.6f * hs, 0.2f * hs}, r.head);
    b.box(mesh, {0, -0.8f * h.y, -1}, {5.0f * h.x, 0.8f * h.y, 1}, r.limbs[0]);
    b.box(mesh, {-5.0f * h.x, -0.8f * h.y, -1}, {0, 0.8f * h.y, 1}, r.limbs[1]);
    b.box(mesh, {-1.5f * h.x, 0, -1}, {1.5f * h.x, 1.5f * h.y, 1}, r.tail);
}

// The meshes of a rig: `skin` for the body and head, `limbs` for legs, arms, wings and tail.
void body_boxes(ModelBuilder& b, const Rig& r, std::size_t skin, std::size_t limbs) {
    const vec3 h = r.half;
    const float hs = r.head_size;
    switch (r.build) {
    case Build::Beast: {
        b.box(skin, -h, h, r.body);
        b.box(skin, {-hs, -2.0f * hs, -hs}, {hs, 0.2f * hs, hs}, r.head);
        // Ears or horns.
        b.box(limbs, {-0.9f * hs, -0.6f * hs, hs}, {-0.4f * hs, -0.1f * hs, 1.7f * hs}, r.head);
        b.box(limbs, {0.4f * hs, -0.6f * hs, hs}, {0.9f * hs, -0.1f * hs, 1.7f * hs}, r.head);
        const float leg = r.hip - 0.5f * h.z;
        const float w = std::max(4.0f, 0.28f * h.x);
        for (const std::int16_t l : r.limbs)
            b.box(limbs, {-w, -w, -leg}, {w, w, 0}, l);
        b.box(limbs, {-0.2f * h.x, 0, -0.15f * h.z}, {0.2f * h.x, 0.9f * h.y, 0.15f * h.z}, r.tail);
        break;
    }
    case Build::Figure: {
        b.box(skin, {-h.x, -h.y, -8}, {h.x, h.y, h.z + 2}, r.body);
        b.box(skin, {-18, -11, 0}, {18, 11, 40}, r.chest);
        cylinder(b, skin, 26, 16, -r.hip + 8, -6, 8, r.body);  // the robe's skirt
        b.box(limbs, {-9, -10, 0}, {9, 9, 22}, r.head);
        cylinder(b, skin, 12, 0, 20, 44, 6, r.head);  // a hood's point
        for (int leg = 0; leg < 2; ++leg)
            b.box(limbs, {-6, -6, -(r.hip - 8)}, {6, 6, 0}, r.limbs[static_cast<std::size_t>(leg)]);
        for (int arm = 2; arm < 4; ++arm)
            b.box(skin, {-6, -6, -55}, {6, 6, 2}, r.limbs[static_cast<std::size_t>(arm)]);
        break;
    }
    case Build::Bird: {
        b.box(skin, -h, h, r.body);
        b.box(skin, {-hs, -1.6f * hs, -hs}, {hs, 0.2f * hs, hs}, r.head);
        bird_limbs(b, r, limbs);
        break;
    }
    }
}

// The bones of a rig posed by the motions, one action each, with no meshes yet.
ModelBuilder posed_rig(const std::string& name, const Rig& r, std::span<const Motion> motions) {
    ModelBuilder b(name);
    for (std::size_t i = 0; i < r.bones; ++i)
        b.bone(parent_of(r, i));
    for (std::size_t a = 0; a < motions.size(); ++a) {
        const std::uint16_t n = keys_of(motions[a]);
        b.action(n);
        for (std::size_t k = 0; k < n; ++k) {
            const auto keys = pose(r, motions[a], k, n);
            for (std::size_t i = 0; i < keys.size(); ++i)
                b.key(i, a, k, keys[i].offset, keys[i].rotation);
        }
    }
    return b;
}

// A creature model: its rig posed by the motions, one action each.
ModelBuilder creature(const std::string& name, const Rig& r, std::span<const Motion> motions,
                      const std::string& skin_texture, const std::string& limb_texture) {
    ModelBuilder b = posed_rig(name, r, motions);
    body_boxes(b, r, b.mesh(skin_texture, 0), b.mesh(limb_texture, 1));
    return b;
}

constexpr std::array<Motion, 7> BEAST_ACTIONS{Motion::Stand, Motion::Idle,  Motion::Walk,
                                              Motion::Bite,  Motion::Rear,  Motion::Shock,
                                              Motion::Death};
constexpr std::array<Motion, 7> FIGURE_ACTIONS{Motion::Stand, Motion::Gesture, Motion::Walk,
                                               Motion::Bow,   Motion::Gesture, Motion::Shock,
                                               Motion::Death};
// Mount actions as the companions choose them by their rider's action. The dun horse: 0 and 1
// standing, 2 walking, 3 fighting, 6 and 7 the gallop. The dark horse: walking is 3 over some
// maps, fighting 4 and 5 there. The Ashen Steed: 1 walking, 2 fighting, 3 running, 5 and 6 its
// rider's gestures. A fighting mount bites rather than rears, which would lift its back
// through the rider.
constexpr std::array<Motion, 8> DUN_HORSE_ACTIONS{Motion::Stand, Motion::Stand, Motion::Walk,
                                                  Motion::Bite,  Motion::Run,   Motion::Bite,
                                                  Motion::Run,   Motion::Run};
constexpr std::array<Motion, 8> DARK_HORSE_ACTIONS{Motion::Stand, Motion::Stand, Motion::Walk,
                                                   Motion::Walk,  Motion::Bite,  Motion::Bite,
                                                   Motion::Run,   Motion::Run};
constexpr std::array<Motion, 7> STEED_ACTIONS{Motion::Stand, Motion::Walk, Motion::Bite,
                                              Motion::Run,   Motion::Run,  Motion::Idle,
                                              Motion::Idle};
constexpr std::array<Motion, 4> RAVEN_ACTIONS{Motion::FlapSlow, Motion::FlapFast, Motion::Perch,
                                              Motion::Dive};
constexpr std::array<Motion, 1> FLYER_ACTIONS{Motion::FlapSlow};

struct MonsterLook {
    std::uint16_t number;  // the server's monster number
    const char* name;      // one word: the monster book's fields are split at blanks
    std::uint16_t level;
    float hip;
    vec3 half;
    float head;
    std::array<std::uint8_t, 3> skin, limbs;
};

// Numbers 0 to 3, 6 and 7: hounds, a boar, a bull, a giant spider-like crawler and a lizard.
constexpr std::array<MonsterLook, 6> MONSTERS{{
    {0, "Hound", 4, 55, {16, 38, 16}, 13, {170, 140, 100}, {120, 96, 70}},
    {1, "Wolfhound", 8, 50, {18, 34, 18}, 14, {150, 110, 90}, {110, 80, 60}},
    {2, "Bull", 14, 80, {30, 55, 28}, 20, {130, 110, 120}, {230, 220, 200}},
    {3, "Crawler", 18, 30, {24, 30, 14}, 12, {140, 100, 180}, {100, 70, 130}},
    {6, "Lizard", 22, 40, {14, 50, 12}, 12, {90, 180, 100}, {60, 130, 70}},
    {7, "Boar", 26, 65, {22, 44, 22}, 16, {200, 90, 70}, {140, 60, 45}},
}};

// The NPCs: the first merchant and the first wizard.
struct NpcLook {
    std::uint16_t number;
    const char* name;
    std::array<std::uint8_t, 3> cloth;
};
constexpr std::array<NpcLook, 2> NPCS{{
    {226, "Merchant", {150, 110, 60}},
    {229, "Wizard", {70, 60, 150}},
}};

std::array<std::uint8_t, 3> darker(std::array<std::uint8_t, 3> c) {
    return {static_cast<std::uint8_t>(c[0] * 2 / 3), static_cast<std::uint8_t>(c[1] * 2 / 3),
            static_cast<std::uint8_t>(c[2] * 2 / 3)};
}

// The class model of a row, its textures beside it and the clips it registers.
void write_class(const Folder& folder, const vorn_3d::monster::MonsterClass& cls, const Rig& rig,
                 std::span<const Motion> motions, std::array<std::uint8_t, 3> skin,
                 std::array<std::uint8_t, 3> limbs, std::uint32_t seed) {
    namespace table = vorn_3d::monster::table;
    const auto file = table::model_file(cls.model);
    if (!file)
        return;
    const std::string stem = file->second.substr(0, file->second.size() - 4);
    const std::string textures = table::texture_folder(cls.model, file->first, 0);
    folder.put(file->first + file->second,
               creature(stem, rig, motions, stem + ".jpg", stem + "_b.jpg").file());
    folder.picture(textures + stem + ".jpg", 32, 32, texture_of(skin, seed));
    folder.picture(textures + stem + "_b.jpg", 32, 32, texture_of(limbs, seed + 1));
    const auto clip = tone_wav(200);
    table::register_sounds([&](std::uint16_t, std::string_view path) { folder.put(path, clip); },
                           cls.model);
}

void write_monsters(const Folder& folder) {
    namespace table = vorn_3d::monster::table;
    for (std::size_t i = 0; i < MONSTERS.size(); ++i) {
        const MonsterLook& m = MONSTERS[i];
        const auto* cls = table::class_of(m.number);
        if (cls == nullptr)
            continue;
        const auto head = static_cast<std::int16_t>(table::head_bone(cls->model).value_or(20));
        const Rig rig = beast(22, head > 1 ? head : 20, m.hip, m.half, m.head);
        write_class(folder, *cls, rig, BEAST_ACTIONS, m.skin, m.limbs,
                    static_cast<std::uint32_t>(400 + 2 * i));
    }
    for (std::size_t i = 0; i < NPCS.size(); ++i) {
        const auto* cls = table::class_of(NPCS[i].number);
        if (cls == nullptr)
            continue;
        write_class(folder, *cls, figure(), FIGURE_ACTIONS, NPCS[i].cloth,
                    {200, 170, 140}, static_cast<std::uint32_t>(450 + 2 * i));
    }

    // The monster book the library names them by: number, name, level (999 for NPCs) and
    // thirteen columns it does not read.
    std::string book = "// number  name  level  thirteen unread columns\n";
    const auto row = [&](std::uint16_t number, const char* name, std::uint16_t level) {
        book += fmt::format("{} {} {} 0 0 0 0 0 0 0 0 0 0 0 0 0\n", number, name, level);
    };
    for (const MonsterLook& m : MONSTERS)
        row(m.number, m.name, m.level);
    for (const NpcLook& n : NPCS)
        row(n.number, n.name, 999);
    folder.put("Monster.txt",
               std::span(reinterpret_cast<const std::uint8_t*>(book.data()), book.size()));
}

// The wing textures of the raven's grades, highest first.
constexpr std::array<const char*, 3> RAVEN_WINGS{"Raven_d.jpg", "Raven_c.jpg", "Raven_b.jpg"};

// The raven: its drawing takes mesh 3 (the body) always and one of meshes 0 to 2 (the wings)
// by its owner's grade, 2 the lowest; each grade's wings wear their own texture.
ModelBuilder raven() {
    const Rig r = bird(1.0f);
    ModelBuilder b = posed_rig("Raven", r, RAVEN_ACTIONS);
    std::array<std::size_t, 3> wings{};
    for (std::size_t g = 0; g < wings.size(); ++g)
        wings[g] = b.mesh(RAVEN_WINGS[g], static_cast<std::int16_t>(g));
    const std::size_t body = b.mesh("Raven.jpg", 3);
    for (const std::size_t mesh : wings)
        bird_limbs(b, r, mesh);
    b.box(body, -r.half, r.half, r.body);
    b.box(body, {-r.head_size, -1.6f * r.head_size, -r.head_size},
          {r.head_size, 0.2f * r.head_size, r.head_size}, r.head);
    return b;
}

void write_mounts_and_raven(const Folder& folder) {
    struct Mount {
        const char* file;
        const char* texture_folder;
        std::size_t bones;
        std::int16_t head;
        float hip;
        vec3 half;
        std::array<std::uint8_t, 3> colour;
        std::span<const Motion> actions;
    };
    // A dun horse, a dark horse and the Ashen Steed, whose head is bone 7 and whose bone 27
    // trails the dust. Each back stands 132 over the ground under its rider, where the rider's
    // saddle is: the dark horse walks 30 below its rider, who is lifted by as much.
    const std::array<Mount, 3> MOUNTS{{
        {"Rider01", "Item\\", 12, 2, 105, {22, 60, 27}, {170, 130, 80}, DUN_HORSE_ACTIONS},
        {"Rider02", "Skill\\", 12, 2, 124, {24, 64, 38}, {60, 50, 45}, DARK_HORSE_ACTIONS},
        {"AshenSteed", "Skill\\", 28, 7, 105, {25, 66, 27}, {150, 150, 160}, STEED_ACTIONS},
    }};
    for (std::size_t i = 0; i < MOUNTS.size(); ++i) {
        const Mount& m = MOUNTS[i];
        const Rig rig = beast(m.bones, m.head, m.hip, m.half, 18.0f);
        const std::string name = m.file;
        folder.put(fmt::format("Skill\\{}.bmd", name),
                   creature(name, rig, m.actions, name + ".jpg", name + "_b.jpg").file());
        const auto seed = static_cast<std::uint32_t>(500 + 2 * i);
        folder.picture(fmt::format("{}{}.jpg", m.texture_folder, name), 32, 32, texture_of(m.colour, seed));
        folder.picture(fmt::format("{}{}_b.jpg", m.texture_folder, name), 32, 32,
                       texture_of(darker(m.colour), seed + 1));
    }
    folder.put("Skill\\Raven.bmd", raven().file());
    folder.picture("Skill\\Raven.jpg", 32, 32, texture_of({40, 40, 50}, 520));
    constexpr std::array<std::array<std::uint8_t, 3>, 3> wing_colours{
        {{70, 90, 150}, {60, 45, 80}, {25, 25, 35}}};
    for (std::size_t g = 0; g < wing_colours.size(); ++g)
        folder.picture(std::string("Skill\\") + RAVEN_WINGS[g], 32, 32,
                       texture_of(wing_colours[g], static_cast<std::uint32_t>(521 + g)));
    folder.picture("Skill\\dkthreebody_r.jpg", 32, 32, texture_of({120, 60, 200}, 522));
}

}  // namespace

ModelBuilder companion_item(std::uint8_t index, const std::string& name) {
    // The flyer flaps; the other companion items are small figurines at rest. Both fill about
    // three quarters of the one cell they take in a bag: the slot draws 58 model units a cell,
    // standing the model on its origin 0.9 of the way down, so they rise from the origin.
    const std::string texture = name + ".jpg";
    if (index == 0) {
        Rig r = bird(1.1f);
        r.hip = 8.0f;
        return creature(name, r, FLYER_ACTIONS, texture, texture);
    }
    ModelBuilder b(name);
    b.bone(-1);
    b.action(1);
    b.key(0, 0, 0, vec3(0.0f));
    const std::size_t mesh = b.mesh(texture, 0);
    b.box(mesh, {-14, -9, 0}, {14, 9, 22});     // the body
    b.box(mesh, {-8, -16, 16}, {8, -4, 34});    // the head, forward
    b.box(mesh, {-18, -3, 22}, {-10, 3, 40});   // two ears or horns
    b.box(mesh, {10, -3, 22}, {18, 3, 40});
    return b;
}

void write_creatures(const Folder& folder) {
    write_monsters(folder);
    write_mounts_and_raven(folder);
}

}  // namespace testkit::sample

std::vector<std::uint16_t> testkit::sample_monster_numbers() {
    std::vector<std::uint16_t> numbers;
    for (const auto& m : sample::MONSTERS)
        numbers.push_back(m.number);
    for (const auto& npc : sample::NPCS)
        numbers.push_back(npc.number);
    return numbers;
}
