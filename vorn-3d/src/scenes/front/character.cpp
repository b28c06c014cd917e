/*
 * Runs the character list screen: it keeps a standing figure for each shown entry, steps the
 * figures in fixed ticks and turns input into one Choice per frame. frame() first matches `listed`
 * to the given list and applies the answers, then reads input, draws, and works out which figure
 * the mouse points at, so a click uses the pointing of the frame before. tick() advances figures,
 * objects and effects and counts the steps for the next frame(). `selected` and `pointed` hold
 * slot numbers, not pointers, so they survive a rebuild of `listed`.
 */
#include "scenes/front/character.hpp"

#include "objects/hooks_common.hpp"
#include "scenes/front/common.hpp"
#include "view/pick.hpp"

#include <vorn_client/log.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn_3d::scenes::character {

namespace {

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::scenes::character");
}

namespace fig = vorn_3d::character;
using ui::msg_win::MsgAnswer;
using ui::msg_win::MsgKind;

constexpr std::uint8_t MAP = 54;
constexpr glm::vec4 VIEW_RECT{0.0f, 25.0f, 640.0f, 430.0f};
constexpr gfx::state::State OPAQUE_QUAD{false, false, true, true, gfx::state::BLEND_NONE};
constexpr std::uint16_t CLICK = 25;
constexpr float DOUBLE_CLICK_MS = 500.0f;

// The message codes: text number and window kind.
struct Message {
    std::size_t text = 401;
    MsgKind kind = MsgKind::Ok;
};
// Codes 94, 95 and 93 are the steps of a deletion, which windows_input follows through msg_code. A
// code without a case, such as the 137 of a failed deletion, gets text 401.
Message message_of(std::uint16_t code) {
    switch (code) {
        case 54:
            return {1716, MsgKind::Ok};
        case 55:
            return {396, MsgKind::Ok};
        case 93:
            return {471, MsgKind::Plain};
        case 94:
            return {1712, MsgKind::OkCancel};
        case 95:
            return {1713, MsgKind::Secret};
        case 96:
            return {1714, MsgKind::Ok};
        case 121:
            return {390, MsgKind::Ok};
        case 131:
            return {1711, MsgKind::Ok};
        default:
            return {401, MsgKind::Ok};
    }
}

// Searching goes on behind each hit in the source text, so a replacement that itself holds "%s" is
// not expanded again. `what` must not be empty, because its length is what moves the search past a
// hit.
std::string replace_every(std::string_view text, std::string_view what, std::string_view with) {
    std::string out;
    for (std::size_t at = 0;;) {
        const std::size_t hit = text.find(what, at);
        if (hit == std::string_view::npos) {
            out.append(text.substr(at));
            return out;
        }
        out.append(text.substr(at, hit - at));
        out.append(with);
        at = hit + what.size();
    }
}

std::string_view class_name(std::uint8_t c) {
    return c < CLASS_NAMES.size() ? CLASS_NAMES[c] : std::string_view("?");
}

// World units to a cell of 100 units: 12880 gives 128. The clamp must come before the cast, since
// converting a float outside the byte's range is undefined.
std::uint8_t cell_of(float v) {
    const float c = std::trunc(v / 100.0f);
    return static_cast<std::uint8_t>(std::clamp(c, 0.0f, 255.0f));
}

}  // namespace

camera::Camera character_camera() {
    camera::Camera c;
    c.x = 13909.0f;
    c.y = 14482.0f;
    c.z = 543.0f;
    c.angle_x = -84.5f;
    c.angle_y = 0.0f;
    c.angle_z = -45.0f;
    c.fov = 35.0f;
    c.distance = 11519.9f / camera::FAR_FACTOR;  // the far plane at 11519.9
    return c;
}

// Narrows the range of t in which the ray is inside all three slabs and misses once that range is
// empty. t counts in lengths of `end - o`; starting at 0 drops boxes behind the origin. There is
// no upper limit at 1, so a box beyond `end` still counts: going from 0 to 10, a slab from 20 to
// 30 gives t from 2 to 3.
bool ray_hits_box(glm::vec3 o, glm::vec3 end, glm::vec3 low, glm::vec3 high) {
    const glm::vec3 d = end - o;
    float t_near = 0.0f;
    float t_far = std::numeric_limits<float>::infinity();
    for (int a = 0; a < 3; ++a) {
        // With almost no movement along this axis the division is unusable; the ray can then hit
        // only if its origin already lies between the two faces.
        if (std::fabs(d[a]) < 0.000001f) {
            if (o[a] < low[a] || o[a] > high[a])
                return false;
            continue;
        }
        const float t1 = (low[a] - o[a]) / d[a];
        const float t2 = (high[a] - o[a]) / d[a];
        t_near = std::max(t_near, std::min(t1, t2));
        t_far = std::min(t_far, std::max(t1, t2));
        if (t_near > t_far)
            return false;
    }
    return true;
}

