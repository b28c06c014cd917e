/*
 * Builds the login screen's two columns as one flat list of rectangles that hit testing and
 * drawing both walk, so what lights up and what a press chooses share one geometry. The list is
 * made anew from `names` and `open` on each call. A hit only reports the entry; setting `open` is
 * left to the caller.
 */
#include "ui/server_list.hpp"

#include <cmath>

namespace vorn_3d::ui::server_list {

void ServerList::set_names(std::vector<std::string> list) {
    if (list.size() > 10)
        list.resize(10);
    names = std::move(list);
    open.reset();
}

std::vector<ServerEntry> ServerList::entries() const {
    std::vector<ServerEntry> out;
    out.push_back({2, 0, 0, 0, 190, 90, 120, 22});
    // Rows are 30 apart and 22 high, so the tenth spans 390 to 412 and a press in the gap between
    // two rows hits nothing.
    for (std::size_t i = 0; i < names.size(); ++i)
        out.push_back({0, i, 1, i, 190, 120.0f + 30.0f * static_cast<float>(i), 120, 22});
    // An `open` past the end of `names` leaves the second column out, which keeps `render` from
    // indexing `names` with it.
    if (open && *open < names.size()) {
        out.push_back({2, 0, 2, *open, 330, 90, 120, 22});
        out.push_back({1, *open, 3, 0, 330, 120, 120, 22});
    }
    return out;
}

std::optional<Hit> ServerList::hit(float px, float py) const {
    for (const auto& e : entries())
        if (e.contains(px, py))
            return e.choice == 2 ? std::nullopt : std::optional<Hit>(Hit{e.choice, e.value});
    return std::nullopt;
}

void ServerList::render(gfx::Frame& frame, Writer& writer, float mouse_x, float mouse_y) const {
    layout_view(frame);
    const float w = frame.base.x, h = frame.base.y;
    const float mx = std::floor(mouse_x * 640.0f / w);
    const float my = std::floor(mouse_y * 480.0f / h);
    const auto list = entries();
    if (background.tex) {
        for (const auto& e : list) {
            frame.bitmap(*background.tex, state::OPAQUE, {e.x, e.y, e.w, e.h},
                         {0.0f, 0.0f, 0.83203125f, 1.0f}, WHITE);
            // The open server's row stays lit wherever the mouse is.
            const bool lit =
                (e.choice != 2 && e.contains(mx, my)) || (e.label == 1 && open && e.index == *open);
            if (lit)
                frame.bitmap(*background.tex, state::GLOW, {e.x, e.y, e.w, e.h},
                             {0.0f, 0.0f, 0.83203125f, 1.0f}, {0.8f, 0.6f, 0.4f, 1.0f});
        }
    }
    constexpr glm::vec4 gold{1.0f, 0.85f, 0.5f, 1.0f};
    const float s = small_size(w);
    for (const auto& e : list) {
        std::string_view label = e.label == 0   ? HEADER
                                 : e.label == 3 ? SUB_ENTRY
                                                : std::string_view(names[e.index]);
        const glm::vec4 colour = e.label == 0 || e.label == 2 ? gold : WHITE;
        const float tw = writer.width(label, s);
        // Centres the label in the 120-wide entry. A text 101 wide in an 800-wide frame becomes 80
        // interface units, half is 40, so it starts at e.x + 20.
        const float x = e.x + 60.0f - std::floor(std::floor(std::floor(tw) * 640.0f / w) / 2.0f);
        interface::draw::text(writer, frame, label, colour, {0.0f, 0.0f, 0.0f, 0.0f}, x,
                              e.y + 5.0f);
    }
}

}  // namespace vorn_3d::ui::server_list
