// The sample maps' scenery: models of trees, stones, houses, fences and lights in "Object{f}\",
// the object lists placing them on the ground of maps 0, 11, 34, 54 and 55 (houses, lamps and a
// bonfire in the town, fences along its paths, woods and stones outside, away from water and
// paths), the gate table with one entrance on map 0 leading back into its town, and the smoke
// that drifts over the screen on map 34.
#include "sample_parts.hpp"

#include "data/keys.hpp"
#include "tables/gates.hpp"
#include "terrain/terrain.hpp"
#include "testkit/object_writer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace testkit::sample {

namespace {

using glm::vec3;
using vorn_3d::terrain::SIDE;

enum class Shape { Tree, Pine, Stone, House, Fence, StreetLamp, Torch, Bonfire, Lantern };

// One model file of the scenery and the textures its meshes use.
struct SceneryModel {
    Shape shape;
    float size;  // a size factor: trees and stones come in a few sizes
};

// A model of one bone; lamps and fires sway a little over four keys so their animation runs.
ModelBuilder scenery_model(const std::string& name, const SceneryModel& m) {
    ModelBuilder b(name);
    b.bone(-1);
    const bool moving = m.shape == Shape::StreetLamp || m.shape == Shape::Torch ||
                        m.shape == Shape::Bonfire || m.shape == Shape::Lantern;
    const std::uint16_t keys = moving ? 4 : 1;
    b.action(keys);
    for (std::uint16_t k = 0; k < keys; ++k)
        b.key(0, 0, k, vec3(0.0f),
              vec3(0.0f, 0.0f, moving ? 0.05f * std::sin(1.5707964f * static_cast<float>(k)) : 0.0f));
    const float s = m.size;
    switch (m.shape) {
    case Shape::Tree: {
        cylinder(b, b.mesh("bark.jpg", 0), 14 * s, 10 * s, 0, 170 * s, 7);
        const std::size_t leaves = b.mesh("leaves.jpg", 1);
        cylinder(b, leaves, 95 * s, 40 * s, 140 * s, 300 * s, 8);
        cylinder(b, leaves, 40 * s, 0, 300 * s, 360 * s, 8);
        break;
    }
    case Shape::Pine: {
        cylinder(b, b.mesh("bark.jpg", 0), 12 * s, 8 * s, 0, 120 * s, 6);
        const std::size_t needles = b.mesh("needles.jpg", 1);
        for (int tier = 0; tier < 3; ++tier) {
            const float z = (90.0f + 90.0f * static_cast<float>(tier)) * s;
            cylinder(b, needles, (90.0f - 22.0f * static_cast<float>(tier)) * s, 0, z, z + 160 * s, 8);
        }
        break;
    }
    case Shape::Stone: {
        const std::size_t rock = b.mesh("rock.jpg", 0);
        cylinder(b, rock, 60 * s, 30 * s, -10, 55 * s, 6);
        b.box(rock, {20 * s, -30 * s, -10}, {75 * s, 25 * s, 35 * s});
        break;
    }
    case Shape::House: {
        const std::size_t wall = b.mesh("wall.jpg", 0);
        const std::size_t roof = b.mesh("roof.jpg", 1);
        const float w = 180 * s, d = 140 * s, h = 220 * s;
        b.box(wall, {-w, -d, -10}, {w, d, h});
        // A pyramid roof: four sides turned by 45 degrees to lie along the walls.
        cylinder(b, roof, std::sqrt(2.0f) * (w + 20), 0, h, h + 160 * s, 4, 0, 0.7853982f);
        b.box(b.mesh("door.jpg", 2), {-35 * s, -d - 4, -10}, {35 * s, -d + 2, 130 * s});
        break;
    }
    case Shape::Fence: {
        const std::size_t wood = b.mesh("fence.jpg", 0);
        for (const float x : {-100.0f, 0.0f, 100.0f})
            b.box(wood, {x - 6, -6, 0}, {x + 6, 6, 95});
        b.box(wood, {-105, -3, 35}, {105, 3, 50});
        b.box(wood, {-105, -3, 70}, {105, 3, 85});
        break;
    }
    case Shape::StreetLamp:
        cylinder(b, b.mesh("iron.jpg", 0), 6, 5, 0, 260, 6);
        b.box(b.mesh("lamp.jpg", 1), {-16, -16, 250}, {16, 16, 292});
        break;
    case Shape::Torch:
        cylinder(b, b.mesh("iron.jpg", 0), 5, 7, 0, 170, 6);
        cylinder(b, b.mesh("flame.jpg", 1), 12, 0, 170, 215, 6);
        break;
    case Shape::Bonfire: {
        const std::size_t logs = b.mesh("logs.jpg", 0);
        b.box(logs, {-60, -9, 0}, {60, 9, 18});
        b.box(logs, {-9, -60, 0}, {9, 60, 18});
        cylinder(b, b.mesh("flame.jpg", 1), 40, 0, 10, 110, 7);
        break;
    }
    case Shape::Lantern:
        b.box(b.mesh("lamp.jpg", 0), {-10, -10, 0}, {10, 10, 24});
        break;
    }
    return b;
}

struct Texture {
    const char* name;
    std::array<std::uint8_t, 3> rgb;
};
constexpr std::array<Texture, 12> TEXTURES{{
    {"bark.jpg", {96, 66, 40}},     {"leaves.jpg", {56, 128, 48}}, {"needles.jpg", {34, 92, 52}},
    {"rock.jpg", {128, 124, 118}},  {"wall.jpg", {196, 180, 150}}, {"roof.jpg", {150, 60, 44}},
    {"door.jpg", {92, 60, 34}},     {"fence.jpg", {140, 104, 64}}, {"iron.jpg", {60, 60, 66}},
    {"lamp.jpg", {255, 230, 150}},  {"flame.jpg", {255, 150, 40}}, {"logs.jpg", {110, 74, 40}},
}};

// A model file of a map: its slot (the kind the lists name) and shape.
struct Slot {
    std::uint16_t kind;
    const char* file;
    SceneryModel model;
};

// Map 0 names its files by kind; the other maps number them.
constexpr std::array<Slot, 14> MAP0_SLOTS{{
    {0, "Tree01.bmd", {Shape::Tree, 1.0f}},     {1, "Tree02.bmd", {Shape::Tree, 1.3f}},
    {2, "Tree03.bmd", {Shape::Pine, 1.0f}},     {3, "Tree04.bmd", {Shape::Pine, 1.4f}},
    {30, "Stone01.bmd", {Shape::Stone, 1.0f}},  {31, "Stone02.bmd", {Shape::Stone, 1.6f}},
    {32, "Stone03.bmd", {Shape::Stone, 0.6f}},  {50, "FireLight01.bmd", {Shape::Torch, 1.0f}},
    {52, "Bonfire01.bmd", {Shape::Bonfire, 1.0f}}, {81, "Fence01.bmd", {Shape::Fence, 1.0f}},
    {90, "StreetLight01.bmd", {Shape::StreetLamp, 1.0f}},
    {115, "House01.bmd", {Shape::House, 1.0f}}, {116, "House02.bmd", {Shape::House, 1.3f}},
    {130, "Light01.bmd", {Shape::Lantern, 1.0f}},
}};
constexpr std::array<Slot, 6> OTHER_SLOTS{{
    {0, "Object01.bmd", {Shape::Tree, 1.0f}},  {1, "Object02.bmd", {Shape::Pine, 1.2f}},
    {2, "Object03.bmd", {Shape::Stone, 1.0f}}, {3, "Object04.bmd", {Shape::Stone, 1.5f}},
    {4, "Object05.bmd", {Shape::House, 1.0f}}, {5, "Object06.bmd", {Shape::Fence, 1.0f}},
}};

struct Kinds {
    std::uint16_t trees[2], pines[2], stones[2], house[2], fence, lamp, torch, bonfire, lantern;
};
constexpr Kinds MAP0_KINDS{{0, 1}, {2, 3}, {30, 31}, {115, 116}, 81, 90, 50, 52, 130};
// Maps 54 and 55 have no lights; kind 2 stands in for them so no list names a missing model.
constexpr Kinds OTHER_KINDS{{0, 0}, {1, 1}, {2, 3}, {4, 4}, 5, 65535, 65535, 65535, 65535};

class Placer {
public:
    Placer(const Ground& g, std::uint32_t seed) : g_(g), gen_(seed) {}