// Missing terrain or background images do not stop the scene: they are optional members, tested
// before use in tick() and frame().
CharacterScene::CharacterScene(Ctx& ctx)
    : objects(objects::Objects::load(ctx, MAP)),
      effects(effects::Effects::load(ctx, MAP)),
      player_models(fig::PlayerModels::load(ctx)),
      msg_win(ctx),
      char_make(ctx),
      sys_menu(ctx),
      char_ui(ctx) {
    // The list scene's looping object animations keep two more frames before they wrap.
    objects.hold_frames = true;
    if (auto t = terrain::Terrain::load(ctx, MAP))
        terrain = std::move(*t);
    else
        log().warn("character scene terrain not loaded: {}", t.error().message);
    effects.add_bitmap(ctx, 2342, "Effect\\Impack03.jpg", false);
    effects.add_bitmap(ctx, 2358, "Logo\\chasellight.jpg", false);
    auto load = [&](const char* name) {
        return ctx.textures.load(ctx.gfx, ctx.data, name, gfx::Filter::Nearest, gfx::Wrap::Clamp);
    };
    back_left = load("Logo\\character_back01.jpg");
    back_right = load("Logo\\character_back02.jpg");
    model_effects = model_effects::ModelEffects::without_models();
}

// The pointer leads into `listed`, so it holds only until take_list changes that vector. An unset
// slot and a slot without a figure both give null.
const Listed* CharacterScene::listed_at(std::optional<std::uint8_t> slot) const {
    if (!slot)
        return nullptr;
    for (const auto& l : listed)
        if (l.slot == *slot)
            return &l;
    return nullptr;
}

// The order matters. The light is reset first, or the selected figure's light would pile up from
// tick to tick; the figures move before their positions are copied for the effects.
void CharacterScene::tick(float clock) {
    terrain::Terrain* ground = terrain ? &*terrain : nullptr;
    // 1.
    if (ground)
        ground->light = ground->base_light;
    // 2.
    float shake = 0.0f;
    objects.tick({0.0f, 0.0f, 0.0f}, nullptr, 0, rng, ground, effects, nullptr, clock, shake);
    // 3.
    for (auto& l : listed)
        (void)l.figure.tick(player_models, ground, l.slot == 0, 0, rng);
    // 4.
    char_make.tick();
    ++ticks;
    ++frame_ticks;
    // 5.
    std::vector<front::Posed> posed;
    // A copy of the figures' state after this tick's movement, keyed by slot. `find` hands out
    // pointers into it, so it must not grow once filled.
    posed.reserve(listed.size());
    for (const auto& l : listed)
        posed.push_back(
            {l.slot, l.figure.walker.position, l.figure.walker.facing, l.figure.anim.action});
    auto find = [&](std::uint16_t id) -> const front::Posed* {
        for (const auto& p : posed)
            if (p.id == id)
                return &p;
        return nullptr;
    };
    // 6.
    float made_shake = 0.0f;
    model_effects::TickEnv env{rng, effects, made_shake};
    env.actor_at = [&](std::uint16_t id) {
        const auto* p = find(id);
        return p ? std::optional<glm::vec4>(glm::vec4(p->position, p->facing)) : std::nullopt;
    };
    env.terrain = ground;
    env.clock = clock;
    env.map = 0;
    model_effects.tick(env);
    // 7, 8.
    std::optional<objects::hooks::TerrainGround> lit;
    if (ground)
        lit.emplace(*ground);
    {
        front::FigureWorld world(rng, lit ? &*lit : nullptr, clock,
                                 static_cast<std::int32_t>(ticks), posed, false);
        (void)effects.move_joints(world);
    }
    // Nothing here applies the joints' carried-effect updates: they are dropped each tick.
    effects.carried.clear();
    effects.move_particles(
        rng, lit ? &*lit : nullptr,
        [&](std::uint16_t id) {
            const auto* p = find(id);
            return p ? std::optional<std::uint64_t>(p->action) : std::nullopt;
        },
        nullptr, clock);
    // 9. The selected figure's light.
    if (const Listed* l = listed_at(selected)) {
        const glm::vec3 at = l->figure.walker.position;
        if (ground)
            ground->add_light({1.0f, 1.0f, 1.0f}, 1, at.x, at.y);
        for (std::uint32_t sub : {0u, 1u})
            effects.create_particle(rng, 2358, at, {0.0f, 0.0f, l->figure.walker.facing},
                                    {0.15f, 0.15f, 0.15f}, sub, clock, 1.0f);
    }
}

