/*
 * Runs the character creation window, from input to drawing. `open_with` shows it and unlocks
 * classes, `update` places the controls and turns input into a result, and `tick` advances the
 * face animation. `draw` and `draw_face` paint the 2D window and the 3D preview; both, like the
 * rest, do nothing while `open` is false. The chosen class in `selected` ties them together, and
 * changing it restarts the animation.
 */
#include "ui/char_make.hpp"
#include "ui/interface/utf8.hpp"

#include "assets/ctx.hpp"
#include "tables/texts.hpp"

#include <vorn_client/log.hpp>

#include <fmt/format.h>
#include <glm/mat4x4.hpp>

#include <cmath>

namespace vorn_3d::ui::char_make {

namespace {

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::ui::char_make");
}

// One row per class, in the order of the class buttons. The last class has a fifth value, which
// `draw` adds itself.
constexpr const char* STATS[5][4] = {
    {"18", "18", "15", "30"}, {"28", "20", "25", "10"}, {"22", "25", "20", "15"},
    {"26", "26", "26", "26"}, {"26", "20", "20", "15"},
};

// Angles are in degrees; `draw_face` converts them.
struct FacePose {
    float angle_x, angle_z, scale;
    glm::vec3 position;
};
constexpr FacePose FACES[5] = {
    {0.0f, -40.0f, 5.9f, {0.0f, 0.0f, 0.0f}}, {0.0f, -12.0f, 6.05f, {0.0f, 0.0f, 0.0f}},
    {8.0f, 5.0f, 9.1f, {4.8f, 0.0f, 0.0f}},   {8.0f, -13.0f, 6.0f, {0.0f, 0.0f, 1.8f}},
    {8.0f, -18.0f, 6.0f, {0.0f, 0.0f, 0.0f}},
};

constexpr glm::vec4 PANEL{0.0f, 0.0f, 0.0f, 0.560784f};
constexpr glm::vec4 VALUE{1.0f, 0.705882f, 0.0f, 1.0f};

// Left edge that centres the 454-unit-wide window, cut to a whole unit: w = 1024 gives 285.
// `update` and both draw methods must use the same origin, or clicks would miss the picture.
float origin_x(float w) {
    return std::trunc((w - 454.0f) / 2.0f);
}
float origin_y(float h) {
    return std::trunc((h - 406.0f) / 2.0f);
}

}  // namespace

std::vector<std::string> split_lines(std::string_view text, std::size_t max_lines,
                                     std::size_t limit) {
    std::vector<std::string> lines(1);
    std::size_t cols = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = interface::utf8::char_len(text, i);
        const std::size_t cw = interface::utf8::char_columns(text, i);
        // Breaks fall between characters, not words. With a limit of 75 a line takes 74
        // single-column characters, or 37 double ones, and the next character starts a new line.
        if (cols + cw >= limit) {
            if (lines.size() >= max_lines)
                return lines;
            lines.emplace_back();
            cols = 0;
        }
        lines.back().append(text.substr(i, n));
        cols += cw;
        i += n;
    }
    return lines;
}

std::optional<ActionFacts> action_facts(const model::Model& model, std::uint32_t index) {
    if (index >= model.bmd.actions.size())
        return std::nullopt;
    // The model file holds the key count only: no action of it holds or trims its loop.
    return ActionFacts{model.bmd.actions[index].key_count, false, 0};
}

void step(model::Anim& anim, const ActionFacts& facts) {
    if (!model::step_frames(anim, static_cast<float>(facts.frames), 0.3f, facts.end_trim,
                            facts.hold, 2.0f))
        return;
    // Action 0 is the resting one and simply continues. Any other action hands over to it from
    // frame 0, after its own number and frame are saved in the prior fields; saving them later
    // would lose them.
    if (anim.action != 0) {
        anim.prior_action = anim.action;
        anim.prior_frame = anim.frame;
        anim.action = 0;
        anim.frame = 0.0f;
    }
}

CharMake::CharMake() {
    for (auto& b : class_buttons)
        b = Button::make({}, 108, 26);
    ok = Button::make({}, 54, 30);
    cancel = ok;
}

// Delegating first gives every button its size, even when its picture fails to load.
CharMake::CharMake(Ctx& ctx) : CharMake() {
    // File numbers start at 1 and the array at 0: NewFace01.bmd belongs to class 0.
    for (std::size_t n = 1; n <= 5; ++n) {
        // Wrap 1, filter 0, as every model load.
        auto face = model::Model::load_textured(ctx, "Logo\\", fmt::format("NewFace{:02}.bmd", n),
                                                "Logo\\", 1, 0);
        if (face)
            faces[n - 1] = std::move(*face);
        else
            log().warn("{}", face.error());
    }
    name_back = gfx::Pic::load(ctx, "Interface\\cha_id.tga");
    for (auto& b : class_buttons)
        b.image = gfx::Pic::load(ctx, "Interface\\cha_bt.tga");
    ok.image = gfx::Pic::load(ctx, "Interface\\message_ok_b_all.tga");
    cancel.image = gfx::Pic::load(ctx, "Interface\\loding_cancel_b_all.tga");
}

