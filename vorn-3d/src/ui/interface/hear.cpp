// Following the session: heard lines, the party, guild, trade and kiln copies, the answers to
// mixes, revivals and event entries, the caret, the talk kept across maps, the party pointer
// and the gauges of the own character.

#include "ui/interface/interface.hpp"

#include "items/convert.hpp"
#include "items/value.hpp"
#include "ui/interface/bar.hpp"

#include <vorn_client/client/snapshot.hpp>

#include <algorithm>
#include <limits>

namespace vorn_3d::ui::interface {

namespace {

constexpr float WRAP = 180.0f;
constexpr std::uint16_t WHISPER_CLIP = 38;

template <class... F>
struct overloaded : F... {
    using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;

}  // namespace

std::uint64_t next_level_exp(std::uint16_t level) {
    const std::uint16_t l = std::min<std::uint16_t>(level, 65534);
    return bar::exp_at_level(static_cast<std::uint16_t>(l + 1));
}

Status Status::of(const vorn_client::client::Me& me, std::uint8_t x, std::uint8_t y) {
    Status s;
    s.next_exp = next_level_exp(me.level);
    s.exp = me.exp;
    s.level = me.level;
    s.life = me.life;
    s.max_life = me.max_life;
    s.mana = me.mana;
    s.max_mana = me.max_mana;
    s.x = x;
    s.y = y;
    s.strength = me.strength;
    s.agility = me.agility;
    s.vitality = me.vitality;
    s.energy = me.energy;
    s.command = me.command;
    s.points = me.points;
    s.class_ = std::min<std::uint8_t>(me.class_ >> 5, 4);
    s.stage = (me.class_ & 0x08) ? 3 : (me.class_ & 0x10) ? 2 : 1;
    return s;
}

mix::check::ItemRules program_mix_rules() {
    mix::check::ItemRules rules;
    rules.convert = [](const items::ItemTable& table, std::uint8_t group, std::uint8_t index,
                       std::uint32_t options) {
        const auto c = items::convert::convert(table, group, index, options, 0);
        return mix::check::ItemFacts{c.options, c.need_level};
    };
    rules.value = [](const items::ItemTable& table, const vorn_client::items::Item& item) {
        const std::uint64_t v = items::value::price(table, item, 0);
        return static_cast<std::int32_t>(
            std::min<std::uint64_t>(v, std::numeric_limits<std::int32_t>::max()));
    };
    return rules;
}

void Interface::hear(const Writer& writer, const gfx::Frame& frame, std::span<const Heard> heard,
                     std::uint16_t level, Player& sound) {
    if (!has_area(frame))
        return;
    const float size = text_size(frame.base.x);
    const float width = frame.base.x;
    for (const Heard& h : heard)
        std::visit(overloaded{
                       [&](const SystemLine& l) {
                           chat_log.push_wrapped("", l.text, 1, writer, size, width, WRAP);
                       },
                       [&](const vorn_client::client::events::Notice& n) {
                           notices.hear(n.text, writer, size);
                       },
                       [&](const vorn_client::client::events::Chat& c) {
                           if (const auto m = chat::marked(c.text))
                               chat_log.push_wrapped(c.name, m->first, m->second, writer, size,
                                                     width, WRAP);
                       },
                       [&](const vorn_client::client::events::Whisper& w) {
                           if (chat_line.block_whispers)
                               return;
                           chat_line.whispered_by(w.name, level);
                           if (sound_settings.whisper)
                               sound.play(WHISPER_CLIP);
                           chat_log.push_wrapped(w.name, w.text, 0, writer, size, width, WRAP);
                       },
                   },
                   h);
}

void Interface::hear(const Writer& writer, const gfx::Frame& frame,
                     std::span<const vorn_client::client::Event> events, std::uint16_t level,
                     Player& sound) {
    namespace ev = vorn_client::client::events;
    std::vector<Heard> heard;
    for (const auto& e : events) {
        if (const auto* n = std::get_if<ev::Notice>(&e))
            heard.emplace_back(*n);
        else if (const auto* c = std::get_if<ev::Chat>(&e))
            heard.emplace_back(*c);
        else if (const auto* w = std::get_if<ev::Whisper>(&e))
            heard.emplace_back(*w);
    }
    hear(writer, frame, heard, level, sound);
}

void Interface::system_line(std::string text) {
    push_line(std::move(text), 1);
}

void Interface::follow_party(std::vector<party::Entry> members,
                             const std::optional<std::string>& asker, std::string_view own) {
    party_members = std::move(members);
    if (own_name != own)
        own_name = own;
    if (!asker) {
        party_request.reset();
        party_answered.reset();
    } else if (!party_request && party_answered != *asker) {
        party_request = *asker;
    }
}

std::uint8_t Interface::follow_guild(std::optional<guild::GuildRecord> record,
                                     const std::optional<std::string>& asker,
                                     const texts::Texts& texts) {
    if (!record && guild_data && windows.guild) {
        windows.guild = 0;
        guild_win = guild::GuildWin{};
        if (question && question->kind == QuestionKind::Disband)
            question.reset();
    }
    guild_data = std::move(record);
    if (!asker) {
        guild_asker.reset();
        if (question && question->kind == QuestionKind::GuildRequest)
            question.reset();
        return 2;
    }
    if (question && question->kind == QuestionKind::GuildRequest && question->asker == *asker)
        return 2;
    if (guild_asker == *asker)
        return 2;
    if (question) {
        guild_asker = *asker;
        return 0;
    }
    question = AskedQuestion{
        Question{{*asker, std::string(ui::game_text(texts, 429))}, {}, true, Question::NONE},
        QuestionKind::GuildRequest, *asker};
    return 2;
}

ItemAction Interface::follow_trade(const std::optional<vorn_client::trade::Trade>& trade,
                                   const std::optional<std::string>& asker, Player& sound) {
    if (trade) {
        if (auto* t = npc<trade::TradeBox>()) {
            const auto [boxes, accept] = t->follow(*trade);
            if (boxes)
                sound.play(clip::ITEM);
            if (accept)
                sound.play(clip::CLICK);
        } else {
            trade::TradeBox box;
            box.follow(*trade);
            open_beside_inventory(std::move(box), sound);
        }
    } else if (npc_is(NpcKind::Trade)) {
        npc_window.reset();
        windows.npc_panel = 0;
        windows.npc_panel2 = 0;
        carried.drop();
        windows.inventory = 0;
    }
    if (!asker) {
        trade_request.reset();
        trade_answered.reset();
        return action::pack(action::NONE);
    }
    if (trade_request)
        return action::pack(action::NONE);
    if (trade_answered == *asker)
        return action::pack(action::NONE);
    if (npc_is(NpcKind::Harmony)) {
        trade_answered = *asker;
        return action::pack(24);
    }
    trade_request = *asker;
    carried.drop();
    return action::pack(action::NONE);
}

void Interface::follow_chaos(const std::optional<std::vector<grid::Record>>& contents,
                             const items::ItemTable& table) {
    if (auto* c = npc<chaos::Chaos>()) {
        if (!contents) {
            close_npc_window();
            return;
        }
        if (*contents != c->items) {
            c->items = *contents;
            // The window offers eight kinds; any other is left unchecked, never looked up.
            if (c->kind < mix::MixTable::kinds)
                c->recheck(chaos_window, {table, mix_rules});
        }
    } else if (auto* h = npc<harmony::Harmony>()) {
        if (!contents)
            close_npc_window();
        else
            h->items = *contents;
    }
}

void Interface::open_chaos(std::uint16_t npc_id, const items::ItemTable& table, Player& sound) {
    chaos::Chaos c;
    c.npc = npc_id;
    c.recheck(chaos_window, {table, mix_rules});
    open_beside_inventory(std::move(c), sound);
}

void Interface::open_beside_inventory(NpcWindow w, Player& sound) {
    npc_window = std::move(w);
    carried.drop();
    windows = WindowFlags{};
    windows.inventory = 1;
    windows.npc_panel = 1;
    sound.play(clip::CLICK);
    sound.play(clip::WINDOW);
}

void Interface::mixed(std::uint8_t answer, const texts::Texts& texts, Player& sound) {
    if (auto* c = npc<chaos::Chaos>()) {
        if (answer == 2) {
            c->mixing = 0;
        } else if (answer == 0) {
            c->mixing = 2;
            pending_texts.push_back(594);
        } else if (answer == 1) {
            c->mixing = 2;
            push_line(std::string(ui::game_text(texts, 595)), 1);
            sound.play(87);
            sound.play(69);
        }
    } else if (auto* h = npc<harmony::Harmony>()) {
        for (auto& m : h->mixed(answer, texts))
            push_line(std::move(m.text), m.kind);
        if (answer == 1) {
            sound.play(87);
            sound.play(69);
        }
    }
}

void Interface::revived(std::uint8_t answer, Player& sound) {
    if (answer == 0 && npc_is(NpcKind::Trainer)) {
        pending_texts.push_back(1208);
        sound.play(87);
        sound.play(68);
    }
}

void Interface::square_answered(std::uint8_t answer) {
    if (npc_is(NpcKind::Square))
        close_npc_window();
    static constexpr std::array<std::uint64_t, 5> TEXTS{677, 678, 686, 687, 679};
    if (answer < TEXTS.size())
        notice_box = TEXTS[answer];
}

std::optional<std::string> Interface::party_pointed(const gfx::Frame& frame,
                                                    const input::FrameInput& input,
                                                    std::uint8_t hero_class,
                                                    const HeroSummary& hero) const {
    if (windows.party || !has_area(frame) || (hero_class != 0 && hero_class != 2))
        return std::nullopt;
    const std::uint64_t chosen = skill_bar.chosen;
    if (chosen >= 120 || chosen >= hero.skills.skills.size())
        return std::nullopt;
    static constexpr std::array<std::uint8_t, 5> AIMED{15, 16, 26, 27, 28};
    const std::uint8_t skill = hero.skills.skills[chosen];
    if (std::find(AIMED.begin(), AIMED.end(), skill) == AIMED.end())
        return std::nullopt;
    int shown = 0;
    for (const bool open : {windows.character != 0, windows.inventory != 0, windows.npc_panel != 0,
                            windows.npc_panel2 != 0, windows.guild != 0})
        shown += open ? 1 : 0;
    const float start = shown == 0 ? 590.0f : shown == 1 ? 400.0f : 210.0f;
    const glm::vec2 p = layout_point(frame, input.mouse);
    if (p.x < start - 3.0f || p.x > start + 50.0f)
        return std::nullopt;
    for (std::size_t i = 0; i < party_members.size(); ++i) {
        const float top = 5.0f + 19.0f * static_cast<float>(i);
        if (party_members[i].shown && p.y >= top && p.y <= top + 19.0f)
            return party_members[i].name;
    }
    return std::nullopt;
}

}  // namespace vorn_3d::ui::interface