    float height(float x, float y) const {
        const auto cx = static_cast<std::size_t>(std::clamp(x / 100.0f, 0.0f, 255.0f));
        const auto cy = static_cast<std::size_t>(std::clamp(y / 100.0f, 0.0f, 255.0f));
        return g_.heights[cy * SIDE + cx];
    }
    void put(std::uint16_t kind, int cx, int cy, float turn, float scale = 1.0f) {
        if (kind == 65535)
            return;
        const float x = 100.0f * static_cast<float>(cx) + 50.0f;
        const float y = 100.0f * static_cast<float>(cy) + 50.0f;
        records.push_back({kind, {x, y, height(x, y)}, {0.0f, 0.0f, turn}, scale});
        taken_.push_back({cx, cy});
    }
    // Cells of plain ground: no water, shore, path, paving or wall, and nothing placed close by.
    bool open(int x, int y, int spacing) const {
        if (x < 2 || y < 2 || x > 253 || y > 253)
            return false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const std::size_t i = static_cast<std::size_t>(y + dy) * SIDE + static_cast<std::size_t>(x + dx);
                const std::uint8_t t = g_.layer1[i];
                if (t == 2 || t == 3 || t == 4 || t == vorn_3d::terrain::WATER_TILE || t == 7 ||
                    g_.attributes[i] != 0)
                    return false;
            }
        return std::none_of(taken_.begin(), taken_.end(), [&](const std::array<int, 2>& c) {
            return std::abs(c[0] - x) < spacing && std::abs(c[1] - y) < spacing;
        });
    }
    // `count` of `kinds` scattered on open ground within `reach` cells of (cx, cy).
    void scatter(const std::uint16_t (&kinds)[2], int count, int cx, int cy, int reach,
                 float min_scale, float scale_span) {
        for (int placed = 0, tries = 0; placed < count && tries < count * 40; ++tries) {
            const int x = cx - reach + static_cast<int>(gen_() % static_cast<unsigned>(2 * reach));
            const int y = cy - reach + static_cast<int>(gen_() % static_cast<unsigned>(2 * reach));
            if (!open(x, y, 3))
                continue;
            const float turn = static_cast<float>(gen_() % 360);
            const float scale = min_scale + scale_span * static_cast<float>(gen_() % 100) / 100.0f;
            put(kinds[gen_() % 2], x, y, turn, scale);
            ++placed;
        }
    }

