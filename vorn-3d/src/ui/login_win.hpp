#pragma once
// The login screen's 2D layer: the bottom line with the version text, the corner buttons, the
// server list or the account and password window, and a status box over everything. The game
// object calls `frame` once per frame and acts on the answer.

#include "base/input.hpp"
#include "ui/button.hpp"
#include "ui/server_list.hpp"
#include "ui/text_box.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vorn_3d::ui::login_win {

struct None {
    bool operator==(const None&) const = default;
};
// A server-list entry: column 0 a server row (index = row), 1 the open server's sub entry.
struct Server {
    std::uint64_t column = 0;
    std::uint64_t index = 0;
    bool operator==(const Server&) const = default;
};
struct Quit {
    bool operator==(const Quit&) const = default;
};
struct Login {
    std::string account;
    std::string password;
    bool operator==(const Login&) const = default;
};
using LoginAction = std::variant<None, Server, Quit, Login>;

// The status box: `Busy` lines sit lower with no button; a `Notice` has an OK button.
struct LoginStatus {
    enum class Kind : std::uint8_t { Busy, Notice };
    Kind kind = Kind::Busy;
    std::vector<std::string> lines;

    static LoginStatus busy(std::vector<std::string> lines) {
        return {Kind::Busy, std::move(lines)};
    }
    static LoginStatus notice(std::vector<std::string> lines) {
        return {Kind::Notice, std::move(lines)};
    }
    bool operator==(const LoginStatus&) const = default;
};

// The version put into text 456.
inline constexpr std::string_view VERSION = "4.31k";

class LoginUi {
public:
    // Every picture absent (for tests of the rules).
    LoginUi();
    // Loads the window's pictures.
    LoginUi(Ctx& ctx, std::string caption);

    // Replaces both boxes' texts; a given account moves the focus to the password box.
    void set_account(std::string account, std::string password);
    // Shows the account window under `caption`.
    void show_account(std::string caption);
    LoginAction frame(Writer& writer, const texts::Texts& texts, const input::FrameInput& input,
                      gfx::Frame& frame, Player& sound, float clock);

    server_list::ServerList list;
    std::optional<LoginStatus> status;
    TextBox account;
    TextBox password;
    std::string caption;
    gfx::Pic login_back, login_me, deco, message_back;
    std::uint64_t focus = 0;  // 0 the account box, 1 the password box
    Button ok, cancel, menu, credit, notice_ok;
    bool shown = true;
    bool from_list = false;
};

}  // namespace vorn_3d::ui::login_win
