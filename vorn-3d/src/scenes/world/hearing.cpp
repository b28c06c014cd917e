/*
 * Turns the session's events and queued notices into text numbers, clip numbers, balloons and
 * flags for the scene to act on; nothing is kept between calls. The event passes walk the span
 * front to back and pick their own alternatives out of the variant, so results of one kind keep
 * arrival order. The longest path is the balloon one: the text is filtered first, then its speaker
 * is looked up by name, then the speaker must be among the drawn targets, and last the speaker
 * tables give colour and guild line. The window reset differs in that it edits its argument in
 * place.
 */
#include "scenes/world/hearing.hpp"

#include "ui/draw.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace vorn_3d::scenes::world::hearing {

namespace {

namespace ev = vorn_client::client::events;
namespace msg = vorn_client::proto::msg;

// Calls `f` for the events holding a `T`, in span order, and passes over the rest; with no match
// `f` is not called.
template <class T, class F>
void each(std::span<const Event> events, F&& f) {
    for (const auto& event : events)
        if (const auto* e = std::get_if<T>(&event))
            f(*e);
}

// Both ranges include their ends: 100, 110, 201 and 259 give false, while 111, 200 and 260 give
// true.
bool talking_kind(std::uint16_t class_) {
    return !((class_ >= 100 && class_ <= 110) || (class_ >= 201 && class_ <= 259));
}

}  // namespace

std::vector<std::string> notice_lines(std::span<const PendingLine> notices,
                                      const texts::Texts& texts) {
    std::vector<std::string> out;
    out.reserve(notices.size());
    for (const auto& [number, args] : notices)
        out.push_back(ui::interface::draw::format(texts.get(number), args));
    return out;
}

std::optional<std::uint16_t> pickup_clip(const msg::Pickup& pickup) {
    if (std::holds_alternative<msg::PickupGold>(pickup))
        return 29;
    const auto* item = std::get_if<msg::PickupItem>(&pickup);
    // A pick-up that is neither gold nor an item has no clip, and the intake then queues no sound.
    if (!item)
        return std::nullopt;
    switch (item->item.code()) {
    case 7181: case 7182: case 7184: case 6159: case 7190: case 7199: case 6174: case 6175:
        return 69;
    case 7209: return 721;
    default: return 29;
    }
}

bool resets(std::span<const Event> events) {
    return std::any_of(events.begin(), events.end(), [](const Event& e) {
        return std::holds_alternative<ev::Died>(e) || std::holds_alternative<ev::Relocated>(e);
    });
}

// An open trade keeps its panels and the carried item; the two repair fields are cleared in every
// case.
void reset_windows(WindowReset& w) {
    if (w.open != WindowReset::Open::Trade) {
        w.npc_panel = false;
        w.npc_panel2 = false;
        if (w.open == WindowReset::Open::Other) {
            w.open = WindowReset::Open::None;
            // Sources 1 to 254 are let go by writing 255; a source of 0 stays as it is.
            if (w.carried >= 1 && w.carried <= 254)
                w.carried = 255;
        }
    }
    w.repair_step = 0;
    w.repair_mode = 0;
}

std::optional<std::uint16_t> server_notice(std::span<const Event> events) {
    std::optional<std::uint16_t> out;
    each<ev::ServerCommand>(events, [&](const auto& e) {
        // A later command overwrites an earlier one. Argument 19 gives text 669, and 20 jumps to
        // the second range at 830.
        if (e.kind == 1)
            out = static_cast<std::uint16_t>(e.arg < 20 ? 650 + e.arg : 810 + e.arg);
    });
    return out;
}

std::optional<BalloonText> balloon_text(std::string_view text) {
    // The first character alone decides: "#hi" becomes "hi" marked hashed, while "a#b" passes
    // unchanged. An empty text matches no prefix and still gives a balloon text.
    if (text.starts_with('~') || text.starts_with('@'))
        return std::nullopt;
    if (text.starts_with('#'))
        return BalloonText{std::string(text.substr(1)), true};
    return BalloonText{std::string(text), false};
}

