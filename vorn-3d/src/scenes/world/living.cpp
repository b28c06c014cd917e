/*
 * These are stateless rules that turn plain values (class bytes, cells, angles, gear, map numbers)
 * into action numbers, packed words, paths, speeds and clips. Most are single lookups, but a few
 * build on each other: aim_ahead goes through angle_byte and place_aim, camera_return steers
 * toward default_pitch, and start_walk stores what capped returns. Nothing is remembered between
 * calls, so a caller of camera_return feeds the returned yaw and pitch back in on the next tick.
 * Only start_walk and rebuild_walk_grid write to an argument.
 */
#include "scenes/world/living.hpp"

#include <vorn_client/terrain.hpp>

#include <algorithm>
#include <cmath>

namespace vorn_3d::scenes::world::living {

std::optional<std::uint32_t> pose_action(std::uint8_t pose, std::uint8_t class_byte) {
    const bool elf = ((class_byte >> 5) & 7) == 2;
    switch (pose) {
        case 0: return elf ? 201u : 199u;
        case 1: return elf ? 206u : 205u;
        case 2: return elf ? 204u : 203u;
        default: return std::nullopt;
    }
}

std::uint64_t item_word(std::uint8_t group, std::uint8_t index, std::uint8_t option,
                        std::uint8_t excellent, std::uint8_t set) {
    // The mask below keeps 16 bits of this code, so groups up to 127 fit whole. Group 14 with
    // index 15 gives 14·512 + 15 = 7183, the code gold_word uses.
    const std::uint64_t code = static_cast<std::uint64_t>(group) * 512u + index;
    // The excellent option bits go beside the option byte too: the ground drawing takes the
    // look from the low bits, as a slot item's look carries them in bits 8..13.
    const std::uint64_t options = std::uint64_t{excellent & 0x3Fu} << 8;
    return std::uint64_t{option} | options | (code & 0xFFFFu) << 32 |
           std::uint64_t{excellent} << 48 | std::uint64_t{set} << 56;
}

std::uint64_t gold_word(std::uint32_t amount) {
    return std::uint64_t{amount} | std::uint64_t{7183} << 32;
}

std::vector<walk::Cell> stroll_path(std::uint8_t x, std::uint8_t y, int dx, int dy) {
    const int tx = std::clamp(int{x} + dx, 0, 255);
    const int ty = std::clamp(int{y} + dy, 0, 255);
    std::vector<walk::Cell> path{{x, y}};
    int cx = x;
    int cy = y;
    while ((cx != tx || cy != ty) && path.size() < PATH_CAP) {
        // Each comparison pair yields -1, 0 or 1, so both axes move at once and the path runs
        // diagonally until one is level. From (10, 10) by (3, -1) the cells are (10, 10), (11, 9),
        // (12, 9), (13, 9).
        cx += (tx > cx) - (tx < cx);
        cy += (ty > cy) - (ty < cy);
        path.emplace_back(static_cast<std::uint8_t>(cx), static_cast<std::uint8_t>(cy));
    }
    return path;
}

std::uint8_t angle_byte(float facing) {
    float f = std::fmod(facing, 360.0f);
    if (f < 0.0f)
        f += 360.0f;
    // -90 becomes 270 and then 191. Facings just under 360 round to 255, which stands for the same
    // direction as 0.
    return static_cast<std::uint8_t>(std::lround(255.0f * f / 360.0f) & 0xFF);
}

std::uint32_t place_aim(std::uint8_t cell_x, std::uint8_t cell_y, std::uint8_t angle) {
    return std::uint32_t{angle} << 24 | std::uint32_t{cell_y} << 16 | std::uint32_t{cell_x} << 8 |
           1u;
}

std::uint32_t aim_ahead(std::uint8_t x, std::uint8_t y, float facing) {
    const std::uint8_t d = angle_byte(facing);
    // The angle is rebuilt from the rounded byte, not from the facing, so the cell and the angle
    // packed together agree. Facing 90 gives byte 64, about 90.4 degrees, and from (100, 50) the
    // cell (103, 50).
    const double a = static_cast<double>(d) * 360.0 / 255.0 * 3.14159265358979323846 / 180.0;
    const auto held = [](double v) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0l, 255l));
    };
    return place_aim(held(x + 3.0 * std::sin(a)), held(y - 3.0 * std::cos(a)), d);
}

bool aims_at_actor(std::uint8_t s) {
    static constexpr std::uint8_t listed[] = {1,  2,  3,  4,  6,  7,  11, 15, 16, 17, 19, 20, 21,
                                              22, 23, 24, 26, 27, 28, 30, 31, 32, 33, 34, 35, 36,
                                              43, 44, 51, 52, 54, 56, 57, 60, 61, 73, 45, 46, 74};
    return std::find(std::begin(listed), std::end(listed), s) != std::end(listed);
}

std::uint8_t swing_damage_kind(std::size_t n) {
    static constexpr std::uint8_t kinds[] = {0, 0, 1, 2, 3, 4, 5};
    return kinds[n % std::size(kinds)];
}

