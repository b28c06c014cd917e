// How items rest on the ground, by model kind. Weapons lie tilted on their side, shields and
// body pieces flat on their backs, small things flat; a few kinds are drawn smaller while they
// lie.
#include "ground/ground.hpp"

#include <algorithm>
#include <vector>

namespace vorn_3d::ground {

namespace {

struct Run {
    std::uint32_t group;
    std::uint32_t first, last;  // item indexes
    glm::vec3 angles;
    float scale;  // 0: none
};

constexpr Run RUNS[] = {
    {0, 0, 33, {60, 0, -45}, 0},                                     // swords
    {1, 0, 8, {60, 0, -45}, 0},                                      // axes
    {2, 0, 14, {60, 0, -45}, 0},                                     // maces
    {3, 0, 10, {60, 0, -45}, 0},                                     // spears
    {4, 0, 24, {60, 0, -45}, 0},                                     // bows and crossbows
    {4, 7, 7, {0, 0, -45}, 0.5f},                                    // bolts
    {4, 15, 15, {0, 0, -45}, 0.5f},                                  // arrows
    {5, 0, 20, {60, 0, -45}, 0},                                     // staffs
    {6, 0, 20, {270, 0, -45}, 0},                                    // shields
    {7, 0, 29, {0, 270, -45}, 0},                                    // helms
    {8, 0, 29, {270, 0, -45}, 0},                                    // armour
    {9, 0, 29, {270, 0, -45}, 0},                                    // trousers
    {10, 0, 29, {0, 270, -45}, 0},                                   // gloves
    {11, 0, 29, {0, 270, -45}, 0},                                   // boots
    {12, 0, 6, {270, 0, -45}, 0.5f},                                 // wings
    {12, 7, 14, {0, 0, -45}, 0.7f},                                  // orbs
    {13, 0, 5, {0, 0, -45}, 0.5f},                                   // companions' items
    {13, 8, 13, {0, 0, -45}, 0.3f},                                  // rings
    {13, 19, 28, {0, 0, -45}, 0.5f},                                 // pendants
    {14, 0, 8, {0, 0, -45}, 0.7f},                                   // potions
    {14, 13, 14, {0, 0, -45}, 0.5f},                                 // jewels
    {14, 16, 17, {0, 0, -45}, 0.5f}, {15, 0, 29, {270, 0, -45}, 0},  // scrolls
};

std::vector<Rest> build() {
    std::vector<Rest> rows;
    for (const Run& run : RUNS)
        for (std::uint32_t i = run.first; i <= run.last; ++i) {
            const auto kind = static_cast<std::int32_t>(FIRST_ITEM_KIND + run.group * 512 + i);
            // A later run replaces a row of an earlier one.
            std::erase_if(rows, [&](const Rest& r) { return r.kind == kind; });
            rows.push_back({run.scale > 0.0f ? 1u : 0u, run.scale, kind, run.angles});
        }
    std::sort(rows.begin(), rows.end(),
              [](const Rest& a, const Rest& b) { return a.kind < b.kind; });
    return rows;
}

}  // namespace

Rest rest(std::uint32_t kind) {
    static const std::vector<Rest> rows = build();
    const auto at = std::lower_bound(
        rows.begin(), rows.end(), kind,
        [](const Rest& r, std::uint32_t k) { return static_cast<std::uint32_t>(r.kind) < k; });
    if (at != rows.end() && static_cast<std::uint32_t>(at->kind) == kind)
        return *at;
    Rest none;
    none.kind = static_cast<std::int32_t>(kind);
    return none;
}

}  // namespace vorn_3d::ground
