#pragma once
// The command line of vorn-3d: the parsed options (`Args`) and the parse, which answers either
// the options or what to print and with which status to end.

#include "app/offline.hpp"
#include "headless/script.hpp"
#include "options/scenario.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorn_3d::cli {

// One field per option, in the options' order.
struct Args {
    std::optional<std::string> server;
    std::optional<std::string> username;
    std::optional<std::string> password;
    std::optional<std::string> character;
    std::optional<std::string> create;
    std::optional<std::filesystem::path> data_dir;
    std::optional<std::filesystem::path> font;
    float scale = 1.0f;
    std::optional<scenario::MapPoint> offline;
    std::vector<scenario::Placement> spawn;
    std::optional<float> kill_at;
    std::optional<std::int32_t> weather;
    std::optional<float> level_up_at;
    std::optional<float> swing_at;
    std::vector<scenario::TimedStep> stroll;
    std::vector<scenario::TimedCode> cast;
    std::vector<scenario::TimedCode> act;
    std::vector<scenario::TimedCode> monster_cast;
    std::vector<scenario::TimedCode> raven;
    std::vector<scenario::TimedCastleStep> castle;
    std::vector<app::Dressed> dress;
    std::vector<app::Dropped> drop;
    bool demo_interface = false;
    bool demo_trade = false;
    bool demo_party = false;
    bool demo_guild = false;
    std::optional<std::uint8_t> volume;
    std::optional<std::filesystem::path> screenshot;
    float after = 0.5f;
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    std::optional<float> every;
    std::vector<headless::Click> click;
    std::vector<headless::Click> rclick;
    std::vector<headless::Typed> typed;
    std::vector<headless::Whispered> whisper;
    std::vector<headless::Press> press;
    std::optional<scenario::WindowPoint> mouse;
    bool alt = false;

    // `defaults` with the six player options (server, username, password, character, font,
    // volume) taken from these.
    Args for_players(Args defaults) const;

    friend bool operator==(const Args&, const Args&) = default;
};

struct ParseError {
    enum class Kind : std::uint8_t {
        Help,   // the message is the help text, for standard output
        Error,  // a wrong command line; the message, usage line included, is for standard error
    };

    Kind kind = Kind::Error;
    std::string message;

    // 0 for the help text, 2 for a wrong command line.
    int status() const { return kind == Kind::Help ? 0 : 2; }
    // Writes the message where it belongs and ends the process with `status()`.
    [[noreturn]] void exit() const;
};

// `args` are the process arguments; the first, the program name, is skipped.
std::expected<Args, ParseError> parse(std::span<const std::string> args);
std::expected<Args, ParseError> parse(int argc, const char* const* argv);

}  // namespace vorn_3d::cli
