// Whether the pointer lies over some part of the in-world interface; the world leaves what is
// under the pointer alone while it does.

#include "ui/interface/interface.hpp"

#include <algorithm>
#include <cmath>

namespace vorn_3d::ui::interface {

namespace {

bool in(glm::vec2 p, float x0, float y0, float x1, float y1) {
    return msg_box::within(p.x, p.y, x0, y0, x1, y1);
}

// The minimap's diamond, in window pixels.
bool over_minimap(const Interface& ui, float frame_width, glm::vec2 px) {
    const float size = std::round(frame_width * 160.0f / 640.0f);
    // A zero size would make unit zero and the divisions below meaningless.
    if (!(size > 0.0f))
        return false;
    const WindowFlags& w = ui.windows;
    // The right edge in layout units, moved left past the open panels. It has to equal the
    // right_edge handed to MiniMap::render, or the area tested parts from the diamond drawn.
    float edge = 640.0f;
    if (w.character)
        edge = w.inventory ? 260.0f : 450.0f;
    else if (w.inventory)
        edge = w.npc_panel ? 260.0f : 450.0f;
    else if (w.npc_panel || w.npc_panel2 || w.party || w.guild)
        edge = 450.0f;
    const float left = ui.minimap.left ? 0.0f : std::round(frame_width * edge / 640.0f) - size;
    const float unit = size / 512.0f;
    const float a = (px.x - left - size / 2.0f) / unit;
    const float b = (px.y - size / 2.0f) / unit;
    const float u = (a + b) / 2.0f + 128.0f;
    const float v = (a - b) / 2.0f + 128.0f;
    return u >= 0.0f && u < 256.0f && v >= 0.0f && v < 256.0f;
}

}  // namespace

bool Interface::mouse_on_window(const gfx::Frame& frame, const input::FrameInput& input,
                                const HeroSummary& hero) const {
    if (!has_area(frame))
        return false;
    // Layout coordinates serve the fixed boxes below; the minimap test needs the raw window pixels
    // instead.
    const glm::vec2 p = layout_point(frame, input.mouse);
    const auto W = static_cast<std::uint32_t>(frame.base.x);
    // 1 to 6: the middle boxes of NPC windows and requests.
    if (const auto* t = npc<trainer::Trainer>()) {
        if (t->page == 2 ? in(p, 260, 0, 450, 433) : in(p, 213, 90, 426, 290))
            return true;
    }
    // These heights are those of the boxes in msg_box: render_small covers 60 to 124, and
    // render_question with three rows covers 100 to 230.
    if (const auto* t = npc<trade::TradeBox>()) {
        if ((t->message || t->entry) && in(p, 213, 60, 426, 124))
            return true;
        if (t->asking && in(p, 213, 100, 426, 230))
            return true;
    }
    if ((trade_request || party_request) && in(p, 213, 60, 426, 124))
        return true;
    if (const auto* g = npc<guild_master::GuildMaster>();
        g && g->note != guild_master::NONE && in(p, 213, 60, 426, 124))
        return true;
    // 7: the bottom bar's strip.
    if (p.y >= 432.0f)
        return true;
    // 8 to 10: the side panels.
    if ((windows.party || windows.character || windows.guild || windows.npc_panel2) &&
        in(p, 450, 0, 640, 433))
        return true;
    if (windows.inventory) {
        // The inventory gives up the right-hand place to the party or character panel and moves
        // one panel width, 190, to the left.
        const float l = (windows.party || windows.character) ? 260.0f : 450.0f;
        if (in(p, l, 0, l + 190.0f, 433))
            return true;
    }
    if (windows.npc_panel && in(p, 260, 0, 450, 433))
        return true;
    // 11: the question box.
    if (question) {
        const float h = W < 720 ? 14.0f : W < 912 ? 15.0f : W < 1152 ? 16.0f : 17.0f;
        // Only lines with text add to the height: at width 1024 two of them give 2 * 16 + 63 = 95.
        const auto n = static_cast<std::size_t>(
            std::count_if(question->box.lines.begin(), question->box.lines.end(),
                          [](const std::string& l) { return !l.empty(); }));
        const float top = question_top(h, n);
        if (in(p, 214, top, 427, top + h * static_cast<float>(n) + 63.0f))
            return true;
    }
    // 12: the chat line.
    if (chat_line.open && in(p, 186, 415, 454, 444))
        return true;
    // 13: the move list.
    if (windows.move_list) {
        // This edge and the row height below repeat move_list::layout, with 1 added for the
        // panel's left margin (190 becomes 191). Change both together.
        const float x = W < 720 ? 191.0f : W < 912 ? 171.0f : W < 1152 ? 151.0f : 131.0f;
        const std::uint32_t s = W < 912 ? 10u : W < 1152 ? 11u : 12u;
        // Keeps the divisor of the row height at 1 or more.
        const std::uint32_t wp = std::max<std::uint32_t>(
            static_cast<std::uint32_t>(std::max(frame.base.x, 1.0f)), 1u);
        // Whole-number division, as in the layout: at width 1024 it is 7040 / 1024 = 6, plus 2
        // makes 8.
        const float row = static_cast<float>(s * 640u / wp + 2u);
        if (in(p, 1, 1, x, 61.0f + static_cast<float>(move_list.rows.size()) * row))
            return true;
    }
    // 14: a press a window took, held on.
    if (click_held && input.left_held)
        return true;
    // 15: the minimap.
    if (minimap.shown && minimap.picture && over_minimap(*this, frame.base.x, input.mouse))
        return true;
    // 16 to 21: boxes in the middle.
    if (const auto* c = npc<chaos::Chaos>()) {
        if (c->choosing && in(p, 213, 60, 426, 370))
            return true;
        if (c->confirming && in(p, 213, 100, 426, 230))
            return true;
    }
    if (const auto* s = npc<shop::Shop>(); s && s->asking && in(p, 213, 100, 426, 230))
        return true;
    if (!std::holds_alternative<std::monostate>(notice_box) && in(p, 213, 60, 426, 435))
        return true;
    if (chaos_entry && in(p, 213, 100, 426, 270))
        return true;
    if (event_result) {
        // The bottoms follow MessageBox::render_result: 4 middle pieces end at 65 + 160 + 5 = 230,
        // and 7 end at 350.
        const float bottom =
            std::holds_alternative<castle_run::ChaosResult>(*event_result) ? 230.0f : 350.0f;
        if (in(p, 213, 60, 426, bottom))
            return true;
    }
    if (menu_open && in(p, 260, 60, 380, 202))
        return true;
    // 22: the options window.
    if (options_page != 255 && options::mouse_on(options_page, p.x, p.y))
        return true;
    // 23: the skill bar.
    return skill_bar.under_mouse(hero.skills, skill_table, p.x, p.y).kind !=
           skill_bar::Hit::Kind::Nothing;
}

}  // namespace vorn_3d::ui::interface
