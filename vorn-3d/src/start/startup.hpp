#pragma once
// The program's start: bundle or shell, logging, the command line, the settings, the window
// size, finding and opening the data, then the windowed or the windowless run. Every failure
// but a wrong command line ends the program through `fatal`.

#include "config/keys.hpp"
#include "config/paths.hpp"
#include "config/settings.hpp"
#include "data/data.hpp"
#include "headless/script.hpp"
#include "options/cli.hpp"
#include "options/run_options.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_3d::startup {

namespace fs = std::filesystem;

// The smallest window, in points.
inline constexpr std::uint32_t MIN_WIDTH = 800;
inline constexpr std::uint32_t MIN_HEIGHT = 600;

// The packed data file a bundle ships in its Resources folder.
inline constexpr std::string_view SHIPPED_DATA = "kelvor.data";

inline constexpr std::string_view NO_DATA =
    "the client's data files were not found; run from the vorn-3d folder or pass --data-dir";

// Writes "vorn-3d: {message}" and a line end to standard error and ends with status 1.
[[noreturn]] void fatal(std::string_view message);

// The command line as a bundle takes it: the six player options from `argv`, everything else at
// its default. A command line that does not parse, help included, gives the defaults.
cli::Args bundle_args(std::span<const std::string> argv);

struct WindowSize {
    std::uint32_t width = MIN_WIDTH;
    std::uint32_t height = MIN_HEIGHT;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// --width/--height over the settings' window size, never below 800 x 600.
WindowSize window_size(const cli::Args& args, const settings::Settings& settings);

// Where the data may lie when nothing names it: "data" in the working folder; then, with the
// executable's path, "data" beside it and that joined with "../../../data" (as text).
std::vector<fs::path> data_candidates(const std::optional<fs::path>& executable);

// The first candidate holding a folder "Logo" (or else "logo"); none when no candidate does.
std::optional<fs::path> find_data(std::span<const fs::path> candidates);

// The data to open: --data-dir when given (it must exist, and a folder must hold "Logo" as
// above), else the bundle's shipped packed file (it must be a file), else the first candidate
// found. The error is the fatal message.
std::expected<fs::path, std::string> locate_data(const cli::Args& args,
                                                 const std::optional<fs::path>& shipped,
                                                 const std::vector<fs::path>& candidates);

// --scale for the windowless run: 1 to 4 (a NaN is taken as 1).
float windowless_scale(float scale);

// The windowless run's options from the command line and the window size.
headless::Options windowless_options(const cli::Args& args, WindowSize size, bool bench);

// The windowed run: until it ends, or the error text.
std::expected<void, std::string> run_windowed(const data::DataDir& data,
                                              const run_options::Builder& options);

// The windowless scripted run: until its pictures are written, or the error text.
std::expected<void, std::string> run_windowless(const data::DataDir& data,
                                                const run_options::RunOptions& options,
                                                const headless::Options& script);

// Every key family of keys.toml (found like settings.toml; none: the built-in values), each
// checked: the data readers' keys and the connection's. The error is the fatal message; it
// names the table or key at fault, never a value.
struct StartKeys {
    data::DataKeys data;
    vorn_client::vorndec::keys::KeyTables packet;
};
std::expected<StartKeys, std::string> read_keys(const paths::Places& places);

// The whole start and run. Returns the exit status of a normal end (0); a wrong command line
// from a shell ends the process with the parser's status, every other failure through `fatal`.
int main(std::span<const std::string> argv);

}  // namespace vorn_3d::startup