float default_pitch(std::uint8_t map, float distance) {
    const float d = map == 30 ? 1100.0f : distance;
    // The two equal legs h combine back to d, so the pitch is atan((d - 150) / d): about 40.8
    // degrees for 1100.
    const float h = d * 0.70710677f;
    return std::atan2(d - 150.0f, std::sqrt(h * h + h * h)) * 57.29578f;
}

CameraReturn camera_return(float yaw, std::optional<float> pitch, std::uint8_t map,
                           float distance) {
    // Wrapping to the half turn either side of zero makes the yaw return the short way: 270
    // becomes -90, and this tick leaves -60.
    float a = std::fmod(yaw + 180.0f, 360.0f);
    if (a < 0.0f)
        a += 360.0f;
    a -= 180.0f;
    CameraReturn r;
    r.yaw = a - a / 3.0f;
    const float goal = default_pitch(map, distance);
    // Removing a third per tick never lands exactly on the goal, so within 0.1 degrees the values
    // snap. With a pitch given, both must be that close before the return ends.
    bool done = std::fabs(r.yaw) < 0.1f;
    if (pitch) {
        r.pitch = *pitch + (goal - *pitch) / 3.0f;
        done = done && std::fabs(goal - *r.pitch) < 0.1f;
    }
    if (done) {
        r.yaw = 0.0f;
        r.pitch.reset();
        r.returning = false;
    } else {
        r.returning = true;
    }
    return r;
}

std::optional<std::size_t> focus_cell(const glm::vec3& focus) {
    // The float-to-unsigned conversion of the game saturates: a negative value reads 0.
    const auto column = [](float v) -> std::size_t {
        // Written as a negation so that NaN also reads 0.
        if (!(v > 0.0f))
            return 0;
        const float c = std::floor(v / 100.0f);
        // The cap keeps the conversion to an integer defined for huge values while staying far
        // outside the grid.
        return c >= 1e9f ? std::size_t{1'000'000'000} : static_cast<std::size_t>(c);
    };
    const std::size_t index = column(focus.x) + 256 * column(focus.y);
    if (index >= 256 * 256)
        return std::nullopt;
    return index;
}

std::uint16_t footstep_clip(std::uint8_t map, std::uint8_t tile, std::uint16_t attribute) {
    switch (map) {
        case 0:
        case 3:
        case 71: return tile == 0 ? 9 : 8;
        case 2: return tile < 10 && tile != 3 ? 10 : 8;
        case 7:
        case 36: return (attribute & 0x01) ? 8 : 11;
        case 72: return tile == 5 ? 11 : 8;
        default:
            if (map >= 24 && map <= 29)
                return (attribute & 0x01) ? 8 : 11;
            return 8;
    }
}

float travel_speed(const SpeedFacts& f) {
    using Item = std::pair<std::uint8_t, std::uint8_t>;
    // The order of the tests below is the priority: fortress map, safe place, pet {13, 4}, wings,
    // then the other pets. Pet {13, 2} worn with wings {12, 36} therefore gives 16, not 15.
    const float walk = f.run_up < 40 ? 12.0f : 15.0f;
    if (vorn_client::terrain::fortress_map(f.map))
        return 15.0f;
    if (f.safe)
        return walk;
    if (f.pet == Item{13, 4})
        return 17.0f;
    if (f.wings)
        return *f.wings == Item{12, 36} || *f.wings == Item{12, 5} ? 16.0f : 15.0f;
    if (f.pet == Item{13, 2} || f.pet == Item{13, 3})
        return 15.0f;
    return walk;
}

bool music_due(std::uint8_t map, std::optional<float> mark, float clock) {
    return map == 30 && (!mark || clock - *mark > 1'800'000.0f);
}

void start_walk(walk::Walker& walker, std::span<const walk::Cell> path) {
    // The cells are copied, so the caller's path may go away afterwards. Index and step restart
    // with it, since progress from an earlier walk would point into the wrong path.
    walker.path = capped(path);
    walker.path_index = 0;
    walker.step = 0;
    walker.walking = true;
}

std::vector<walk::Cell> capped(std::span<const walk::Cell> path) {
    return {path.begin(), path.begin() + static_cast<std::ptrdiff_t>(std::min(path.size(), PATH_CAP))};
}

void rebuild_walk_grid(std::vector<std::uint16_t>& grid, std::span<const std::uint16_t> attributes,
                       std::span<const std::size_t> occupied) {
    grid.resize(attributes.size());
    constexpr std::uint16_t TAKEN = 0x0002;
    // Bit 1 is rebuilt from scratch on each call, so a cell somebody has left becomes free again:
    // 7 turns into 5, and back into 7 only if its index is listed. Repeated indices do no harm and
    // those past the end are ignored.
    std::transform(attributes.begin(), attributes.end(), grid.begin(),
                   [](std::uint16_t a) { return static_cast<std::uint16_t>(a & ~TAKEN); });
    for (const std::size_t i : occupied)
        if (i < grid.size())
            grid[i] |= TAKEN;
}

}  // namespace vorn_3d::scenes::world::living
