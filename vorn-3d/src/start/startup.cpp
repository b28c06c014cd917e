#include "start/startup.hpp"
#include "start/heap.hpp"

#include "config/key_families.hpp"
#include "headless/game_run.hpp"

#include "config/paths.hpp"
#include "servers/server_ip.hpp"
#include "window/window.hpp"

#include <vorn_client/log.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace vorn_3d::startup {

namespace {

// Under a bundle nobody reads the program's output: it goes nowhere. When /dev/null cannot be
// opened the inherited streams stay.
void silence_output() {
    const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
}

bool is_folder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

}  // namespace

void fatal(std::string_view message) {
    std::fflush(stdout);
    fmt::print(stderr, "vorn-3d: {}\n", message);
    std::fflush(stderr);
    std::exit(1);
}

cli::Args bundle_args(std::span<const std::string> argv) {
    const std::string name = argv.empty() ? std::string("vorn-3d") : argv.front();
    auto defaults = cli::parse(std::span<const std::string>(&name, 1));
    cli::Args base = defaults ? std::move(*defaults) : cli::Args{};
    auto parsed = cli::parse(argv);
    if (!parsed)
        return base;
    return parsed->for_players(std::move(base));
}

WindowSize window_size(const cli::Args& args, const settings::Settings& settings) {
    const std::uint32_t width = args.width.value_or(settings.window.size.width);
    const std::uint32_t height = args.height.value_or(settings.window.size.height);
    return {std::max(width, MIN_WIDTH), std::max(height, MIN_HEIGHT)};
}

std::vector<fs::path> data_candidates(const std::optional<fs::path>& executable) {
    std::vector<fs::path> out{fs::path("data")};
    if (executable && executable->has_parent_path()) {
        const fs::path beside = executable->parent_path() / "data";
        out.push_back(beside);
        out.push_back(beside / "../../../data");
    }
    return out;
}

std::optional<fs::path> find_data(std::span<const fs::path> candidates) {
    for (const fs::path& candidate : candidates) {
        if (is_folder(candidate / "Logo") || is_folder(candidate / "logo"))
            return candidate;
    }
    return std::nullopt;
}

std::expected<fs::path, std::string> locate_data(const cli::Args& args,
                                                 const std::optional<fs::path>& shipped,
                                                 const std::vector<fs::path>& candidates) {
    if (args.data_dir) {
        std::error_code ec;
        const fs::file_status status = fs::status(*args.data_dir, ec);
        if (ec || !fs::exists(status))
            return std::unexpected(
                fmt::format("no such file or folder: {}", args.data_dir->string()));
        // A folder is the game's data folder as it is when the program looks for one itself:
        // it holds "Logo". Any other (an empty one) would run on with a warning for every file.
        if (fs::is_directory(status) && !find_data(std::span(&*args.data_dir, 1)))
            return std::unexpected(
                fmt::format("no game data in this folder (it holds no Logo folder): {}",
                            args.data_dir->string()));
        return *args.data_dir;
    }
    if (shipped) {
        std::error_code ec;
        if (fs::is_regular_file(*shipped, ec))
            return *shipped;
        return std::unexpected(fmt::format("{} is missing", shipped->string()));
    }
    if (auto found = find_data(candidates))
        return *found;
    return std::unexpected(std::string(NO_DATA));
}

float windowless_scale(float scale) {
    if (std::isnan(scale))
        return 1.0f;
    return std::clamp(scale, 1.0f, 4.0f);
}

headless::Options windowless_options(const cli::Args& args, WindowSize size, bool bench) {
    headless::Options o;
    o.picture = args.screenshot.value_or(fs::path());
    o.after = args.after;
    if (args.every && *args.every > 0.0f)
        o.every = args.every;
    o.width = size.width;
    o.height = size.height;
    o.scale = windowless_scale(args.scale);
    o.mouse = args.mouse;
    o.alt = args.alt;
    o.bench = bench;
    for (const headless::Click& c : args.click)
        o.clicks.push_back({c, headless::Button::Left});
    for (const headless::Click& c : args.rclick)
        o.clicks.push_back({c, headless::Button::Right});
    for (const headless::Typed& t : args.typed)
        o.lines.push_back({t.text, std::nullopt, t.at});
    for (const headless::Whispered& w : args.whisper)
        o.lines.push_back({w.text, w.name, w.at});
    o.presses = args.press;
    return o;
}

std::expected<void, std::string> run_windowed(const data::DataDir& data,
                                              const run_options::Builder& options) {
    return window::run(data, options.window.width, options.window.height,
                       options.window.full_screen, options);
}

std::expected<void, std::string> run_windowless(const data::DataDir& data,
                                                const run_options::RunOptions& options,
                                                const headless::Options& script) {
    return headless::run_game(data, options, script);
}

std::expected<StartKeys, std::string> read_keys(const paths::Places& places) {
    auto file = keys::Keys::load_found(places);
    if (!file)
        return std::unexpected(file.error());
    if (auto known = keys::check_tables(*file); !known)
        return std::unexpected(known.error());
    auto data = keys::data_keys(*file);
    if (!data)
        return std::unexpected(data.error());
    auto packet = keys::packet_tables(*file);
    if (!packet)
        return std::unexpected(packet.error());
    // The lookups read their own table when they start; it is checked here with the rest, so a
    // bad one stops the program before anything runs.
    if (auto lookup = server_ip::Config::make(*file, places); !lookup)
        return std::unexpected(lookup.error());
    return StartKeys{.data = std::move(*data), .packet = std::move(*packet)};
}

int main(std::span<const std::string> argv) {
    keep_heap();
    // Under a file-size limit a write past it would kill the program without a word: ignored,
    // the write fails with "File too large" and the file's writer says so.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::optional<fs::path> contents = paths::bundle_contents();
    cli::Args args;
    if (contents) {
        silence_output();
        args = bundle_args(argv);
    } else {
        // The GL stack does not log through these loggers, so plain "info" is the whole default.
        vorn_client::log::init_from_env("VORN3D_LOG", "info");
        auto parsed = cli::parse(argv);
        if (!parsed)
            parsed.error().exit();
        args = std::move(*parsed);
    }

    const settings::Settings settings = settings::Settings::load();
    const WindowSize size = window_size(args, settings);
    auto& log = vorn_client::log::logger("vorn_3d::startup");
    log.debug("window {}x{}", size.width, size.height);

    auto located = locate_data(args, paths::shipped_in(contents, SHIPPED_DATA),
                               data_candidates(paths::executable()));
    if (!located)
        fatal(located.error());
    log.debug("data from {}", located->string());

    // A keys.toml that does not read is as fatal as data that does not open, and so is any of
    // its families that does not pass its checks: the message names the key at fault.
    auto keys = read_keys(paths::Places::current());
    if (!keys)
        fatal(keys.error());
    auto data = data::DataDir::open(*located, keys->data);
    if (!data)
        fatal(data.error());

    if (!args.screenshot) {
        const run_options::Window window{size.width, size.height, settings.window.fullscreen};
        run_options::Builder options{std::move(args), settings, window, keys->packet};
        if (auto run = run_windowed(*data, options); !run)
            fatal(run.error());
        return 0;
    }

    const bool bench = std::getenv("VORN3D_BENCH") != nullptr;
    const headless::Options script = windowless_options(args, size, bench);
    run_options::RunOptions options = run_options::RunOptions::build(
        args, settings, run_options::Window{size.width, size.height, false}, script.scale,
        contents.has_value());
    options.packet_keys = keys->packet;
    if (auto run = run_windowless(*data, options, script); !run)
        fatal(run.error());
    return 0;
}

}  // namespace vorn_3d::startup
