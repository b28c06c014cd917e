#pragma once
// Logging shared by the library and the application.
//
// Every module logs to a target named by its module path ("vorn_client::client::runner").
// Levels are filtered by directives such as "info,vorn_client::client=debug": a bare level sets
// the default, "target=level" sets the level of that target and of every target below it
// (the longest matching target wins). Messages are formatted only when their level is on.

#include <spdlog/spdlog.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn_client::log {

using Level = spdlog::level::level_enum;

// A parsed set of directives.
class Filter {
public:
    Filter() = default;
    explicit Filter(Level fallback) : fallback_(fallback) {}

    // Parses a comma-separated directive list. Unreadable directives are skipped and their
    // texts collected in `rejected`, so the caller can warn about them.
    static Filter parse(std::string_view directives, std::vector<std::string>* rejected = nullptr);

    // The level in force for a target.
    Level level_for(std::string_view target) const;

    void set(std::string target, Level level);
    Level fallback() const { return fallback_; }

private:
    Level fallback_ = spdlog::level::info;
    std::vector<std::pair<std::string, Level>> targets_;
};

// Reads a level name ("trace", "debug", "info", "warn"/"warning", "error", "off"), any case.
std::optional<Level> parse_level(std::string_view name);

// The logger of a target. Loggers are created once and live for the whole program; their levels
// follow the filter set by `set_filter`.
spdlog::logger& logger(std::string_view target);

// Replaces the filter and re-levels every logger made so far.
void set_filter(const Filter& filter);

// Installs the standard-error output sink (once; later calls do nothing).
void install_stderr();

// Installs the standard-error sink and the filter read from the environment variable `var`,
// or `fallback` when the variable is unset or empty. Rejected directives are reported on the
// log itself.
void init_from_env(const char* var = "VORN3D_LOG", std::string_view fallback = "info");

// Adds or removes an extra sink (the test kit's capture sink uses these).
void add_sink(std::shared_ptr<spdlog::sinks::sink> sink);
void remove_sink(const std::shared_ptr<spdlog::sinks::sink>& sink);

}  // namespace vorn_client::log
