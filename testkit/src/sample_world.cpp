// The full sample world: the small start-up folder plus terrain, figures, effects, sounds and
// tables, all written through the test kit's file writers with the program's built-in keys.
#include "sample_parts.hpp"

#include "testkit/sample_data.hpp"
#include "testkit/temp_dir.hpp"
#include "testkit/texture_writer.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <random>

namespace testkit {

namespace sample {

namespace {

// Only A to Z change, by adding 0x20 ('A' 0x41 becomes 'a' 0x61), so the result does not depend on
// the locale and other bytes pass through.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 0x20);
    return s;
}

}  // namespace

// Maps the name the game asks for to a relative path on disk. "Data\World1\TileGrass01.jpg"
// becomes "World1/TileGrass01.OZJ"; a name with another extension, or none, keeps its ending.
std::filesystem::path stored_name(std::string_view game_name) {
    std::string name(game_name);
    std::replace(name.begin(), name.end(), '\\', '/');
    // The slashes must be turned first, or "Data\" would not match here. A name shorter than five
    // characters gives a shorter substr and simply fails the test.
    if (lower(name.substr(0, 5)) == "data/")
        name.erase(0, 5);
    // The last dot may sit in a folder name; ext then contains a slash, matches none of the
    // endings and the name is left alone.
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) {
        const std::string ext = lower(name.substr(dot));
        if (ext == ".jpg")
            name.replace(dot, std::string::npos, ".OZJ");
        else if (ext == ".tga")
            name.replace(dot, std::string::npos, ".OZT");
        else if (ext == ".bmp")
            name.replace(dot, std::string::npos, ".OZB");
    }
    return name;
}

// Keeps one spelling for each folder, so names that differ only in case do not make two folders on
// a case-sensitive disk. Names with no folder go straight into the root.
std::filesystem::path Folder::path_of(std::string_view game_name) const {
    const std::filesystem::path name = stored_name(game_name);
    const std::filesystem::path parent = name.parent_path();
    if (parent.empty())
        return root_ / name;
    // emplace leaves an existing entry as it is, so the first spelling wins: after "World1/a", a
    // request for "WORLD1/b" lands in World1. The call adds to folders_ although the method is
    // const.
    const auto [at, added] = folders_.emplace(lower(parent.generic_string()), parent.generic_string());
    return root_ / at->second / name.filename();
}

void Folder::put(std::string_view game_name, std::span<const std::uint8_t> bytes) const {
    write_file(path_of(game_name), bytes);
}

// The file format follows the stored extension, not the one the caller gave: stored_name has
// already turned .tga in any case into .OZT. That branch keeps alpha and exact pixels, the other
// is lossy JPEG.
void Folder::picture(std::string_view game_name, std::uint32_t width, std::uint32_t height,
                     std::span<const std::uint8_t> rgba) const {
    const std::filesystem::path path = path_of(game_name);
    if (path.extension() == ".OZT")
        write_file(path, ozt_file(width, height, rgba));
    else
        write_file(path, ozj_file(width, height, rgba, 90));
}

// Each cell needs a value at all four corners, hence one more lattice point than cells each way.
// Eight cells over a side of 256 give 81 points and a scale of 1/32 cell per unit.
Noise::Noise(std::uint32_t seed, std::size_t cells, float side)
    : cells_(cells), scale_(static_cast<float>(cells) / side), lattice_((cells + 1) * (cells + 1)) {
    std::mt19937 gen(seed);
    // The generator yields 32 bits, so the division puts each value between 0 and 1. The same seed
    // gives the same lattice on every run.
    for (float& v : lattice_)
        v = static_cast<float>(gen()) / 4294967295.0f;
}