std::string guild_title(std::string_view guild, bool master, const texts::Texts& texts) {
    return fmt::format("[{}] {}", guild, texts.get(master ? 1300 : 1330));
}

std::optional<select::Target> find_speaker(std::string_view name, const Speakers& speakers) {
    if (speakers.me && *speakers.me == name)
        return select::Target{select::HERO, 0};
    // The map runs in ascending id, so the first match is the lowest id. Names must match exactly.
    for (const auto& [id, player] : speakers.players)
        if (player.name == name)
            return select::Target{select::PLAYER, id};
    for (const auto& [id, npc] : speakers.npcs)
        if (talking_kind(npc.class_) && npc.name == name)
            return select::Target{select::MONSTER, id};
    return std::nullopt;
}

std::vector<Balloon> balloons(std::span<const Event> events, const Speakers& speakers,
                              std::span<const select::Target> drawn, const texts::Texts& texts) {
    std::vector<Balloon> out;
    // Leaves the balloon without a guild line, and `same_guild` false, when the speaker has no
    // guild or the guild's name is not known yet.
    auto guild_line = [&](const std::optional<std::pair<std::uint32_t, bool>>& guild,
                          Balloon& b) {
        if (!guild)
            return;
        auto it = speakers.guild_names.find(guild->first);
        if (it == speakers.guild_names.end())
            return;
        b.guild_line = guild_title(it->second, guild->second, texts);
        b.same_guild = speakers.our_guild && speakers.our_guild->first == guild->first;
    };
    each<ev::Chat>(events, [&](const auto& e) {
        auto text = balloon_text(e.text);
        if (!text)
            return;
        auto owner = find_speaker(e.name, speakers);
        if (!owner)
            return;
        // The hero is looked up with id 0, so the drawn list must carry the hero under that id
        // too.
        if (std::find(drawn.begin(), drawn.end(),
                      owner->kind == select::HERO ? select::Target{select::HERO, 0} : *owner) ==
            drawn.end())
            return;
        Balloon b;
        b.owner = *owner;
        b.name = e.name;
        if (owner->kind == select::HERO) {
            b.colour = 3;
            guild_line(speakers.our_guild, b);
        } else if (owner->kind == select::PLAYER) {
            // `at` cannot throw here, since `find_speaker` took the id from this same map.
            const auto& p = speakers.players.at(owner->id);
            b.colour = p.status;
            guild_line(p.guild, b);
        } else {
            b.colour = speakers.npcs.at(owner->id).colour;
        }
        b.log = text->hashed;
        b.text = std::move(*text);
        out.push_back(std::move(b));
    });
    return out;
}

// The passes group the answers by kind: a guild answer that arrived before a trade's end still
// comes after it in the result.
std::vector<std::uint16_t> answer_texts(std::span<const Event> events) {
    std::vector<std::uint16_t> out;
    each<ev::TradeEnded>(events, [&](const auto& e) {
        if (e.outcome == 2)
            out.push_back(492);
        else if (e.outcome == 1)
            out.push_back(494);
    });
    each<ev::GuildAnswered>(events, [&](const auto& e) {
        // Answer 3 gives 503 + 7 = 510. From answer 6 up the code is used instead, so code 4 gives
        // 507 and a code above 7 gives no text.
        static constexpr std::uint16_t offsets[] = {1, 0, 2, 7, 4, 5};
        if (e.answer < 6)
            out.push_back(static_cast<std::uint16_t>(503 + offsets[e.answer]));
        else if (e.code <= 7)
            out.push_back(static_cast<std::uint16_t>(503 + e.code));
    });
    each<ev::PartyAnswered>(events, [&](const auto& e) {
        static constexpr std::uint16_t texts_of[] = {497, 498, 499, 500, 501, 535};
        if (e.answer < 6)
            out.push_back(texts_of[e.answer]);
    });
    return out;
}

// The intake dereferences the result for actions 128 to 130 without a check, so those three must
// keep a name.
std::optional<std::string_view> pose_name(std::uint8_t action) {
    switch (action) {
    case 128: return "Sit";
    case 129: return "Lean";
    case 130: return "Heal";
    default: return std::nullopt;
    }
}

}  // namespace vorn_3d::scenes::world::hearing
