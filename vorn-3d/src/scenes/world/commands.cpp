/*
 * Carries out one typed chat line and splits the result in two: requests go out at once through
 * the LinePort, while changes to the scene and interface are returned as LineEffects for the
 * caller to apply. run_line first notes move words and whisper switches, then tests the line's
 * first word as a trade, party and guild command, in that order. A line matching none of the three
 * goes to the port unchanged. The scene is only read, so adjacency and facing are judged on the
 * positions the caller put in it.
 */
#include "scenes/world/commands.hpp"

#include <vorn_client/terrain.hpp>
#include <vorn_client/text/unicode.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vorn_3d::scenes::world::commands {

namespace {

using vorn_client::text::is_white_space;
using vorn_client::text::utf8_step;
// Trade, party and guild requests are refused on the fortress event's maps.
using vorn_client::terrain::fortress_map;

// The sizes are compared first because this form of std::equal reads as many characters from b as
// a has. Only A to Z are folded; other bytes must match exactly.
bool ascii_equal_nocase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// A text of the table, the empty text when the table is too short.
std::string_view text_or_empty(const texts::Texts& texts, std::size_t n) { return texts.get(n); }

// The same cell counts as adjacent, and so do diagonals: (10, 10) reaches (11, 9) but not (12,
// 10).
bool adjacent(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2) {
    return std::abs(int(x1) - int(x2)) <= 1 && std::abs(int(y1) - int(y2)) <= 1;
}

// The pointer leads into scene.characters, so it is good only while that vector is unchanged.
const Figure* find(const LineScene& scene, std::uint16_t id) {
    for (const auto& figure : scene.characters)
        if (figure.id == id)
            return &figure;
    return nullptr;
}

}  // namespace

std::string_view command_word(std::string_view line) {
    std::size_t at = 0;
    // The line's size stands for "no word begun yet", since no character can start there. Bytes
    // that are not valid UTF-8 count as part of a word. For "  /pt bob" the result is "/pt", a
    // view into the caller's line.
    std::size_t begin = line.size();
    while (at < line.size()) {
        auto step = utf8_step(line, at);
        bool space = step.valid && is_white_space(step.code_point);
        if (!space && begin == line.size())
            begin = at;
        else if (space && begin != line.size())
            return line.substr(begin, at - begin);
        at += step.length;
    }
    return begin == line.size() ? std::string_view{} : line.substr(begin);
}

bool is_move_line(std::string_view line) {
    if (line.empty() || line.front() != '/')
        return false;
    // Leading white space after the slash is skipped as well, so "/ move" is also a move line.
    auto word = command_word(line.substr(1));
    if (word.size() >= 16)
        return false;
    return ascii_equal_nocase(word, "yd") || ascii_equal_nocase(word, "move") ||
           word == "\xE7\xA7\xBB\xE5\x8A\xA8";
}

bool is_trade_word(std::string_view word, const texts::Texts& texts) {
    return ascii_equal_nocase(word, "/trade") || word == text_or_empty(texts, 258) ||
           word == text_or_empty(texts, 259);
}

bool is_party_word(std::string_view word, const texts::Texts& texts) {
    return ascii_equal_nocase(word, "/pt") || ascii_equal_nocase(word, "/party") ||
           word == text_or_empty(texts, 256);
}

bool is_guild_word(std::string_view word, const texts::Texts& texts) {
    return ascii_equal_nocase(word, "/guild") || word == text_or_empty(texts, 254);
}

std::uint8_t direction_number(float facing) {
    auto n = static_cast<std::int64_t>(std::trunc((facing + 22.5f) / 45.0f + 1.0f));
    return static_cast<std::uint8_t>(n & 7);
}

std::optional<std::uint16_t> facing_player(const LineScene& scene) {
    if (!scene.hero)
        return std::nullopt;
    const auto& hero = *scene.hero;
    if (scene.pointed) {
        // Pointing at something settles the matter: a pointed target that is no player, or is too
        // far away, gives none and does not fall back to the search below.
        if (scene.pointed->kind != select::PLAYER)
            return std::nullopt;
        const auto* figure = find(scene, scene.pointed->id);
        if (figure && adjacent(figure->x, figure->y, hero.x, hero.y))
            return figure->id;
        return std::nullopt;
    }
    auto own = direction_number(hero.facing);
    std::optional<std::uint16_t> best;
    for (const auto& figure : scene.characters) {
        if (figure.dying || !adjacent(figure.x, figure.y, hero.x, hero.y))
            continue;
        auto other = direction_number(figure.facing);
        // Opposite directions are four steps apart, as 1 and 5 are, so this keeps only players
        // turned towards the hero.
        if (std::abs(int(other) - int(own)) != 4)
            continue;
        // Taking the lowest id makes the answer independent of the order of the characters.
        if (!best || figure.id < *best)
            best = figure.id;
    }
    return best;
}

LineEffects run_line(std::string_view line, const LineScene& scene, const texts::Texts& texts,
                     LinePort& port) {
    LineEffects out;
    out.stamp = is_move_line(line);

    auto begins_with_text = [&](std::size_t n) {
        auto t = texts.get(n);
        // Every line starts with the empty text, so an empty entry must not count as a match.
        return texts.size() > n && !t.empty() && line.starts_with(t);
    };
    // A whisper switch does not end the handling: the line still goes through the word tests below
    // and on to the server if none of them match.
    if (texts.size() >= 265 && begins_with_text(264)) {
        out.whispers_blocked = 1;
        out.notices.push_back(267);
    } else if (texts.size() >= 266 && begins_with_text(265)) {
        out.whispers_blocked = 0;
        out.notices.push_back(268);
    }

    auto word = command_word(line);
    if (is_trade_word(word, texts)) {
        if (fortress_map(scene.map)) {
            out.notices.push_back(1150);
        } else if (scene.level < 6) {
            out.notices.push_back(478);
        } else if (scene.pointed && scene.pointed->kind == select::PLAYER && scene.hero) {
            // Trade needs a pointed player and has no search for a facing one. If that player is
            // not adjacent, nothing is sent and no notice appears.
            const auto* figure = find(scene, scene.pointed->id);
            if (figure && adjacent(figure->x, figure->y, scene.hero->x, scene.hero->y))
                port.ask_trade(figure->id);
        }
    } else if (is_party_word(word, texts)) {
        if (fortress_map(scene.map)) {
            out.notices.push_back(1150);
        } else if (scene.snapshot && scene.party_leader &&
                   (!scene.me || *scene.me != *scene.party_leader)) {
            // A hero without a party passes, and so does the leader. If the own name is unknown
            // while a leader is known, the request is refused.
            out.notices.push_back(257);
        } else if (auto id = facing_player(scene)) {
            port.ask_party(*id);
        }
    } else if (is_guild_word(word, texts)) {
        if (fortress_map(scene.map)) {
            out.notices.push_back(1150);
        } else if (scene.guild_master_flag != 2) {
            out.notices.push_back(255);
        } else if (auto id = facing_player(scene)) {
            // The request needs a snapshot, but the system line below is written without one too.
            if (scene.snapshot)
                port.ask_guild(*id);
            if (const auto* figure = find(scene, *id)) {
                std::string text(texts.get(477));
                if (auto at = text.find("%s"); at != std::string::npos)
                    text.replace(at, 2, figure->name);
                out.system_line = std::move(text);
            }
        }
    } else {
        port.command(std::string(line));
    }
    return out;
}

}  // namespace vorn_3d::scenes::world::commands