void CharMake::restart() {
    anim = {1, 0, 0.0f, 0.0f};
}

// Class 0 is open to everyone, class i from `highest` = i on; with 2, the first three are enabled.
// A selection that is still allowed keeps its animation, and a locked one falls back to class 0.
// The typed name is left as it was.
void CharMake::open_with(std::uint64_t highest) {
    open = true;
    for (std::size_t i = 0; i < 5; ++i)
        class_buttons[i].enabled = i == 0 || highest >= i;
    if (selected > std::min<std::uint64_t>(highest, 4)) {
        selected = 0;
        restart();
    }
}

MakeResult CharMake::update(const input::FrameInput& input, Player& sound, float w, float h) {
    if (!open)
        return None{};
    const float X = origin_x(w), Y = origin_y(h);
    constexpr float rows[5] = {157.0f, 183.0f, 209.0f, 246.0f, 272.0f};
    // The controls move before any press is tested, since hit tests use these rectangles; drawing
    // reuses them too.
    for (std::size_t i = 0; i < 5; ++i)
        class_buttons[i].at(X + 346.0f, Y + rows[i]);
    ok.at(X + 346.0f, Y + 325.0f);
    cancel.at(X + 400.0f, Y + 325.0f);
    name.x = X + 78.0f;
    name.y = Y + 338.0f;

    name.type_in(input);
    // Typing goes in first and is then cut back to ten columns, so a long input can't leave an
    // overlong name.
    while (columns(name.text) > 10)
        name.pop();

    // `press` comes first in the condition so that the selected button also tracks its state and
    // clicks, though choosing it again doesn't restart the face.
    for (std::size_t i = 0; i < 5; ++i)
        if (class_buttons[i].press(input, sound) && i != selected) {
            selected = i;
            restart();
        }

    // Shared by OK and Enter. A name below four columns keeps the window open; otherwise it closes
    // and the name and class go to the caller.
    const auto check = [&]() -> MakeResult {
        if (columns(name.text) >= 4) {
            open = false;
            return Create{name.text, selected};
        }
        return Refused{121};
    };
    if (ok.press(input, sound))
        return check();
    if (cancel.press(input, sound)) {
        open = false;
        return None{};
    }
    if (has_key(input, input::Key::Kind::Enter)) {
        sound.play(CLICK);
        return check();
    }
    // Closing by Escape or Cancel returns the same `None` as an idle frame; only `open` tells the
    // caller the difference.
    if (has_key(input, input::Key::Kind::Escape)) {
        sound.play(CLICK);
        open = false;
    }
    return None{};
}

void CharMake::tick() {
    if (!open || selected >= faces.size() || !faces[selected])
        return;
    const auto facts = action_facts(*faces[selected], anim.action);
    // `step` needs at least two frames, so shorter actions stand still.
    if (!facts || facts->frames < 2)
        return;
    step(anim, *facts);
}

