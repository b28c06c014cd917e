#pragma once
// The world scene's interface in the shape the game needs of it: a stand-in that draws nothing
// and keeps what the game hands it, until the real interface replaces it with the same
// operations.

#include "ctx.hpp"
#include "gfx/frame.hpp"
#include "input.hpp"
#include "session/session.hpp"
#include "text.hpp"
#include "texts.hpp"

#include <vorn_client/client/event.hpp>
#include <vorn_client/client/snapshot.hpp>
#include <vorn_client/proto/msg/types.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vorn_3d::app {
class Game;
}

// ------------------------------------------------------------------ the in-world interface

namespace vorn_3d::ui::interface {

// What a new world scene's interface continues from the previous one: the chat lines, the
// pending skill-in-hand restore and the other talk fields.
struct Talk {
    std::vector<std::string> chat;
    std::optional<std::pair<bool, std::uint8_t>> skill_restore;
    bool operator==(const Talk&) const = default;
};

class Interface {
public:
    // Where the text caret is, in points; none when no text box has the focus.
    std::optional<std::pair<float, float>> caret(const text::Text& text,
                                                 const gfx::Frame& frame) const;
    void give_talk(Talk talk);
    Talk take_talk();

    Talk talk;
    std::optional<std::pair<float, float>> focus_caret;  // scripted caret
};

}  // namespace vorn_3d::ui::interface
