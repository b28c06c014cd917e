// Drawing the ground: one vertex list per tile texture and pass (base tiles, overlay tiles,
// map 7's animated water, grass), the visible cell lists and textures lying on the ground.
#include "terrain/terrain.hpp"

#include <vorn_client/terrain.hpp>

#include <cmath>

namespace vorn_3d::terrain {

namespace {

using gfx::Vertex;
using gfx::state::State;

constexpr State GROUND{false, true, true, true, gfx::state::BLEND_NONE};
constexpr State OVERLAY{true, true, true, false, gfx::state::BLEND_ALPHA};
constexpr State GLOW{false, true, false, false, gfx::state::BLEND_ADD};

// Whole milliseconds of a frame's time; a time with no integer value counts as 0.
std::int64_t whole_ms(float time) {
    // Infinities and NaN have no integer value, and converting a float beyond the integer's range
    // is undefined, hence this test and the clamp below.
    if (!std::isfinite(time))
        return 0;
    return static_cast<std::int64_t>(std::trunc(std::clamp(time, -1e15f, 1e15f)));
}

// The four corners of a cell, in the order P00, P10, P11, P01.
struct Corners {
    std::array<glm::vec3, 4> pos;
    std::array<glm::vec3, 4> light;
    std::array<float, 4> weight;
};

void quad(std::vector<Vertex>& out, const Corners& c, const std::array<glm::vec2, 4>& uv,
          const std::array<glm::vec4, 4>& colour) {
    // Two triangles that share the diagonal from P00 to P11.
    constexpr std::array<int, 6> ORDER{0, 1, 2, 0, 2, 3};
    for (int k : ORDER)
        out.push_back(Vertex{c.pos[k], uv[k], colour[k]});
}

}  // namespace

// Works in two phases: the cell walk sorts the visible cells' triangles into lists by texture and
// pass, then the lists are drawn in a fixed order, base tiles before the blended layers that lie
// on them.
void Terrain::render(gfx::Frame& frame, const Frustum2D& frustum, float time) {
    const std::int64_t t = whole_ms(time);
    std::array<float, 256> wave{};
    const float step = map == 8 ? 50.0f : 5.0f;
    // The remainder is taken in whole milliseconds, so the phase stays below 1440 and a long
    // running time does not cost the float its precision.
    const float phase = static_cast<float>(t % 720000) * 0.002f;
    for (int k = 0; k < 256; ++k)
        wave[k] = 10.0f * std::sin(phase + static_cast<float>(k) * step);
    // In each case the period times the factor is 1, so the shift runs over one whole texture
    // width and starts again: every 40 s on map 8, 50 s on map 42 and 20 s elsewhere. On the last,
    // 5000 ms gives 0.25.
    float scroll = map == 8    ? static_cast<float>(t % 40000) * 0.000025f
                   : map == 42 ? static_cast<float>(t % 50000) * 0.00002f
                               : static_cast<float>(t % 20000) * 0.00005f;
    if (map == 30)
        scroll = -scroll;
    const bool grass_off = map == 7 || vorn_client::terrain::castle_map(map) || !grass_allowed;

    // Lists 0..255 base, 256..511 overlay, 512..514 grass, 515 the water frames.
    constexpr std::size_t OVERLAYS = 256, GRASS = 512, FRAMES = 515;
    lists_.resize(516);
    // Clearing keeps each list's memory for the next frame.
    for (auto& list : lists_)
        list.clear();

    const bool frame_ok = water_frame < water_frames.size();
    visit_cells(frustum, [&](int x, int y) {
        const std::size_t i = static_cast<std::size_t>(y) * SIDE + static_cast<std::size_t>(x);
        // The corners in the order of `Corners`: the cell's own point, then east, north-east and
        // north. The remainder wraps indices past the last point back to the start, so the edge
        // cells read inside the arrays.
        const std::array<std::size_t, 4> idx{i, (i + 1) % POINTS, (i + 257) % POINTS,
                                             (i + 256) % POINTS};
        const float wx = 100.0f * static_cast<float>(x), wy = 100.0f * static_cast<float>(y);
        Corners c;
        const std::array<glm::vec2, 4> at{{{wx, wy}, {wx + 100, wy}, {wx + 100, wy + 100}, {wx, wy + 100}}};
        bool all_full = true, any_some = false, all_none = true;
        for (int k = 0; k < 4; ++k) {
            c.pos[k] = glm::vec3(at[k], corner_height(idx[k]));
            c.light[k] = light[idx[k]];
            c.weight[k] = alpha[idx[k]];
            // These three flags choose the layers: full weight at all corners hides the base, some
            // weight calls for an overlay, and none leaves room for grass.
            all_full &= c.weight[k] >= 1.0f;
            any_some |= c.weight[k] > 0.0f;
            all_none &= c.weight[k] <= 0.0f;
        }
        const auto tile_uv = [&](std::size_t n, bool water) {
            const auto [w, h] = n <= 29 ? tile_sizes[n] : std::pair{1.0f, 1.0f};
            // A cell covers 64 texels: with a 256-texel-wide tile, x = 5 runs from 1.25 to 1.5.
            // Tiles above 29 have no size entry and count as 1 x 1.
            float west = 64.0f * static_cast<float>(x) / w, east = west + 64.0f / w;
            const float south = 64.0f * static_cast<float>(y) / h, north = south + 64.0f / h;
            float vw = 0.0f, ve = 0.0f;
            if (water) {
                west += scroll;
                east += scroll;
                vw = wave[static_cast<std::size_t>(x)] * 0.002f;
                // The east edge takes the wave of the next column, the same value that cell uses
                // for its west edge, so the water shows no seam between them.
                ve = wave[static_cast<std::size_t>((x + 1) % 256)] * 0.002f;
            }
            return std::array<glm::vec2, 4>{{{west, south + vw}, {east, south + ve},
                                             {east, north + ve}, {west, north + vw}}};
        };
        const auto lit = [&](bool weighted) {
            std::array<glm::vec4, 4> out;
            for (int k = 0; k < 4; ++k)
                out[k] = glm::vec4(c.light[k], weighted ? c.weight[k] : 1.0f);
            return out;
        };

        std::size_t n;
        bool water;
        if (all_full) {
            // The second layer covers the cell completely, so it is drawn opaque as the base and
            // the blended overlay below is left out. Its texture stays still even when it is the
            // water tile.
            n = layer2[i];
            water = false;
        } else {
            n = layer1[i];
            water = n == WATER_TILE;
        }
        quad(lists_[n], c, tile_uv(n, water), lit(false));

        const std::size_t m = layer2[i];
        if (map == 7 && any_some && m == WATER_TILE) {
            if (frame_ok) {
                const WaterFrame& f = water_frames[water_frame];
                const float u0 = 16.0f * static_cast<float>(x) / f.width;
                const float u1 = 16.0f * static_cast<float>(x + 1) / f.width;
                const float v0 = 16.0f * static_cast<float>(y) / f.height;
                const float v1 = 16.0f * static_cast<float>(y + 1) / f.height;
                std::array<glm::vec4, 4> grey;
                // The water frames are drawn with additive blending, so the weight goes into the
                // colour: a corner of weight 0 adds nothing, and the water fades out at its edge.
                for (int k = 0; k < 4; ++k)
                    grey[k] = glm::vec4(glm::vec3(c.weight[k]), 1.0f);
                quad(lists_[FRAMES], c, {{{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}}, grey);
            }
        } else if (!all_full && any_some && m != 255) {
            // 255 means no second layer. An overlay of water moves only when the base tile is
            // water as well.
            quad(lists_[OVERLAYS + m], c, tile_uv(m, water && m == WATER_TILE), lit(true));
        }

        const std::size_t g = layer1[i];
        // The test g <= 2 must come before `grass[g]`, because tile numbers go up to 255 and there
        // is grass for the first three.
        if (!grass_off && all_none && g <= 2 && grass[g]) {
            const float gh = grass_heights[g];
            const float s = 0.25f * static_cast<float>(x) + jitter[static_cast<std::size_t>(y)];
            // The blades stand on the diagonal from P00 to P11, with their top edge 50 units to
            // the west and swaying along y with the wave. The far top uses column x + 1, so it
            // meets the near top of the next cell on the diagonal.
            const Vertex top_near{{wx - 50.0f, wy + wave[static_cast<std::size_t>(x)], c.pos[0].z + gh},
                                  {s, 0.0f}, glm::vec4(c.light[0], 1.0f)};
            const Vertex top_far{{wx + 50.0f, wy + 100.0f + wave[static_cast<std::size_t>((x + 1) % 256)],
                                  c.pos[2].z + gh},
                                 {s + 0.25f, 0.0f}, glm::vec4(c.light[1], 1.0f)};
            const Vertex bottom_far{c.pos[2], {s + 0.25f, 1.0f}, glm::vec4(c.light[2], 1.0f)};
            const Vertex bottom_near{c.pos[0], {s, 1.0f}, glm::vec4(c.light[3], 1.0f)};
            auto& list = lists_[GRASS + g];
            for (const Vertex& v : {top_near, top_far, bottom_far, top_near, bottom_far, bottom_near})
                list.push_back(v);
        }
    });

    const auto texture_of = [&](std::size_t n) -> gfx::TexId {
        if (n <= 29)
            return tiles[n].value_or(gfx::WHITE);
        // Base and overlay tiles 30 to 32 borrow the three grass textures; a missing texture or a
        // higher number is drawn white.
        if (n <= 32)
            return grass[n - 30].value_or(gfx::WHITE);
        return gfx::WHITE;
    };
    for (std::size_t n = 0; n < 256; ++n) {
        // Map 39 leaves base tile 100 undrawn and blends base tile 3 instead of drawing it opaque.
        if (map == 39 && n == 100)
            continue;
        frame.draw(texture_of(n), map == 39 && n == 3 ? OVERLAY : GROUND, lists_[n]);
    }
    for (std::size_t n = 0; n < 256; ++n)
        frame.draw(texture_of(n), OVERLAY, lists_[OVERLAYS + n]);
    if (frame_ok)
        frame.draw(water_frames[water_frame].tex, GLOW, lists_[FRAMES]);
    for (std::size_t g = 0; g < 3; ++g)
        if (grass[g])
            frame.draw(*grass[g], OVERLAY, lists_[GRASS + g]);
}

// Repeats the layer choice of `render` and must change together with it: a cell is listed once for
// each moving water quad drawn from the ordinary tile texture.
std::vector<std::pair<std::int32_t, std::int32_t>> Terrain::water_faces(const Frustum2D& frustum) const {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    visit_cells(frustum, [&](int x, int y) {
        const std::size_t i = static_cast<std::size_t>(y) * SIDE + static_cast<std::size_t>(x);
        bool all_full = true, any_some = false;
        for (std::size_t k : {i, (i + 1) % POINTS, (i + 257) % POINTS, (i + 256) % POINTS}) {
            all_full &= alpha[k] >= 1.0f;
            any_some |= alpha[k] > 0.0f;
        }
        if (all_full)
            return;
        // Only cells whose base is water are listed; a water overlay lists them again.
        if (layer1[i] != WATER_TILE)
            return;
        out.emplace_back(x, y);
        // On map 7 a water overlay is drawn from the animated frames instead, so it adds no second
        // entry.
        if (map != 7 && any_some && layer2[i] == WATER_TILE)
            out.emplace_back(x, y);
    });
    return out;
}

std::vector<std::pair<std::int32_t, std::int32_t>> Terrain::ground_faces(const Frustum2D& frustum) const {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    visit_cells(frustum, [&](int x, int y) { out.emplace_back(x, y); });
    return out;
}

// Lays a rotated texture on the ground by redrawing the cells around (x, y) with texture
// coordinates measured from that centre. The position is in world units, 100 to a cell, while
// width and height are in cells.
void Terrain::render_bitmap(gfx::Frame& frame, gfx::TexId texture, gfx::state::State state,
                            glm::vec3 colour, float x, float y, float width, float height,
                            float angle, float alpha_value, float lift) const {
    const float s = std::sin(angle * 0.0174533f), c = std::cos(angle * 0.0174533f);
    const float size = std::max(width, height);
    if (!std::isfinite(size) || !std::isfinite(x) || !std::isfinite(y))
        return;
    // Reach in cells on either side of the centre: a size of 2.5 gives 3, enough for the texture's
    // corners at any angle.
    const std::int64_t k = static_cast<std::int64_t>(std::trunc(std::clamp(size, -1e9f, 1e9f))) + 1;
    if (k < 0)
        return;
    const std::int64_t cx = static_cast<std::int64_t>(std::trunc(std::clamp(x / 100.0f, -1e9f, 1e9f)));
    const std::int64_t cy = static_cast<std::int64_t>(std::trunc(std::clamp(y / 100.0f, -1e9f, 1e9f)));
    // Only cells 0..254 are drawn, so the square is cut to them before it is walked.
    const std::int64_t r_lo = std::max(-k, -cy), r_hi = std::min(k, 254 - cy);
    // With cx = 253 and k = 3, q ends at 1, which is cell 254. Its far corner is 255, the last
    // point of a row, so the height lookup stays inside the grid. A centre far off the map leaves
    // an empty range.
    const std::int64_t q_lo = std::max(-k, -cx), q_hi = std::min(k, 254 - cx);
    const float aspect = width / height;
    const glm::vec4 tint(colour, alpha_value);
    std::array<Vertex, 6> cell{};
    for (std::int64_t r = r_lo; r <= r_hi; ++r) {
        for (std::int64_t q = q_lo; q <= q_hi; ++q) {
            const std::int64_t cell_x = cx + q, cell_y = cy + r;
            const auto corner = [&](std::int64_t px, std::int64_t py) {
                // Distance from the centre as a share of the size, then rotated and moved so that
                // the centre falls on 0.5. At angle 0, with equal sides of 4, a point two cells
                // east gets 2 / 4 + 0.5 = 1, the texture's edge.
                const float nx = (static_cast<float>(px) - x / 100.0f) / size;
                const float ny = (static_cast<float>(py) - y / 100.0f) / size;
                const float u = aspect * (nx * c - ny * s) + 0.5f;
                const float v = nx * s + ny * c + 0.5f;
                const float z = heights[static_cast<std::size_t>(py * 256 + px)] + lift;
                return Vertex{{100.0f * static_cast<float>(px), 100.0f * static_cast<float>(py), z},
                              {u, v}, tint};
            };
            const Vertex p00 = corner(cell_x, cell_y), p10 = corner(cell_x + 1, cell_y);
            const Vertex p11 = corner(cell_x + 1, cell_y + 1), p01 = corner(cell_x, cell_y + 1);
            // Split along the same diagonal as the ground's own quads, so the two surfaces bend
            // alike on uneven cells.
            cell = {p00, p10, p11, p00, p11, p01};
            frame.draw(texture, state, cell);
        }
    }
}

}  // namespace vorn_3d::terrain