    std::vector<ObjectRecord> records;

private:
    const Ground& g_;
    std::mt19937 gen_;
    std::vector<std::array<int, 2>> taken_;
};

std::vector<ObjectRecord> layout(const Ground& g, const Kinds& k) {
    Placer p(g, 7000u + g.map);
    const auto [x0, y0, x1, y1] = g.safe;
    const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    // Houses in the four quarters of the town, their doors (−y) facing the cross of paths.
    const int q = (x1 - x0) / 4;
    p.put(k.house[0], mx - q, my - q, 180.0f);
    p.put(k.house[1], mx + q, my - q, 180.0f);
    p.put(k.house[0], mx - q, my + q, 0.0f);
    p.put(k.house[1], mx + q + 1, my + q, 0.0f);
    // Lamps along the paths inside the walls, a bonfire on the square, torches at the gates.
    for (const int d : {-10, -5, 6, 11}) {
        p.put(k.lamp, mx - 3, my + d, 0.0f);
        p.put(k.lamp, mx + d, my + 3, 0.0f);
    }
    p.put(k.bonfire, mx - 6, my - 6, 0.0f);
    p.put(k.lantern, mx - q, my - q + 3, 0.0f);
    for (const auto& [gx, gy] : {std::pair{mx - 3, y0 - 1}, {mx + 4, y0 - 1}, {mx - 3, y1 + 1},
                                 {mx + 4, y1 + 1}, {x0 - 1, my - 3}, {x1 + 1, my + 4}})
        p.put(k.torch, gx, gy, 0.0f);
    // Fences beside the paths leading out of the east and south gates.
    for (int d = 4; d <= 20; d += 2) {
        p.put(k.fence, x1 + d, my - 3, 0.0f);
        p.put(k.fence, x1 + d, my + 4, 0.0f);
        p.put(k.fence, mx - 3, y0 - d, 90.0f);
    }
    // Woods and stones around the town.
    p.scatter(k.trees, 70, mx, my, 60, 0.8f, 0.5f);
    p.scatter(k.pines, 50, mx - 20, my + 30, 50, 0.8f, 0.6f);
    p.scatter(k.stones, 40, mx, my, 55, 0.7f, 0.8f);
    return p.records;
}

