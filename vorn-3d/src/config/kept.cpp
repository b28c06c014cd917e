/*
 * Loads, looks up and saves a small TOML state file. `load_at` reads the text, `read_state` turns
 * it into a `State`, and `convert_plain_keys` renames old server keys; a failure at either of the
 * first two steps leaves the default state, so the caller still gets a usable object. Lookups and
 * changes go through `digest`, so a new entry is stored without the server's text. `save` first
 * moves an unreadable file out of the way, then checks the names and replaces the file.
 */
#include "config/kept.hpp"

#include "config/settings.hpp"
#include <vorn_client/text/unicode.hpp>

#include <vorn_client/log.hpp>

#include <fmt/format.h>
#include <toml++/toml.h>

#include <sstream>
#include <vector>

namespace vorn_3d::kept {

namespace {

constexpr std::string_view file_name = "client-state.toml";

spdlog::logger& log() {
    return vorn_client::log::logger("vorn_3d::kept");
}

// One wrong value rejects the whole text, while an absent key keeps its default; the parser's
// exception is turned into the same kind of error.
std::expected<State, std::string> read_state(std::string_view text) {
    toml::table root;
    try {
        root = toml::parse(text);
    } catch (const toml::parse_error& e) {
        return std::unexpected(std::string(e.description()));
    }
    State state;
    if (const toml::node* n = root.get("show_names")) {
        if (!n->as_boolean())
            return std::unexpected(
                std::string("invalid type for `show_names`, expected a boolean"));
        state.show_names = n->as_boolean()->get();
    }
    if (const toml::node* n = root.get("skill_in_hand")) {
        const auto* servers = n->as_table();
        if (!servers)
            return std::unexpected(
                std::string("invalid type for `skill_in_hand`, expected a table"));
        for (const auto& [server, chars_node] : *servers) {
            const auto* chars = chars_node.as_table();
            if (!chars)
                return std::unexpected(fmt::format(
                    "invalid type for `skill_in_hand.{}`, expected a table", server.str()));
            auto& entry = state.skill_in_hand[std::string(server.str())];
            for (const auto& [name, value] : *chars) {
                const auto* i = value.as_integer();
                // Checked before the narrowing cast below, which would turn 256 into 0.
                if (!i || i->get() < 0 || i->get() > 255)
                    return std::unexpected(fmt::format(
                        "invalid value for `skill_in_hand.{}.{}`, expected an integer 0 to 255",
                        server.str(), name.str()));
                entry[std::string(name.str())] = static_cast<std::uint8_t>(i->get());
            }
        }
    }
    return state;
}

// Moves plain server keys under their digests; a value already under the digest stays.
bool convert_plain_keys(State& state) {
    // Keys are collected first because extracting and inserting during the loop would disturb the
    // map being walked.
    std::vector<std::string> plain;
    for (const auto& [key, _] : state.skill_in_hand)
        if (!is_digest_key(key))
            plain.push_back(key);
    for (const auto& key : plain) {
        auto node = state.skill_in_hand.extract(key);
        auto& target = state.skill_in_hand[digest(key)];
        for (auto& [name, skill] : node.mapped())
            target.emplace(name, skill);
    }
    return !plain.empty();
}

}  // namespace

std::string digest(std::string_view text) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    // Read as unsigned so that bytes from 0x80 up do not sign-extend into the high bits of the
    // hash; the multiplication wraps modulo 2^64, as FNV-1a needs.
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    // Padding to 16 digits matters: a shorter text would fail `is_digest_key` and be digested
    // again at the next load.
    return fmt::format("{:016x}", h);
}

bool is_digest_key(std::string_view key) {
    if (key.size() != 16)
        return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string render(const State& state) {
    toml::table servers;
    for (const auto& [server, chars] : state.skill_in_hand) {
        toml::table entry;
        for (const auto& [name, skill] : chars)
            entry.insert(name, static_cast<std::int64_t>(skill));
        servers.insert(server, std::move(entry));
    }
    toml::table root;
    root.insert("show_names", state.show_names);
    root.insert("skill_in_hand", std::move(servers));
    std::ostringstream out;
    out << toml::toml_formatter(
        root, toml::toml_formatter::default_flags & ~toml::format_flags::indentation);
    out << '\n';
    return out.str();
}

Kept Kept::in_memory() {
    return Kept{};
}

Kept Kept::load() {
    return load_at(settings::dir() / file_name);
}

Kept Kept::load_at(std::filesystem::path path) {
    Kept kept;
    // Set before reading, so that a state started afresh can still be saved.
    kept.path_ = path;
    auto text = paths::read_file(path);
    if (!text) {
        // A missing file is the normal first start: no warning, and nothing for `save` to move
        // aside.
        if (text.error() != std::errc::no_such_file_or_directory) {
            log().warn("{}: {}; started afresh", path.string(), text.error().message());
            kept.unreadable_ = true;
        }
        return kept;
    }
    auto state = read_state(*text);
    if (!state) {
        log().warn("{}: {}; started afresh", path.string(), state.error());
        kept.unreadable_ = true;
        return kept;
    }
    log().info("kept state from {}", path.string());
    kept.state = std::move(*state);
    if (convert_plain_keys(kept.state)) {
        log().info("server addresses in {} made digests", file_name);
        // Saved at once so that the plain keys do not stay on disk until the next change. If this
        // save fails, the file still holds them and the next load converts them again.
        kept.save();
    }
    return kept;
}

std::optional<std::uint8_t> Kept::skill_in_hand(std::string_view server,
                                                std::string_view character) const {
    const auto s = state.skill_in_hand.find(digest(server));
    if (s == state.skill_in_hand.end())
        return std::nullopt;
    const auto c = s->second.find(std::string(character));
    if (c == s->second.end())
        return std::nullopt;
    return c->second;
}

void Kept::keep_skill_in_hand(std::string_view server, std::string_view character,
                              std::uint8_t skill) {
    // A pair with no entry compares unequal to any skill, so a first value of 0 is stored as well.
    if (skill_in_hand(server, character) == skill)
        return;
    state.skill_in_hand[digest(server)][std::string(character)] = skill;
    save();
}

void Kept::save() {
    if (!path_)
        return;
    const auto failed = [&](std::string_view message) {
        if (!warned_)
            log().warn("{} not written: {}", path_->string(), message);
        warned_ = true;
    };
    // A file that could not be read is kept under another name rather than overwritten.
    if (unreadable_) {
        std::filesystem::path aside = *path_;
        aside += ".bad";
        std::error_code ec;
        std::filesystem::rename(*path_, aside, ec);
        // `unreadable_` is cleared only once the move worked or the file turned out to be gone;
        // until then every save stops here and the old content stays in place.
        if (ec && ec != std::errc::no_such_file_or_directory) {
            failed(fmt::format("cannot move the unreadable file to {}: {}", aside.string(),
                               ec.message()));
            return;
        }
        if (!ec)
            log().warn("{} could not be read; moved to {}", path_->string(), aside.string());
        unreadable_ = false;
    }
    // TOML text must be UTF-8, so one bad name would make the whole file unparseable at the next
    // load; nothing is written in that case.
    for (const auto& [server, chars] : state.skill_in_hand)
        for (const auto& [name, skill] : chars)
            if (!vorn_client::text::is_utf8(name) || !vorn_client::text::is_utf8(server))
                return failed("a character name is not UTF-8 text");
    if (auto written = paths::write_replacing(*path_, render(state)); !written)
        return failed(written.error());
    warned_ = false;
}

}  // namespace vorn_3d::kept