// Blends the four lattice values round the point, so the result stays between 0 and 1 like the
// lattice itself.
float Noise::at(float x, float y) const {
    // Held just under the cell count so that ix + 1 is still a lattice column: with 8 cells the
    // far edge becomes 7.999, cell 7, whose right corner is the last point.
    const float fx = std::clamp(x * scale_, 0.0f, static_cast<float>(cells_) - 0.001f);
    const float fy = std::clamp(y * scale_, 0.0f, static_cast<float>(cells_) - 0.001f);
    const auto ix = static_cast<std::size_t>(fx), iy = static_cast<std::size_t>(fy);
    // The curve is level at 0 and 1, so no crease shows where cells meet; 0.25 becomes about
    // 0.156.
    const auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
    const float tx = smooth(fx - static_cast<float>(ix)), ty = smooth(fy - static_cast<float>(iy));
    const std::size_t w = cells_ + 1;
    const float a = lattice_[iy * w + ix], b = lattice_[iy * w + ix + 1];
    const float c = lattice_[(iy + 1) * w + ix], d = lattice_[(iy + 1) * w + ix + 1];
    // Blends along x on the upper and lower pair first, then between the two results along y.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// One offset is added to all three colour channels of a pixel, so the grain changes brightness
// rather than hue. Values are clamped: 250 + 12 gives 255 instead of wrapping to 6.
std::vector<std::uint8_t> grained(std::uint32_t side, std::uint8_t r, std::uint8_t g,
                                  std::uint8_t b, int grain, std::uint32_t seed) {
    std::vector<std::uint8_t> rgba(std::size_t{side} * side * 4);
    std::mt19937 gen(seed);
    const auto channel = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    for (std::size_t i = 0; i < std::size_t{side} * side; ++i) {
        // A grain of 18 draws 0 to 36 and shifts it to -18 to 18. The cast to int comes before the
        // subtraction, which would wrap in unsigned arithmetic.
        const int d = grain == 0 ? 0 : static_cast<int>(gen() % static_cast<unsigned>(2 * grain + 1)) - grain;
        rgba[4 * i] = channel(r + d);
        rgba[4 * i + 1] = channel(g + d);
        rgba[4 * i + 2] = channel(b + d);
        rgba[4 * i + 3] = 255;
    }
    return rgba;
}

// The result is 32 by 32 pixels, 4096 bytes, so a caller storing it must pass 32 for both sides.
std::vector<std::uint8_t> texture_of(std::array<std::uint8_t, 3> rgb, std::uint32_t seed) {
    return grained(32, rgb[0], rgb[1], rgb[2], 12, seed);
}

// Builds a closed tube or cone about the z axis, with radius r0 at z0 and r1 at z1; turn is in
// radians. Sides share no vertices, so each keeps its own flat normal.
void cylinder(ModelBuilder& b, std::size_t mesh, float r0, float r1, float z0, float z1,
              int sides, std::int16_t bone, float turn) {
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(sides);
    // This is the normal's z part: radii 2 and 1 over a height of 2 give 0.5, tilting it upwards.
    // The lower bound avoids dividing by zero when both ends are level.
    const float slope = (r0 - r1) / std::max(z1 - z0, 0.001f);
    const auto at = [&](int k, float r, float z) {
        const float a = turn + step * static_cast<float>(k);
        return glm::vec3(r * std::cos(a), r * std::sin(a), z);
    };
    for (int k = 0; k < sides; ++k) {
        // Corners counter-clockwise seen from outside, as the box's faces are.
        const float mid = turn + step * (static_cast<float>(k) + 0.5f);
        const glm::vec3 n = glm::normalize(glm::vec3(std::cos(mid), std::sin(mid), slope));
        const float u0 = static_cast<float>(k) / static_cast<float>(sides);
        const float u1 = static_cast<float>(k + 1) / static_cast<float>(sides);
        const std::uint16_t a = b.vertex(mesh, at(k, r0, z0), bone, n, {u0, 1.0f});
        const std::uint16_t c = b.vertex(mesh, at(k + 1, r0, z0), bone, n, {u1, 1.0f});
        const std::uint16_t d = b.vertex(mesh, at(k + 1, r1, z1), bone, n, {u1, 0.0f});
        const std::uint16_t e = b.vertex(mesh, at(k, r1, z1), bone, n, {u0, 0.0f});
        b.quad(mesh, a, c, d, e);
        // Each cap is a fan of one triangle per side, with its own vertices because its normal
        // differs from the wall's. A zero radius would give triangles without area, so a cone's
        // point gets no cap.
        if (r1 > 0.0f) {
            const std::uint16_t top = b.vertex(mesh, {0.0f, 0.0f, z1}, bone, {0, 0, 1}, {0.5f, 0.5f});
            const std::uint16_t t0 = b.vertex(mesh, at(k, r1, z1), bone, {0, 0, 1}, {u0, 0.0f});
            const std::uint16_t t1 = b.vertex(mesh, at(k + 1, r1, z1), bone, {0, 0, 1}, {u1, 0.0f});
            b.triangle(mesh, top, t0, t1);
        }
        if (r0 > 0.0f) {
            const std::uint16_t low = b.vertex(mesh, {0.0f, 0.0f, z0}, bone, {0, 0, -1}, {0.5f, 0.5f});
            const std::uint16_t b0 = b.vertex(mesh, at(k, r0, z0), bone, {0, 0, -1}, {u0, 1.0f});
            const std::uint16_t b1 = b.vertex(mesh, at(k + 1, r0, z0), bone, {0, 0, -1}, {u1, 1.0f});
            // b1 comes before b0 because this cap is seen from below, which reverses the turning
            // direction.
            b.triangle(mesh, low, b1, b0);
        }
    }
}

}  // namespace sample

// Errors arrive in two ways: write_sample_data returns its own, passed on unchanged, while
// exceptions from the later writers become a returned error with a prefix. Files written before a
// failure are not removed here.
std::expected<void, std::string> write_sample_world(const std::filesystem::path& root,
                                                    const SampleOptions& options) {
    if (auto small = write_sample_data(root); !small)
        return small;
    try {
        // One Folder serves all the writers, so they share its record of folder spellings.
        const sample::Folder folder(root);
        // Terrain goes first because write_objects needs the grounds it returns.
        const auto grounds = sample::write_terrain(folder);
        sample::write_objects(folder, grounds);
        sample::write_figures(folder);
        sample::write_creatures(folder);
        sample::write_model_effects(folder);
        sample::write_interface(folder);
        sample::write_effects_and_sounds(folder);
        sample::write_tables(folder, options.numbered_texts);
    } catch (const std::exception& e) {
        return std::unexpected(std::string("sample world: ") + e.what());
    }
    return {};
}

}  // namespace testkit