// Called each frame, so an unchanged list returns at once. Otherwise `listed` is rebuilt in list
// order: an entry equal to an old one keeps its figure and animation, while a difference of even
// one level builds a new figure.
void CharacterScene::take_list(Ctx& ctx, std::span<const CharEntry> list) {
    if (list.size() == listed.size() &&
        std::equal(list.begin(), list.end(), listed.begin(),
                   [](const CharEntry& e, const Listed& l) { return l.same_entry(e); }))
        return;
    std::vector<Listed> old = std::move(listed);
    listed.clear();
    const terrain::Terrain* ground = terrain ? &*terrain : nullptr;
    for (const auto& e : list) {
        if (e.slot > 4)
            continue;
        auto match =
            std::find_if(old.begin(), old.end(), [&](const Listed& l) { return l.same_entry(e); });
        if (match != old.end()) {
            listed.push_back(std::move(*match));
            // The last element fills the hole and is then dropped, so an old figure is taken only
            // once: from A, B, C, taking B leaves A, C. A match that is itself the last skips the
            // move, which would assign it to itself.
            if (&*match != &old.back())
                *match = std::move(old.back());
            old.pop_back();
            continue;
        }
        const SlotPlace& at = SLOT_PLACES[e.slot];
        Listed made{
            e.name,   e.level,
            e.wear,   e.slot,
            e.class_, fig::Character(e.class_, cell_of(at.x), cell_of(at.y), 0, MAP, ground)};
        fig::gear::Gear gear;
        if (e.wear)
            gear = fig::gear::Gear::from_list_wear(
                e.class_, std::span<const std::uint8_t, 16>(e.wear->data(), 16));
        for (const auto& w : gear.slots)
            if (w)
                player_models.load_item(ctx, w->group, w->index);
        auto& f = made.figure;
        f.set_gear(gear, player_models);
        f.walker.position = {at.x, at.y, FIGURE_HEIGHT};
        f.walker.facing = at.facing;
        f.display = true;
        f.name = e.name;
        listed.push_back(std::move(made));
    }
    // An emptied slot loses its selection; a slot that now holds another character keeps it, since
    // only the number is looked up.
    if (!listed_at(selected))
        selected.reset();
    if (!listed_at(pointed))
        pointed.reset();
}

// Setting `lines` is what makes the window count as shown for windows_input and frame(). msg_code
// must change with it, as it decides what an Ok leads to.
void CharacterScene::show_message(const texts::Texts& texts, std::uint16_t code) {
    const Message m = message_of(code);
    std::string line(texts.get(m.text));
    if (code == 94) {
        const Listed* l = listed_at(selected);
        line = replace_every(line, "%s", l ? l->name : std::string());
    } else if (code == 131) {
        line = replace_every(line, "%d", "220");
    }
    msg_win.lines = std::vector<std::string>{std::move(line)};
    msg_win.kind = m.kind;
    msg_win.code.text.clear();
    msg_code = code;
}

void CharacterScene::close_message() {
    msg_win.hide();
    msg_win.code.text.clear();
}

// Passes 3 when some character has level 220 or more and a class number below 96, otherwise 2,
// also for an empty list.
void CharacterScene::open_creation() {
    const bool veteran = std::any_of(listed.begin(), listed.end(), [](const Listed& l) {
        return l.level >= 220 && l.class_ < 96;
    });
    char_make.open_with(veteran ? 3 : 2);
}

// Level 219 gets 94, the question that starts the deletion steps; level 220 gets 131, a notice
// whose Ok only closes it.
void CharacterScene::ask_delete(const texts::Texts& texts) {
    const Listed* l = listed_at(selected);
    if (!l)
        return;
    show_message(texts, l->level < 220 ? 94 : 131);
}