void write_models(const Folder& folder, std::span<const Slot> slots, std::uint8_t map) {
    const std::string dir = fmt::format("Object{}\\", vorn_3d::terrain::folder_number(map));
    for (const Slot& s : slots)
        folder.put(dir + s.file, scenery_model(s.file, s.model).file());
    for (std::size_t i = 0; i < TEXTURES.size(); ++i)
        folder.picture(dir + TEXTURES[i].name, 32, 32,
                       texture_of(TEXTURES[i].rgb, static_cast<std::uint32_t>(map * 100 + i)));
}

void write_gates(const Folder& folder, const Ground& map0) {
    std::vector<GateRecord> gates(vorn_3d::gates::GATES);
    const auto [x0, y0, x1, y1] = map0.safe;
    const auto cell = [](int v) { return static_cast<std::uint8_t>(v); };
    // Gate 1: a ring of stones far south-west of the town that takes one to gate 2, the square.
    gates[1] = {1, 0, 40, 40, 42, 42, 2, 0};
    gates[2] = {2, 0, cell(x0 + 3), cell(y0 + 3), cell(x0 + 5), cell(y0 + 5), 0, 0};
    folder.put("Data\\Gate.bmd", gate_file(gates, vorn_3d::data::default_table_key()));
}

// Map 34's smoke drifting over the screen: a veil of wisps whose alpha follows a field of waves
// that repeats across the picture (the overlay tiles it three times across), and a dim glow
// drawn additive over it.
void write_smoke(const Folder& folder) {
    constexpr std::uint32_t SIDE_PX = 64;
    const auto field = [](std::uint32_t x, std::uint32_t y, float k) {
        const float two_pi = 6.2831853f / static_cast<float>(SIDE_PX);
        const float u = two_pi * static_cast<float>(x), v = two_pi * static_cast<float>(y);
        const float w = std::sin(u + 2.0f * std::sin(v)) + std::sin(2.0f * v + k) +
                        0.5f * std::sin(3.0f * u - v + 2.0f * k);
        return std::clamp(0.5f + w / 5.0f, 0.0f, 1.0f);  // 0..1
    };
    std::vector<std::uint8_t> veil(std::size_t{SIDE_PX} * SIDE_PX * 4), glow(veil.size());
    for (std::uint32_t y = 0; y < SIDE_PX; ++y)
        for (std::uint32_t x = 0; x < SIDE_PX; ++x) {
            std::uint8_t* v = &veil[(std::size_t{y} * SIDE_PX + x) * 4];
            std::uint8_t* g = &glow[(std::size_t{y} * SIDE_PX + x) * 4];
            const float a = std::clamp((field(x, y, 0.0f) - 0.45f) * 2.0f, 0.0f, 1.0f);
            v[0] = v[1] = v[2] = 230;
            v[3] = static_cast<std::uint8_t>(200.0f * a);
            const float b = field(x, y, 1.7f);
            g[0] = static_cast<std::uint8_t>(36.0f * b);
            g[1] = static_cast<std::uint8_t>(40.0f * b);
            g[2] = static_cast<std::uint8_t>(34.0f * b);
            g[3] = 255;
        }
    folder.picture("Effect\\Map_Smoke1.jpg", SIDE_PX, SIDE_PX, glow);
    folder.picture("Effect\\Map_Smoke2.tga", SIDE_PX, SIDE_PX, veil);
}

}  // namespace

void write_objects(const Folder& folder, const std::vector<Ground>& grounds) {
    for (const Ground& g : grounds) {
        const bool map0 = g.map == 0;
        if (map0)
            write_models(folder, MAP0_SLOTS, g.map);
        else
            write_models(folder, OTHER_SLOTS, g.map);
        auto records = layout(g, map0 ? MAP0_KINDS : OTHER_KINDS);
        if (map0) {
            Placer ring(g, 1);
            for (const auto& [x, y] : {std::pair{39, 39}, {43, 39}, {39, 43}, {43, 43}})
                records.push_back({MAP0_KINDS.stones[1], {100.0f * x + 50, 100.0f * y + 50,
                                                          ring.height(100.0f * x + 50, 100.0f * y + 50)},
                                   {0, 0, 45.0f}, 0.8f});
            write_gates(folder, g);
        }
        if (g.map == 34)
            write_smoke(folder);
        const int f = vorn_3d::terrain::folder_number(g.map);
        folder.put(fmt::format("World{}\\EncTerrain{}.obj", f, f),
                   object_list_file(records, vorn_3d::terrain::default_scramble()));
    }
}

}  // namespace testkit::sample
