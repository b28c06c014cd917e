#pragma once
// The fronts the game object drives, in the shapes the game needs of them: the login backdrop
// and the character list. These are stand-ins that draw nothing
// and keep what the game hands them; the real scenes and windows replace them with the same
// operations. Their `next_*` fields let a caller script the
// requests a front answers with.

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

// ------------------------------------------------------------------ the scenes

namespace vorn_3d::scenes::login {

class LoginScene {
public:
    // Loads the backdrop and starts its music.
    explicit LoginScene(Ctx& ctx);
    void tick(float clock);
    void render(Ctx& ctx, gfx::Frame& frame, float clock);

    std::uint64_t ticks = 0;
};

}  // namespace vorn_3d::scenes::login

namespace vorn_3d::scenes::character {

struct Enter {
    std::string name;
    bool operator==(const Enter&) const = default;
};
struct Delete {
    std::string name;
    bool operator==(const Delete&) const = default;
};
struct Create {
    std::string name;
    std::uint8_t class_index = 0;
    bool operator==(const Create&) const = default;
};
struct Exit {
    bool operator==(const Exit&) const = default;
};
struct Other {  // any other request: back to the server list
    bool operator==(const Other&) const = default;
};
using Request = std::variant<Enter, Delete, Create, Exit, Other>;

class CharacterScene {
public:
    explicit CharacterScene(Ctx& ctx);
    void tick(float clock);
    std::optional<Request> frame(Ctx& ctx, text::Text& text, const texts::Texts& texts,
                                 const input::Input& input, gfx::Frame& frame,
                                 const std::vector<vorn_client::proto::msg::CharEntry>& list,
                                 const std::vector<session::ListAnswer>& answers, float clock);

    bool entering = false;
    std::uint64_t ticks = 0;
    std::vector<session::ListAnswer> answers_seen;
    std::optional<Request> next_request;  // scripted: answered once by the next frame
};

}  // namespace vorn_3d::scenes::character
