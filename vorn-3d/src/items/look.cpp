/*
 * Draws an item model in the passes that its level and option bits call for. `render_by_level`
 * turns the stored level into the shown one, adds the item's effects, and lets `special` adjust or
 * replace the look for certain ids. Unless that ends the call, the base passes follow, then the
 * glow passes of the level, and last a set or excellent glow. All passes share one `LookCtx`,
 * whose light and draw copy are changed between passes, so their order matters. The level, colour
 * and record tables are built and checked at compile time, sorted by model id for binary search.
 */
#include "items/look.hpp"

#include "effects/random.hpp"
#include "items/time.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace vorn_3d::items::look {

namespace {

using namespace model::DrawFlags;

// Each group spans 512 ids after an offset of 634: group 12, index 15 gives 6144 + 15 + 634 =
// 6793.
constexpr std::uint32_t item_id(std::uint32_t group, std::uint32_t index) {
    return group * 512 + index + 634;
}

// ---- The level map: the level shown for each stored level, by model id. ----

struct LevelRow {
    // `shown` is indexed by the stored level, 0 to 15.
    std::uint32_t id = 0;
    std::array<std::int8_t, 16> shown{};
};

enum class Rule { Odd, Double, TwiceLessFifteen, LessOne, PlusSeven, Steps, NineOr13, Constant };

// Covers the items `first` to `last` of one group, both included; `constant` is read for
// `Rule::Constant` alone.
struct LevelRule {
    std::uint32_t group, first, last;
    Rule rule;
    std::int8_t constant = 0;
};

// Results can leave the range 0 to 15: `TwiceLessFifteen` turns 0 into -15 and `Odd` turns 15 into
// 31. Callers must therefore not use a shown level as an index without a check.
constexpr std::int8_t apply(Rule rule, std::int8_t constant, int n) {
    switch (rule) {
        case Rule::Odd:
            // Level 0 stays 0 rather than becoming 1; from there 1 gives 3, 2 gives 5 and 7 gives
            // 15.
            return static_cast<std::int8_t>(n == 0 ? 0 : 2 * n + 1);
        case Rule::Double:
            return static_cast<std::int8_t>(2 * n);
        case Rule::TwiceLessFifteen:
            return static_cast<std::int8_t>(2 * n - 15);
        case Rule::LessOne:
            return static_cast<std::int8_t>(n - 1);
        case Rule::PlusSeven:
            return static_cast<std::int8_t>(n + 7);
        case Rule::Steps:
            // Level 0 falls outside the range and so shows as 9, like the levels from 6 up.
            return static_cast<std::int8_t>(n >= 1 && n <= 5 ? 7 : 9);
        case Rule::NineOr13:
            return static_cast<std::int8_t>(n == 13 ? 13 : 9);
        case Rule::Constant:
            return constant;
    }
    return 0;
}

// Ranges must not overlap, since the lookup returns a single row for an id. A rule that adds or
// drops items also changes the row count that `LEVEL_MAP` expects.
constexpr LevelRule LEVEL_RULES[] = {
    {4, 7, 7, Rule::Odd},
    {4, 15, 15, Rule::Odd},
    {14, 17, 19, Rule::Double},
    {16, 110, 110, Rule::TwiceLessFifteen},
    {16, 111, 111, Rule::LessOne},
    {16, 114, 114, Rule::PlusSeven},
    {14, 20, 20, Rule::Steps},
    {16, 106, 106, Rule::NineOr13},
    {12, 0, 6, Rule::Constant, 0},
    {12, 11, 11, Rule::Constant, 0},
    {12, 36, 40, Rule::Constant, 0},
    {13, 30, 30, Rule::Constant, 0},
    {13, 50, 50, Rule::Constant, 0},
    {13, 52, 53, Rule::Constant, 0},
    {14, 41, 44, Rule::Constant, 0},
    {14, 64, 64, Rule::Constant, 0},
    {16, 104, 105, Rule::Constant, 0},
    {16, 107, 108, Rule::Constant, 0},
    {16, 112, 113, Rule::Constant, 0},
    {16, 116, 117, Rule::Constant, 0},
    {12, 15, 15, Rule::Constant, 8},
    {12, 30, 31, Rule::Constant, 8},
    {13, 3, 3, Rule::Constant, 8},
    {13, 10, 10, Rule::Constant, 8},
    {14, 12, 14, Rule::Constant, 8},
    {14, 16, 16, Rule::Constant, 8},
    {14, 22, 22, Rule::Constant, 8},
    {14, 25, 26, Rule::Constant, 8},
    {14, 31, 31, Rule::Constant, 8},
    {16, 100, 101, Rule::Constant, 8},
    {16, 109, 109, Rule::Constant, 8},
    {16, 115, 115, Rule::Constant, 8},
    {12, 7, 7, Rule::Constant, 9},
    {12, 12, 14, Rule::Constant, 9},
    {12, 16, 19, Rule::Constant, 9},
    {13, 40, 42, Rule::Constant, 13},
    {14, 51, 51, Rule::Constant, 13},
};

constexpr auto LEVEL_MAP = [] {
    std::array<LevelRow, 69> rows{};
    std::size_t n = 0;
    for (const LevelRule& r : LEVEL_RULES)
        for (std::uint32_t i = r.first; i <= r.last; ++i) {
            LevelRow& row = rows[n++];
            row.id = item_id(r.group, i);
            for (int l = 0; l < 16; ++l)
                row.shown[static_cast<std::size_t>(l)] = apply(r.rule, r.constant, l);
        }
    // Evaluated by the compiler, where reaching a `throw` is an error, so too few rows stop the
    // build. Too many already fail at the index past the end of the array.
    if (n != rows.size())
        throw "the level map has 69 rows";
    // `shown_level` searches by id, while the rules are listed by kind.
    std::sort(rows.begin(), rows.end(),
              [](const LevelRow& a, const LevelRow& b) { return a.id < b.id; });
    return rows;
}();

// ---- Glow colours: 29 colours, tables A and B (model id → colour) and C (→ record). ----

constexpr std::array<glm::vec3, 29> COLOURS{{
    {1.0f, 0.5f, 0.0f},    {1.0f, 0.2f, 0.0f},   {0.0f, 0.5f, 1.0f},    {0.0f, 0.5f, 1.0f},
    {0.0f, 0.8f, 0.4f},    {1.0f, 1.0f, 1.0f},   {0.6f, 0.8f, 0.4f},    {0.9f, 0.8f, 1.0f},
    {0.8f, 0.8f, 1.0f},    {0.5f, 0.5f, 0.8f},   {0.75f, 0.65f, 0.5f},  {0.35f, 0.35f, 0.6f},
    {0.47f, 0.67f, 0.6f},  {0.0f, 0.3f, 0.6f},   {0.65f, 0.65f, 0.55f}, {0.2f, 0.3f, 0.6f},
    {0.8f, 0.46f, 0.25f},  {0.65f, 0.45f, 0.3f}, {0.5f, 0.4f, 0.3f},    {0.37f, 0.37f, 1.0f},
    {0.3f, 0.7f, 0.3f},    {0.5f, 0.4f, 1.0f},   {0.45f, 0.45f, 0.23f}, {0.3f, 0.3f, 0.45f},
    {0.6f, 0.5f, 0.2f},    {0.6f, 0.6f, 0.6f},   {0.3f, 0.7f, 0.3f},    {0.5f, 0.6f, 0.7f},
    {0.45f, 0.45f, 0.23f},
}};

// One row of a sorted table: `value` is an index into `COLOURS` for tables A and B, and into
// `RECORDS` for table C.
struct Entry {
    std::uint32_t id;
    std::uint8_t value;
};

// Armour of groups 7 to 11: (item index, colour index), the same in every group.
constexpr std::pair<std::uint32_t, std::uint8_t> ARMOUR_COLOURS[] = {
    {1, 1},   {3, 3},   {4, 5},   {6, 6},   {9, 2},   {12, 2},  {13, 4},  {14, 5},
    {15, 7},  {16, 10}, {17, 9},  {18, 5},  {19, 9},  {20, 9},  {21, 16}, {22, 17},
    {23, 11}, {24, 16}, {25, 11}, {26, 12}, {27, 10}, {28, 15}, {29, 18}, {30, 19},
    {31, 20}, {32, 21}, {33, 22}, {34, 24}, {35, 25}, {36, 26}, {37, 27}, {38, 28},
};

// The first two ids lie below 634 and so are written as plain model ids, not through `item_id`.
constexpr Entry OTHER_COLOURS[] = {
    {430, 1},
    {438, 5},
    {item_id(0, 14), 2},
    {item_id(0, 20), 10},
    {item_id(0, 21), 5},
    {item_id(0, 22), 18},
    {item_id(0, 23), 23},
    {item_id(0, 24), 24},
    {item_id(0, 25), 28},
    {item_id(0, 31), 10},
    {item_id(2, 8), 9},
    {item_id(2, 9), 10},
    {item_id(2, 10), 12},
    {item_id(2, 12), 16},
    {item_id(2, 14), 22},
    {item_id(2, 15), 27},
    {item_id(3, 9), 1},
    {item_id(3, 10), 9},
    {item_id(4, 5), 5},
    {item_id(4, 13), 5},
    {item_id(4, 17), 9},
    {item_id(4, 18), 10},
    {item_id(4, 19), 9},
    {item_id(4, 20), 16},
    {item_id(4, 21), 20},
    {item_id(4, 22), 26},
    {item_id(5, 5), 2},
    {item_id(5, 9), 5},
    {item_id(5, 11), 17},
    {item_id(5, 12), 19},
    {item_id(5, 13), 25},
    {item_id(6, 16), 6},
    {item_id(12, 14), 2},
    {item_id(14, 25), 2},
    {item_id(14, 26), 2},
};

template <std::size_t N>
constexpr std::array<Entry, N> sorted(std::array<Entry, N> rows) {
    // Sorting brings equal ids next to each other, so comparing neighbours is enough to find a
    // duplicate, which then stops the build.
    std::sort(rows.begin(), rows.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    for (std::size_t i = 1; i < N; ++i)
        if (rows[i - 1].id == rows[i].id)
            throw "a model id stands twice";
    return rows;
}

// Five armour groups of 32 entries and 35 other entries make the 195 rows.
constexpr auto COLOUR_A = [] {
    std::array<Entry, 195> rows{};
    std::size_t n = 0;
    for (std::uint32_t g = 7; g <= 11; ++g)
        for (const auto& [index, colour] : ARMOUR_COLOURS)
            rows[n++] = {item_id(g, index), colour};
    for (const Entry& e : OTHER_COLOURS)
        rows[n++] = e;
    if (n != rows.size())
        throw "table A has 195 rows";
    return sorted(rows);
}();

// Table A with two values replaced. The ids are untouched, so the order holds and no new sort is
// needed.
constexpr auto COLOUR_B = [] {
    auto rows = COLOUR_A;
    for (Entry& e : rows)
        if (e.id == 430 || e.id == item_id(3, 9))
            e.value = 8;
    return rows;
}();

// Record 0 also serves the ids that table C lacks. The last record is plain white, scaled by
// neither alpha nor light.
constexpr std::array<GlowRecord, 4> RECORDS{{
    {{1.0f, 1.0f, 1.0f}, true, true},
    {{1.0f, 0.5f, 0.0f}, true, true},
    {{0.0f, 0.5f, 1.0f}, true, true},
    {{1.0f, 1.0f, 1.0f}, false, false},
}};

// Four single items plus six in each of five armour groups make the 34 rows; the value is an index
// into `RECORDS`.
constexpr auto RECORD_C = [] {
    std::array<Entry, 34> rows{};
    std::size_t n = 0;
    for (const std::uint32_t id : {item_id(0, 14), item_id(4, 5), item_id(4, 13), item_id(5, 5)})
        rows[n++] = {id, 2};
    for (std::uint32_t g = 7; g <= 11; ++g) {
        for (const std::uint32_t i : {4u, 14u, 15u, 17u})
            rows[n++] = {item_id(g, i), 1};
        rows[n++] = {item_id(g, 18), 2};
        rows[n++] = {item_id(g, 21), 3};
    }
    if (n != rows.size())
        throw "table C has 34 rows";
    return sorted(rows);
}();

// The rows must be in ascending order of id. The result points into the table, or is null when the
// id is absent.
template <std::size_t N>
const Entry* find(const std::array<Entry, N>& rows, std::uint32_t id) {
    const auto it = std::lower_bound(rows.begin(), rows.end(), id,
                                     [](const Entry& e, std::uint32_t v) { return e.id < v; });
    return it != rows.end() && it->id == id ? &*it : nullptr;
}

bool in(std::uint32_t v, std::uint32_t lo, std::uint32_t hi) {
    return v >= lo && v <= hi;
}

// The texture a source code chooses, with its alpha flag; none for no override.
std::optional<std::pair<gfx::TexId, bool>> source_texture(const LookCtx& ctx, std::int32_t code) {
    // A map that is not loaded gives no override, so the pass is still drawn, without that
    // texture.
    const auto map = [&](std::size_t i) -> std::optional<std::pair<gfx::TexId, bool>> {
        const passes::Pass& p = ctx.maps.passes[i];
        if (!p.loaded())
            return std::nullopt;
        return std::pair{p.id, p.alpha != 0};
    };
    // The sheen and band textures come without an alpha flag of their own, so it is set to false.
    const auto sheen =
        [](std::optional<gfx::TexId> t) -> std::optional<std::pair<gfx::TexId, bool>> {
        if (!t)
            return std::nullopt;
        return std::pair{*t, false};
    };
    switch (code) {
        case Source::SHEEN:
            return sheen(ctx.copy.sheen_texture);
        case Source::BAND:
            return sheen(ctx.copy.band_texture);
        case Source::BAB:
            return map(0);
        case Source::SWORD:
            return map(1);
        case Source::CHROME:
            return map(2);
        case Source::ENERGY:
            return map(3);
        case Source::LAVA:
            return map(4);
        default:
            return std::nullopt;
    }
}

// Fields that `PassSpec` does not carry, such as `stream_mesh`, come from `ctx.copy`. That is why
// the special looks set them on the copy around a pass.
model::Draw pass_draw(const LookCtx& ctx, const PassSpec& spec) {
    model::Draw d = ctx.copy;
    d.flags = spec.flags;
    d.alpha = spec.alpha;
    d.blend_mesh = spec.blend_mesh;
    d.blend_light = spec.blend_light;
    d.blend_u = spec.blend_u;
    d.blend_v = spec.blend_v;
    d.hidden_mesh = spec.hidden_mesh;
    // Assigned even when there is none, so a texture override already in the copy does not leak
    // into this pass.
    d.texture = source_texture(ctx, spec.source);
    return d;
}

// The hidden mesh of a glow pass.
std::int32_t glow_hidden(std::uint32_t id, bool item_colour, std::int32_t copy_hidden) {
    // Glows in the item's colour and the other glows hide different meshes: 7340 and 7866 matter
    // just for the latter, and 1665 just for the former.
    if (item_colour) {
        if (id == 1665)
            return 2;
        if (id == 654 || id == 3199)
            return 1;
        if (id == 655)
            return 0;
        // These keep whatever mesh the draw copy hides at that moment, including a change made by
        // `special`.
        if (id == 665 || in(id, 1666, 1671) || id == 2180 || id == 3722)
            return copy_hidden;
        return -1;
    }
    if (id == 654 || id == 3199 || id == 7340)
        return 1;
    if (id == 655 || id == 7866)
        return 0;
    return -1;
}

// `item_colour` takes the light from table A or B; otherwise it comes from the record of table C.
struct Glow {
    bool item_colour;
    std::uint32_t flags;
};

// The special looks; false when the call ends with the row's passes.
bool special(const model::Model& model, std::uint32_t id, gfx::Frame& frame, model::Posed& posed,
             LookCtx& ctx, const model::Draw& base, std::int32_t& level) {
    model::Draw& copy = ctx.copy;
    const game_clock::Time t = base.time;
    // Takes its values from the untouched `base`, so changes already made to `copy` do not enter.
    // `ctx.spec` is the counterpart that reads the changed copy.
    const auto base_spec = [&](std::uint32_t flags, std::int32_t source) {
        PassSpec s{flags,        base.alpha,   base.blend_mesh,  base.blend_light,
                   base.blend_u, base.blend_v, base.hidden_mesh, source};
        return s;
    };
    switch (id) {
        case 2179:
            // Lights this extra pass alone, because `render_by_level` sets the light again before
            // the base passes.
            ctx.light = {0.5f, 0.5f, 1.5f};
            copy.stream_mesh = 0;
            body_pass(model, frame, posed, ctx, base_spec(TEXTURED, Source::SHEEN));
            // Put back at once, or the later passes would inherit the streamed mesh through the
            // copy.
            copy.stream_mesh = -1;
            return true;
        case 3205:
            // Changing the copy is enough here: the caller goes on with the same context.
            copy.blend_light = 0.3f * wave(t, 0.004) + 0.7f;
            return true;
        case 4237:
        case 5773:
        case 6285:
            copy.blend_light = 1.0f;
            return true;
        case 6782:
            copy.blend_light = wave(t, 0.001) + 1.1f;
            return true;
        case 6783:
            copy.blend_light = (wave(t, 0.001) + 1.0f) * 0.25f;
            return true;
        case 6799:
        case 6800:
        case 6801:
        case 6802: {
            // Used by `mesh_pass`, which hands the colour to the renderer; `body_pass` does not.
            ctx.colour = glm::vec4(1.0f);
            copy.blend_light = 1.0f;
            PassSpec s = base_spec(TEXTURED, Source::NONE);
            s.blend_mesh = -1;
            s.blend_light = 1.0f;
            s.hidden_mesh = -1;
            mesh_pass(model, frame, posed, ctx, 0, s);
            // Meshes 1 and 2 fade against each other, their blend lights adding up to 1: a wave of
            // 0 gives 0.5 and 0.5, a wave of 1 gives 1 and 0.
            const float r = wave(t, 0.001) * 0.5f + 0.5f;
            copy.blend_light = r;
            s.flags = TEXTURED | GLOW;
            s.blend_mesh = 1;
            s.blend_light = r;
            mesh_pass(model, frame, posed, ctx, 1, s);
            s.blend_mesh = 2;
            s.blend_light = 1.0f - r;
            mesh_pass(model, frame, posed, ctx, 2, s);
            // The three mesh passes are the whole look, so the base, glow and final passes are
            // left out.
            return false;
        }
        case 7297:
        case 7809:
            // Levels 0 and 1 each hide one of two meshes; at other levels the copy's own hidden
            // mesh stays.
            if (level == 0)
                copy.hidden_mesh = 1;
            else if (level == 1)
                copy.hidden_mesh = 0;
            return true;
        case 7301:
            copy.hidden_mesh = 1;
            return true;
        case 7305: {
            static constexpr glm::vec3 lights[] = {
                {0.0f, 0.5f, 1.0f}, {1.0f, 0.2f, 0.0f}, {1.0f, 0.8f, 0.0f}, {0.6f, 0.8f, 0.4f}};
            // Guards the index into `lights`; at other levels the light of the draw stays in
            // force.
            if (level >= 0 && level <= 3)
                ctx.light = lights[level];
            body_pass(model, frame, posed, ctx, base_spec(SHEEN_STILL, Source::BAB));
            PassSpec s = ctx.spec(SHEEN | GLOW, base.alpha);
            s.hidden_mesh = copy.hidden_mesh;
            s.source = Source::BAB;
            body_pass(model, frame, posed, ctx, s);
            return false;
        }
        case 7307: {
            ctx.light = {0.9f, 0.1f, 0.1f};
            copy.blend_u = 0.0f;
            // Moves the texture by -1 every 2000 ms. It must be set before `ctx.spec` below, which
            // copies the blend offsets into the pass.
            copy.blend_v = -0.0005f * t;
            copy.stream_mesh = 0;
            PassSpec s = ctx.spec(TEXTURED, base.alpha);
            s.hidden_mesh = copy.hidden_mesh;
            s.source = Source::SHEEN;
            body_pass(model, frame, posed, ctx, s);
            // `s` keeps the scrolling offsets for the second pass, but the streamed mesh is read
            // from the copy and so ends here.
            copy.stream_mesh = -1;
            ctx.light = glm::vec3(0.9f);
            s.source = Source::NONE;
            body_pass(model, frame, posed, ctx, s);
            return false;
        }
        case 7308: {
            ctx.light = glm::vec3(0.8f);
            PassSpec s = base_spec(TEXTURED | GLOW, Source::NONE);
            // Replaces the alpha of the draw, so this single pass ignores a fade asked for by the
            // caller.
            s.alpha = 1.0f;
            s.blend_mesh = 0;
            s.blend_light = 0.3f * wave(t, 0.002) + 0.7f;
            body_pass(model, frame, posed, ctx, s);
            return false;
        }
        case 7321: {
            body_pass(model, frame, posed, ctx, base_spec(TEXTURED, Source::NONE));
            // Level 1 changes the colour of the glow on mesh 0, level 0 keeps the draw's light,
            // and from level 2 on the plain body pass is all there is.
            if (level == 1)
                ctx.light = {0.3f, 0.8f, 1.0f};
            else if (level >= 2)
                return false;
            PassSpec s = ctx.spec(TEXTURED | GLOW, base.alpha);
            s.blend_mesh = 0;
            mesh_pass(model, frame, posed, ctx, 0, s);
            return false;
        }
        case 7819:
            copy.blend_light = wave(t, 0.002) * 10.0f + 15.65f;
            // Reduced by whole milliseconds first, so the offset stays below 1 and restarts every
            // two seconds: 500 ms gives 0.25.
            copy.blend_v = static_cast<float>(whole_ms(t) % 2000) * 0.0005f;
            // Reaches the glow passes, which read the alpha from the copy; the base passes are
            // handed the alpha of the original draw.
            copy.alpha = 2.0f;
            copy.blend_mesh = 1;
            return true;
        default:
            // `level` is a reference to the caller's variable, so any level above 0 gets the look
            // of level 7, with one glow pass.
            if (in(id, 7802, 7808) && level > 0)
                level = 7;
            return true;
    }
}

}  // namespace

// A snapshot of the copy's blend values at the time of the call; later changes to the copy do not
// reach it. The hidden mesh starts at -1, so a caller that needs one sets it afterwards.
PassSpec LookCtx::spec(std::uint32_t flags, float alpha) const {
    return {flags,        alpha, copy.blend_mesh, copy.blend_light, copy.blend_u,
            copy.blend_v, -1,    Source::NONE};
}

// The trace row is written before rendering, with no mesh index to mark a pass over the whole
// body. A null trace records nothing.
void body_pass(const model::Model& model, gfx::Frame& frame, model::Posed& posed, LookCtx& ctx,
               const PassSpec& spec) {
    const model::Draw d = pass_draw(ctx, spec);
    if (ctx.trace)
        ctx.trace->push_back({std::nullopt, spec, d.texture, ctx.light, std::nullopt});
    model.render_body_lit(frame, posed, d, ctx.light);
}

// Unlike `body_pass`, it also hands `ctx.colour` to the renderer and notes it in the trace, with
// the mesh index.
void mesh_pass(const model::Model& model, gfx::Frame& frame, model::Posed& posed, LookCtx& ctx,
               std::size_t mesh, const PassSpec& spec) {
    const model::Draw d = pass_draw(ctx, spec);
    if (ctx.trace)
        ctx.trace->push_back({mesh, spec, d.texture, ctx.light, ctx.colour});
    model.render_mesh_lit(frame, posed, mesh, d, ctx.light, ctx.colour);
}

// Just the low four bits of `stored` count, so the whole `look` word can be passed. Model 2689
// (group 4, index 7) with stored level 3 shows as 7. An id without a row keeps its stored level.
std::int32_t shown_level(std::uint32_t model_id, std::uint32_t stored) {
    const auto level = static_cast<std::int32_t>(stored & 15);
    if (model_id >= 65536)
        return level;
    const auto it = std::lower_bound(LEVEL_MAP.begin(), LEVEL_MAP.end(), model_id,
                                     [](const LevelRow& r, std::uint32_t v) { return r.id < v; });
    if (it == LEVEL_MAP.end() || it->id != model_id)
        return level;
    return it->shown[static_cast<std::size_t>(level)];
}

std::uint8_t colour_index(std::uint32_t model_id, bool second_table) {
    if (model_id >= 65536)
        return 0;
    const Entry* e = find(second_table ? COLOUR_B : COLOUR_A, model_id);
    // An absent id gives 0, which is a valid index, so unlisted items glow in the first colour of
    // the table.
    return e ? e->value : 0;
}

glm::vec3 glow_colour(std::uint8_t index) {
    // An index past the table falls back to the first colour instead of reading out of bounds.
    return index < COLOURS.size() ? COLOURS[index] : COLOURS[0];
}

GlowRecord glow_record(std::uint32_t model_id) {
    const Entry* e = model_id < 65536 ? find(RECORD_C, model_id) : nullptr;
    return RECORDS[e ? e->value : 0];
}

// `look` packs several values: bits 0 to 3 the stored level, bits 8 to 13 the flags that call for
// the excellent glow, bits 16 and 17 the set mark. `posed` must already hold the bones. `fx` and
// `trace` may be null.
void render_by_level(const model::Model& model, std::uint32_t id, gfx::Frame& frame,
                     model::Posed& posed, const model::Draw& draw, std::uint32_t look,
                     const passes::ItemMaps& maps, fx::ItemFx* fx, Trace* trace) {
    std::int32_t level = shown_level(id, look);
    // Holds its own copy of the draw, so the changes made for the passes do not reach the caller.
    LookCtx ctx{draw, draw.light, maps, std::nullopt, trace};
    if (id == 655)
        ctx.copy.stream_mesh = 1;
    // Runs ahead of the passes and regardless of the level, once per call.
    if (fx)
        fx->make(id, posed.bones, draw.time);
    if (!special(model, id, frame, posed, ctx, draw, level))
        return;
    const game_clock::Time t = draw.time;

    // Any mark replaces both the draw's light and the level glows: 1 gives green, 2 blue and 3
    // both. The final pass below still runs.
    const std::uint32_t marks = draw.marks & 3;
    if (marks != 0) {
        ctx.light = marks == 3   ? glm::vec3(0.3f, 1.0f, 1.0f)
                    : marks == 1 ? glm::vec3(0.3f, 1.0f, 0.5f)
                                 : glm::vec3(0.3f, 0.5f, 1.0f);
        base_passes(model, id, frame, posed, ctx, draw.flags, draw.alpha);
    } else {
        const glm::vec3 L = draw.light;
        const float S = 0.6f + 0.15f * wave(t, 0.004);
        // Three places are enough: levels 11 to 13 fill all of them and the others use fewer.
        std::array<Glow, 3> glows{};
        std::size_t count = 0;
        // Model 7817 gets no level tint or glow. Negative shown levels also end here, such as the
        // -1 that `LessOne` makes of 0.
        if (id == 7817 || level < 3) {
            ctx.light = L;
        } else if (level <= 4) {
            // Dims green and blue more than red. With white light and a wave of 0, `S` is 0.6 and
            // the result 0.6, 0.36, 0.36.
            ctx.light = {L.r * S, L.g * 0.6f * S, L.b * 0.6f * S};
        } else if (level <= 6) {
            ctx.light = {L.r * 0.5f * S, L.g * 0.7f * S, L.b * S};
        } else if (level <= 8) {
            ctx.light = 0.8f * L;
            glows[count++] = {true, GLOW | SHEEN};
        } else if (level <= 10) {
            ctx.light = 0.9f * L;
            glows[count++] = {true, GLOW | SHEEN};
            glows[count++] = {true, GLOW | SHEEN_STILL};
        } else if (level <= 13) {
            ctx.light = 0.9f * L;
            // The record glow has to come first, because its light may be multiplied by
            // `ctx.light`, which each glow then overwrites.
            glows[count++] = {false, GLOW | (level == 13 ? SHEEN_ORBIT : SHEEN_SWIRL)};
            glows[count++] = {true, GLOW | SHEEN_STILL};
            glows[count++] = {true, GLOW | SHEEN};
        } else {
            // Shown levels from 14 up have full light and no glow, for example stored level 7
            // under the rule `Odd`, which shows as 15.
            ctx.light = L;
        }
        // Passes bit 0x100 of the draw on to the glows, where it selects table B for the item
        // colours. At levels 7 and 8 the bit is not passed on.
        if (level > 8)
            for (std::size_t i = 0; i < count; ++i)
                glows[i].flags |= draw.flags & 0x100;
        base_passes(model, id, frame, posed, ctx, draw.flags, draw.alpha);

        // Read from the copy, so that an alpha set by `special` scales the glow light.
        const float a = ctx.copy.alpha;
        for (std::size_t i = 0; i < count; ++i) {
            const Glow& g = glows[i];
            if (g.item_colour) {
                ctx.light = glow_colour(colour_index(id, (g.flags & 0x100) != 0)) * a;
            } else {
                const GlowRecord r = glow_record(id);
                glm::vec3 light = r.colour;
                if (r.times_alpha)
                    light *= a;
                // In the first glow `ctx.light` is still the light the base passes left. For model
                // 2687 (record 2) with white light, alpha 1 and that light unchanged at 0.9, the
                // result is 0, 0.45, 0.9.
                if (r.times_light)
                    light *= ctx.light;
                ctx.light = light;
            }
            PassSpec s = ctx.spec(g.flags, a);
            // Set after `ctx.spec`, which leaves the hidden mesh at -1.
            s.hidden_mesh = glow_hidden(id, g.item_colour, ctx.copy.hidden_mesh);
            body_pass(model, frame, posed, ctx, s);
        }
    }

    // The final pass: the set glow, or the excellent glow.
    const bool wings = in(id, 6778, 6784) || in(id, 6814, 6818) || id == 7320;
    const std::uint32_t set_mark = (look >> 16) & 3;
    // Wings take this branch even with excellent flags set, so they can have the set glow but not
    // the excellent one.
    if (wings || (look & 0x3F00) == 0) {
        // Marks 0 and 3 add no pass.
        if (set_mark != 1 && set_mark != 2)
            return;
        const float s = wave(t, 0.001) * 0.5f + 0.4f;
        // The value is dropped, but the draw advances the random state in `posed`, so removing it
        // would shift the numbers drawn later from that state. The pass is drawn all the same.
        if (s <= 0.01f)
            effects::draw(posed.rng);
        // Wraps to a huge number for ids below 634, which is why `gold` tests the id as well.
        // Model 4221 gives code 3587, group 7, index 3, and so is gold.
        const std::uint32_t code = id - 634;
        const std::uint32_t group = code / 512, index = code % 512;
        const bool gold =
            id >= 634 && group >= 7 && group <= 11 && (index == 3 || index == 9 || index == 17);
        ctx.light = gold ? glm::vec3(1.0f, 0.7f, 0.2f) : glm::vec3(0.1f, 0.6f, 1.0f);
        PassSpec spec = ctx.spec(GLOW | SHEEN_LIT, s);
        spec.hidden_mesh = glow_hidden(id, false, -1);
        body_pass(model, frame, posed, ctx, spec);
    } else {
        // For a wave from -1 to 1 the light moves from pure blue at `s` = 0 to red with a little
        // green, 1, 0.3, 0, at `s` = 1. The alpha is fixed at 1, whatever the draw asked for.
        const float s = wave(t, 0.002) * 0.5f + 0.5f;
        ctx.light = {s, 0.3f * s, 1.0f - s};
        body_pass(model, frame, posed, ctx, ctx.spec(TEXTURED | GLOW, 1.0f));
    }
}

}  // namespace vorn_3d::items::look