// Replaces or closes message 93, which windows_input shows when it returns Create or Delete.
// Deletions and successful creations must return early, because what follows treats the answer as
// a refused creation.
void CharacterScene::take_answer(const texts::Texts& texts, const session::ListAnswer& answer) {
    namespace list = session::list;
    if (const auto* d = std::get_if<list::Deleted>(&answer)) {
        if (d->ok) {
            // Cleared here because the list may still hold the deleted entry, and take_list would
            // then keep it selected.
            selected.reset();
            show_message(texts, 96);
        } else {
            show_message(texts, 137);
        }
        return;
    }
    if (const auto* c = std::get_if<list::Created>(&answer); c && c->ok) {
        close_message();
        return;
    }
    // A refusal: the creation window opens again with the refusal shown.
    open_creation();
    std::string line;
    if (const auto* c = std::get_if<list::Created>(&answer)) {
        show_message(texts, c->full ? 55 : 54);
        return;
    }
    if (const auto* closed = std::get_if<list::ClassClosed>(&answer)) {
        line = fmt::format("本服务器暂未开放创建{}", class_name(closed->class_));
    } else {
        const auto& locked = std::get<list::ClassLocked>(answer);
        if (locked.class_ == 3)
            line =
                fmt::format("需要一个{}级以上的魔法师、剑士或弓箭手才能创建魔剑士", locked.level);
        else if (locked.class_ == 4)
            line = fmt::format("需要一个{}级以上的魔剑士才能创建圣导师", locked.level);
        else
            line = fmt::format("还不能创建{}", class_name(locked.class_));
    }
    msg_win.lines = std::vector<std::string>{std::move(line)};
    msg_win.kind = MsgKind::Ok;
    msg_win.code.text.clear();
    // This text has no code of its own; 54 serves because windows_input gives it no special step,
    // so an answer just closes the window.
    msg_code = 54;
}

// Offers the input to one layer at a time from the top: system menu, message, creation window,
// character bar. An open layer uses up the frame even when it decides nothing. `chosen` stays
// valid throughout because nothing here changes `listed`.
Choice CharacterScene::windows_input(ui::Player& sound, const texts::Texts& texts,
                                     const input::FrameInput& input, float w, float h,
                                     float clock) {
    // 1. The menu's update runs every frame, so its countdown advances.
    const bool menu_live = sys_menu.open || sys_menu.counting != 0;
    // menu_live is read before this call so that a menu closed, or a countdown ended, by the
    // update still claims this frame's input.
    const auto menu = sys_menu.update(texts, input, sound, w, h, clock);
    if (menu_live) {
        using ui::sys_menu::MenuChoice;
        switch (menu) {
            case MenuChoice::ExitGame:
                return choice::ExitGame{};
            case MenuChoice::OtherServer:
                return choice::OtherServer{};
            case MenuChoice::Options:
                log().info("menu: the options window is not available here");
                return choice::Nothing{};
            default:
                return choice::Nothing{};
        }
    }
    // 2.
    if (entering)
        return choice::Nothing{};
    // 3.
    bool free_slot = false;
    for (std::uint8_t s = 0; s < 5; ++s)
        free_slot = free_slot || !listed_at(s);
    const Listed* chosen = listed_at(selected);
    char_ui.create.enabled = free_slot;
    char_ui.connect.enabled = chosen != nullptr;
    char_ui.delete_.enabled = chosen != nullptr;
    // 4.
    if (msg_win.lines) {
        const MsgAnswer a = msg_win.update(input, sound, w, h);
        if (a == MsgAnswer::None)
            return choice::Nothing{};
        // A deletion runs from 94 (question) through 95 (code entry) to 93 (waiting). Only an Ok
        // on 95 with a character still selected returns Delete; other answers, apart from None,
        // close the window and end it.
        if (a == MsgAnswer::Ok && msg_code == 94) {
            show_message(texts, 95);
        } else if (a == MsgAnswer::Ok && msg_code == 95) {
            // The typed code is not sent: the delete request carries only the name.
            if (chosen) {
                std::string name = chosen->name;
                show_message(texts, 93);
                return choice::Delete{std::move(name)};
            }
            close_message();
        } else {
            close_message();
        }
        return choice::Nothing{};
    }
    // 5.
    if (char_make.open) {
        const auto made = char_make.update(input, sound, w, h);
        if (const auto* c = std::get_if<ui::char_make::Create>(&made)) {
            show_message(texts, 93);
            return choice::Create{c->name, c->class_};
        }
        if (const auto* r = std::get_if<ui::char_make::Refused>(&made))
            show_message(texts, r->text);
        return choice::Nothing{};
    }
    // 6.
    using ui::char_win::CharChoice;
    switch (char_ui.update(input, sound, w, h)) {
        case CharChoice::Connect:
            if (chosen)
                return choice::Enter{chosen->name};
            return choice::Nothing{};
        case CharChoice::Menu:
            if (sys_menu.counting == 0)
                sys_menu.open = true;
            return choice::Nothing{};
        case CharChoice::Create:
            open_creation();
            return choice::Nothing{};
        case CharChoice::Delete:
            ask_delete(texts);
            return choice::Nothing{};
        default:
            return choice::Nothing{};
    }
}

