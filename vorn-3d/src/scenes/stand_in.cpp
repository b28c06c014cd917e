#include "scenes/stand_in.hpp"

namespace vorn_3d::ui::interface {

std::optional<std::pair<float, float>> Interface::caret(const text::Text&,
                                                        const gfx::Frame&) const {
    return focus_caret;
}

void Interface::give_talk(Talk t) {
    talk = std::move(t);
}

Talk Interface::take_talk() {
    return std::exchange(talk, {});
}

}  // namespace vorn_3d::ui::interface

