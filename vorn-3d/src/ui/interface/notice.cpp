/*
 * Queues notices and draws them as centred rows. hear measures a text, pushes it as one or two
 * lines and restarts the countdown that tick runs down; the blank lines tick then pushes move
 * older ones up and out. A line's row is its place in the queue, so blanks take up height too.
 */
#include "ui/interface/notice.hpp"

#include "ui/interface/utf8.hpp"

#include <cmath>

namespace vorn_3d::ui::interface::notice {

// Measures the growing prefix after each whole character and keeps the last cut that fitted. An
// empty text gives none.
std::optional<std::size_t> split_notice(std::string_view text, const Writer& writer, float size) {
    std::optional<std::size_t> cut;
    for (std::size_t i = 0; i < text.size();) {
        i += utf8::char_len(text, i);
        if (writer.width(text.substr(0, i), size) >= SPLIT_WIDTH)
            break;
        cut = i;
    }
    return cut;
}

void Notices::push(std::string text, std::uint8_t kind) {
    if (lines.size() >= MAX_LINES)
        lines.pop_front();
    lines.push_back({std::move(text), kind});
}

void Notices::hear(std::string_view text, const Writer& writer, float size) {
    if (writer.width(text, size) >= SPLIT_WIDTH) {
        // Without a cut the first line is empty and the second holds everything. The second part
        // is not split again, however wide.
        const std::size_t p = split_notice(text, writer, size).value_or(0);
        push(std::string(text.substr(0, p)), 0);
        push(std::string(text.substr(p)), 0);
    } else {
        push(std::string(text), 0);
    }
    countdown = IDLE_TICKS;
}

void Notices::tick() {
    ++blink;
    if (countdown > 0) {
        // The blank comes on the tick after zero is reached, so 301 ticks after a restart.
        --countdown;
    } else {
        push({}, 0);
        countdown = IDLE_TICKS;
    }
}

void Notices::render(Writer& writer, gfx::Frame& frame) const {
    const float s = draw::small_size(frame.base.x);
    const float to_layout = frame.base.x > 0.0f ? 640.0f / frame.base.x : 1.0f;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Notice& n = lines[i];
        if (n.text.empty())
            continue;
        // Heard notices alternate between five ticks at half opacity and five at full.
        const glm::vec4 colour = n.kind == 0
                                     ? glm::vec4{1.0f, 0.784f, 0.314f, blink % 10 < 5 ? 0.502f : 1.0f}
                                     : glm::vec4{0.392f, 1.0f, 0.784f, 1.0f};
        const auto half =
            static_cast<std::int64_t>(std::trunc(std::floor(writer.width(n.text, s)) * to_layout)) / 2;
        draw::bold_text(writer, frame, n.text, colour, {0.0f, 0.0f, 0.0f, 0.502f},
                        320.0f - static_cast<float>(half), 300.0f + 13.0f * static_cast<float>(i));
    }
}

}  // namespace vorn_3d::ui::interface::notice