void CharMake::draw(Writer& writer, const texts::Texts& texts, const input::FrameInput& input,
                    gfx::Frame& frame, float clock) const {
    if (!open)
        return;
    pixel_view(frame);
    const float s = small_size(frame.base.x);
    const float X = origin_x(frame.base.x), Y = origin_y(frame.base.y);
    picture(frame, name_back, X, Y + 317.0f, 346.0f, 38.0f);
    // The last class gets a panel 16 units taller, for its fifth stat row at Y + 128.
    plain_box(frame, X + 346.0f, Y + 50.0f, X + 454.0f, Y + (selected == 4 ? 146.0f : 130.0f),
              PANEL);
    plain_box(frame, X, Y + 355.0f, X + 454.0f, Y + 406.0f, PANEL);

    for (std::size_t i = 0; i < 5; ++i) {
        const Button& b = class_buttons[i];
        if (b.image.tex && b.image.width > 0 && b.image.height > 0) {
            // The strip is used differently from `Button::strip_frame`: frame 3 marks the selected
            // class, and a locked one looks normal. Frame 2 follows the held mouse button, not
            // `armed`.
            int k = 0;
            if (i == selected)
                k = 3;
            else if (b.enabled && b.inside(input.mouse))
                k = input.left_held ? 2 : 1;
            const float th = static_cast<float>(b.image.height);
            frame.bitmap(*b.image.tex, state::picture(b.image.alpha), {b.x, b.y, 108.0f, 26.0f},
                         {0.0f, static_cast<float>(k) * 26.0f / th,
                          108.0f / static_cast<float>(b.image.width), 26.0f / th},
                         WHITE);
        }
        const std::string_view label = game_text(texts, 20 + i);
        writer.draw(frame, label, WHITE, false, centred_x(b.x, 108.0f, writer.width(label, s)),
                    b.y + std::round((26.0f - s) / 2.0f), s);
    }
    ok.draw(frame, input);
    cancel.draw(frame, input);

    // Keeps the table and text lookups in range, whatever value `selected` holds.
    const std::size_t c = std::min<std::uint64_t>(selected, 4);
    for (std::size_t k = 0; k < 4; ++k) {
        const float y = Y + 60.0f + 17.0f * static_cast<float>(k);
        writer.draw(frame, game_text(texts, 1701 + k), WHITE, false, X + 368.0f, y, s);
        writer.draw(frame, STATS[c][k], VALUE, false, X + 428.0f, y, s);
    }
    if (c == 4) {
        writer.draw(frame, game_text(texts, 1738), WHITE, false, X + 368.0f, Y + 128.0f, s);
        writer.draw(frame, "25", VALUE, false, X + 422.0f, Y + 128.0f, s);
    }
    const auto lines = split_lines(game_text(texts, 1705 + c), 2, 75);
    for (std::size_t k = 0; k < lines.size(); ++k)
        writer.draw(frame, lines[k], WHITE, false, X + 10.0f,
                    Y + 367.0f + 19.0f * static_cast<float>(k), s);
    name.draw(writer, frame, true, s, clock);
}

void CharMake::draw_face(gfx::Frame& frame) {
    if (!open || selected >= faces.size() || !faces[selected])
        return;
    const model::Model& face = *faces[selected];
    const float w = frame.base.x, h = frame.base.y;
    const float pw = static_cast<float>(frame.size.x), ph = static_cast<float>(frame.size.y);
    const float X = origin_x(w), Y = origin_y(h);
    // The preview covers about 410 × 335 layout units (262400 / 640 and 160800 / 480). Edges are
    // cut to whole 640 × 480 units, then scaled to pixels: at 1024 × 768 the width is 256.25, cut
    // to 256, which gives 409.6 pixels.
    const glm::vec4 rect{
        std::trunc(X * 640.0f / w) * pw / 640.0f, std::trunc(Y * 480.0f / h) * ph / 480.0f,
        std::trunc(262400.0f / w) * pw / 640.0f, std::trunc(160800.0f / h) * ph / 480.0f};
    constexpr float f = 11.430054f;
    const float a = rect.w > 0.0f ? rect.z / rect.w : 1.0f;
    // Columns of a ready-made view and projection: the eye stands at (10, -500, 48) looking along
    // +y, with z up. Only the x terms depend on the aspect `a`, so the face keeps its proportions
    // when the rectangle changes shape.
    glm::mat4 m(0.0f);
    m[0] = {f / a, 0.0f, 0.0f, 0.0f};
    m[1] = {0.0f, -4.996235e-7f, 1.0012416f, 1.0f};
    m[2] = {0.0f, f, 4.376566e-8f, 4.3711388e-8f};
    m[3] = {-10.0f * f / a, -548.6428f, 480.59595f, 500.0f};
    frame.view(rect, m);

    const FacePose& p = FACES[selected];
    const float ax = p.angle_x * 0.0174533f, az = p.angle_z * 0.0174533f;
    const float cx = std::cos(ax), sx = std::sin(ax), cz = std::cos(az), sz = std::sin(az);
    // The rotation about z times the one about x, written out by rows: the tilt applies first,
    // then the turn.
    const math::Mat34 rotation{
        {{cz, -cx * sz, sx * sz, 0.0f}, {sz, cx * cz, -sx * cz, 0.0f}, {0.0f, sx, cx, 0.0f}}};
    // The order matters: the bones are posed first, the vertices are transformed from them, and
    // drawing takes the result from `pose`.
    face.pose(pose.bones, anim, rotation, {0.0f, 0.0f}, 0.0f);
    face.transform_inflated(pose, p.position, true, 1.0f, p.scale);
    model::Draw settings;
    settings.lit = true;
    glm::vec3 light{1.4f, 1.4f, 1.4f};
    settings.light = light;
    face.render_body_lit(frame, pose, settings, light);
}

}  // namespace vorn_3d::ui::char_make
