#pragma once
// client-state.toml: what the game remembers for the player without asking (names shown over
// characters, the skill each character last held in hand on each server). Servers are stored
// under a 64-bit FNV-1a digest of their key text; older files keyed by plain texts are
// converted when loaded. Every change is saved at once.

#include "config/paths.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vorn_3d::kept {

// FNV-1a 64 of `text`, as 16 lower-case hexadecimal digits.
std::string digest(std::string_view text);

// Exactly 16 characters, each 0-9 or a-f.
bool is_digest_key(std::string_view key);

struct State {
    bool show_names = false;
    // digest text -> character name -> skill value
    std::map<std::string, std::map<std::string, std::uint8_t>> skill_in_hand;
    bool operator==(const State&) const = default;
};

class Kept {
public:
    // Reads <settings::dir>/client-state.toml; never fails.
    static Kept load();
    static Kept load_at(std::filesystem::path path);
    // A state kept in memory only: nothing is read, saves do nothing.
    static Kept in_memory();

    std::optional<std::uint8_t> skill_in_hand(std::string_view server,
                                              std::string_view character) const;
    // Remembers the value and saves, unless exactly that value is already remembered.
    void keep_skill_in_hand(std::string_view server, std::string_view character,
                            std::uint8_t skill);
    // Writes the state through client-state.toml.new and a rename; a failure is logged once
    // until a save succeeds.
    void save();

    const std::optional<std::filesystem::path>& path() const { return path_; }
    bool warned() const { return warned_; }

    State state;

private:
    std::optional<std::filesystem::path> path_;
    bool warned_ = false;
    // The file on disk could not be read: it is moved aside before the first save replaces it.
    bool unreadable_ = false;
};

// The text a state is saved as.
std::string render(const State& state);

}  // namespace vorn_3d::kept
