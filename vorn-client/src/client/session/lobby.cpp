/*
 * Decides how the lobby goes on without touching the network or the session's phase: which
 * character to enter, whether to create one or give up, and whether a server notice means a kick.
 * The session's character list handler acts on the returned Pick, and its notice handler turns a
 * recognised kick into a reconnect. The random generator passed in is the only state changed here.
 */
#include <vorn_client/client/session/lobby.hpp>

#include <vorn_client/debug.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace vorn_client::client::session {

namespace {

bool listed(const std::vector<proto::msg::CharEntry>& list, std::string_view name) {
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.name == name; });
}

PickGiveUp not_listed(const std::string& wanted) {
    return {fmt::format("created {} but the server does not list it", debug::quoted(wanted))};
}

}  // namespace

Pick pick_character(const std::vector<proto::msg::CharEntry>& list,
                    const std::optional<std::string>& name, bool creating,
                    const std::optional<std::string>& wanted, runner::Random& rng) {
    if (name) {
        if (listed(list, *name))
            return PickEnter{*name};
        // A wanted name was created just before this list was asked for. Giving up here, ahead of
        // the creation branch, keeps a name that never shows up from being created again and
        // again.
        if (wanted)
            return not_listed(*wanted);
        if (!creating) {
            return PickGiveUp{fmt::format("character {} not on the account and creating is off",
                                          debug::quoted(*name))};
        }
        if (list.size() < max_characters)
            return PickCreate{*name};
        return PickGiveUp{fmt::format("character {} not on the account and all {} slots are taken",
                                      debug::quoted(*name), max_characters)};
    }
    if (!list.empty())
        return PickEnter{list.front().name};
    // Pads to four digits, so a draw of 7 gives "bot0007". The draw precedes both checks, so rng
    // advances even when no creation follows.
    auto generated = fmt::format("bot{:04}", rng.uniform(0, 9999));
    if (wanted)
        return not_listed(*wanted);
    if (creating)
        return PickCreate{std::move(generated)};
    return PickGiveUp{"account has no characters and creating is off"};
}

std::optional<end::EndReason> kick_notice(std::string_view text) {
    static constexpr std::string_view kicked = "注意：您已被服务器踢出";
    static constexpr std::string_view elsewhere = "您的账号在别处登录，本次连接断开";
    // The whole text must match byte for byte; a notice with anything added is no kick.
    if (text == kicked)
        return end::EndReason::kicked_by_gm();
    if (text == elsewhere)
        return end::EndReason::logged_in_elsewhere();
    return std::nullopt;
}

std::string class_name(std::uint8_t class_) {
    static constexpr std::array<std::string_view, 5> names{"Dw", "Dk", "Elf", "Mg", "Dl"};
    if (class_ < names.size())
        return std::string(names[class_]);
    // Classes past the table print as their number: 1 gives "Dk", 5 gives "5".
    return fmt::format("{}", class_);
}

}  // namespace vorn_client::client::session