std::vector<ui::char_win::BalloonLabel> CharacterScene::balloons(const gfx::Frame& frame) const {
    std::vector<ui::char_win::BalloonLabel> marks;
    for (const auto& l : listed) {
        // The label sits 280 units above the figure's position; a point that does not project gets
        // no label.
        const glm::vec3 p = l.figure.walker.position + glm::vec3(0.0f, 0.0f, 280.0f);
        if (auto at = pick::project(camera, VIEW_RECT, p, frame.base.x, frame.base.y))
            marks.push_back({l.name, at->x, at->y, l.level, l.class_});
    }
    return marks;
}

Choice CharacterScene::frame(Ctx& ctx, ui::Writer& writer, ui::Player& sound,
                             const texts::Texts& texts, const input::FrameInput& input,
                             gfx::Frame& frame, std::span<const CharEntry> list,
                             std::span<const session::ListAnswer> answers, float clock) {
    // 1, 2.
    take_list(ctx, list);
    for (const auto& a : answers)
        take_answer(texts, a);
    // 3. Input.
    const float w = frame.base.x;
    const float h = frame.base.y;
    Choice choice = choice::Nothing{};
    if (msg_win.lines || char_make.open || sys_menu.open) {
        choice = windows_input(sound, texts, input, w, h, clock);
    } else {
        const bool counting = sys_menu.counting != 0;
        choice = windows_input(sound, texts, input, w, h, clock);
        // The scene takes the input only if windows_input chose nothing. The countdown was read
        // before that call, as the update could end it; msg_win.lines is tested again because a
        // button may just have opened a message.
        if (!counting && std::holds_alternative<choice::Nothing>(choice) && !entering &&
            !msg_win.lines) {
            const Listed* chosen = listed_at(selected);
            if (input.has(input::Key::named(input::Key::Kind::Enter)) && chosen) {
                sound.play(CLICK);
                choice = choice::Enter{chosen->name};
            } else if (input.has(input::Key::named(input::Key::Kind::Escape))) {
                sound.play(CLICK);
                if (sys_menu.counting == 0)
                    sys_menu.open = true;
            } else if (input.left_pressed) {
                // Clicks on the character bar are kept from the scene, or pressing a button there
                // would clear the selection it needs. For a base of 640 by 480 the band is
                // floor(453.6) = 453, so the bar covers x from 22 to below 618 and y from 399 to
                // below 453.
                const float band = std::floor(0.945f * h);
                const float x = input.mouse.x;
                const float y = input.mouse.y;
                const bool in_bar = x >= 22.0f && x < w - 22.0f && band - 54.0f <= y && y < band;
                if (!in_bar) {
                    // A first click selects the pointed figure, or clears the selection when none
                    // is pointed at, and its time is kept. After a click at 1000, one at 1400
                    // enters, while one at 1600 exceeds 500 ms and counts as a new first click.
                    // The time is dropped after a double click, so a third click starts afresh.
                    if (last_click && clock - *last_click <= DOUBLE_CLICK_MS) {
                        last_click.reset();
                        if (const Listed* p = listed_at(pointed)) {
                            selected = p->slot;
                            choice = choice::Enter{p->name};
                        }
                    } else {
                        last_click = clock;
                        selected = pointed;
                    }
                }
            }
        }
    }
    // 4. Drawing.
    const float W = static_cast<float>(frame.size.x);
    const float H = static_cast<float>(frame.size.y);
    ui::layout_view(frame);
    if (back_left)
        front::quad(frame, *back_left, OPAQUE_QUAD, 0, 25, 320, 345, {0, 0}, {1, 1},
                    glm::vec4(1.0f));
    if (back_right)
        front::quad(frame, *back_right, OPAQUE_QUAD, 320, 25, 640, 345, {0, 0}, {1, 1},
                    glm::vec4(1.0f));
    // The 3D view must match VIEW_RECT, or picking would miss what is drawn. At 1280 by 960 it is
    // 860 high, starts at y 50 and has an aspect of about 1.49. A frame of no height uses 1
    // instead of dividing by zero.
    const float view_h = 430.0f * H / 480.0f;
    const glm::mat4 mvp = camera.mvp(view_h > 0.0f ? W / view_h : 1.0f);
    frame.view({0.0f, 25.0f * H / 480.0f, W, view_h}, mvp);
    const auto ray = pick::Ray::from_mouse(camera, VIEW_RECT, w, h, input.mouse.x, input.mouse.y);
    for (auto& l : listed) {
        // Whatever z the ticks left, the figure is drawn and picked at the fixed height.
        l.figure.walker.position.z = FIGURE_HEIGHT;
        l.figure.ambient = selected == l.slot ? glm::vec3(1.0f) : glm::vec3(0.0f);
    }
    // Read and zeroed together, so a tick is counted in one frame only; a frame with no tick since
    // the last gets 0.
    const std::uint32_t n = std::exchange(frame_ticks, 0u);
    const terrain::Terrain* ground = terrain ? &*terrain : nullptr;
    if (terrain) {
        terrain::Frustum2D frustum;
        frustum.clip = mvp;
        // The quad is written as constants, not derived from `camera`, so a change to
        // character_camera() does not carry over to it.
        frustum.quad_x = {29.475204f, 126.410225f, 179.113556f, 135.126236f};
        frustum.quad_y = {157.569778f, 254.504807f, 148.853775f, 104.866455f};
        terrain->render(frame, frustum, clock);
        objects.render(frame, *terrain, frustum, rng, effects, &model_effects, n, clock);
    }
    for (auto& l : listed) {
        fig::FigureEffects fx{effects, model_effects, rng, clock, n, ticks, {1, l.slot}};
        fig::render_figure(player_models, pose_scratch, frame, ground, MAP, pointed == l.slot,
                           front::figure_view(l.figure, clock), &fx);
    }
    // Pointing, for the next frame.
    pointed.reset();
    if (ray && !listed.empty()) {
        float best = std::numeric_limits<float>::infinity();
        const glm::vec3 eye = camera.eye();
        for (const auto& l : listed) {
            const glm::vec3 p = l.figure.walker.position;
            // The box is 100 wide, off centre, and 120 high: slot 0 at 12880, 15046, 163 gives x
            // 12820 to 12920, y 14986 to 15086 and z 163 to 283.
            if (!ray_hits_box(ray->origin, ray->end, p + glm::vec3(-60.0f, -60.0f, 0.0f),
                              p + glm::vec3(40.0f, 40.0f, 120.0f)))
                continue;
            const glm::vec3 d = p - eye;
            const float dist = glm::dot(d, d);
            // Where boxes overlap along the ray, the figure nearest the eye wins. Squared
            // distances sort the same way without a root, and a tie keeps the earlier entry.
            if (dist < best) {
                best = dist;
                pointed = l.slot;
            }
        }
    }
    effects.render_joints(frame, clock);
    const glm::mat4 view = camera.view();
    effects.render_sprites(frame, view);
    effects.render_particles_pass(frame, view, 0, clock);
    // The effects' clips are not heard on this screen; emptying them keeps the queue bounded.
    effects.sound_queue.clear();
    const auto marks = balloons(frame);
    // Drawn from back to front, the reverse of the order in which windows_input offers the input,
    // so the window on top is also the one that answers first.
    char_ui.draw_balloons(writer, texts, frame, marks);
    char_ui.draw(input, frame);
    char_make.draw_face(frame);
    char_make.draw(writer, texts, input, frame, clock);
    msg_win.draw(writer, input, frame, clock);
    sys_menu.draw(writer, texts, input, frame);
    return choice;
}

}  // namespace vorn_3d::scenes::character
