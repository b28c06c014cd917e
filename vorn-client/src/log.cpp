/*
 * Hands out named loggers that share one set of sinks and take their levels from one filter. A
 * process-wide registry, guarded by a mutex, holds the loggers, the filter and the sinks. logger()
 * creates loggers on first use under the current filter, and set_filter() updates those that
 * exist, so filter and loggers can be set up in either order. init_from_env() combines the steps
 * for startup.
 */
#include <vorn_client/log.hpp>

#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

namespace vorn_client::log {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Is `target` equal to `dir` or a module below it?
bool covers(std::string_view dir, std::string_view target) {
    // The remainder must be empty or begin with `::`, so `a::b` covers `a::b::c` but not `a::bc`.
    if (!target.starts_with(dir)) return false;
    return target.size() == dir.size() || target.substr(dir.size()).starts_with("::");
}

struct Registry {
    std::mutex mutex;
    Filter filter;
    // Each logger holds this one distributing sink, so a sink added later also reaches loggers
    // made earlier.
    std::shared_ptr<spdlog::sinks::dist_sink_mt> sinks = std::make_shared<spdlog::sinks::dist_sink_mt>();
    std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers;
    bool stderr_installed = false;
};

Registry& registry() {
    static Registry* r = new Registry();  // never destroyed: loggers may log during exit
    return *r;
}

}  // namespace

std::optional<Level> parse_level(std::string_view name) {
    std::string lower;
    for (char c : trim(name)) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (lower == "trace") return spdlog::level::trace;
    if (lower == "debug") return spdlog::level::debug;
    if (lower == "info") return spdlog::level::info;
    if (lower == "warn" || lower == "warning") return spdlog::level::warn;
    if (lower == "error") return spdlog::level::err;
    if (lower == "off") return spdlog::level::off;
    return std::nullopt;
}

// Reads comma-separated directives. In `info,a::b=debug`, the bare level becomes the fallback and
// the pair sets one target. Later directives override earlier ones for the same target, and
// malformed items are skipped, collected in `rejected` if it is given.
Filter Filter::parse(std::string_view directives, std::vector<std::string>* rejected) {
    Filter f;
    while (!directives.empty()) {
        auto comma = directives.find(',');
        std::string_view item = trim(directives.substr(0, comma));
        directives = comma == std::string_view::npos ? std::string_view{} : directives.substr(comma + 1);
        if (item.empty()) continue;
        auto eq = item.find('=');
        if (eq == std::string_view::npos) {
            if (auto level = parse_level(item)) {
                f.fallback_ = *level;
            } else if (item.find_first_of(" \t") == std::string_view::npos) {
                // A bare target turns on everything for it, as the usual directive syntax does.
                f.set(std::string(item), spdlog::level::trace);
            } else if (rejected) {
                rejected->emplace_back(item);
            }
            continue;
        }
        std::string_view target = trim(item.substr(0, eq));
        auto level = parse_level(item.substr(eq + 1));
        if (target.empty() || !level) {
            if (rejected) rejected->emplace_back(item);
            continue;
        }
        f.set(std::string(target), *level);
    }
    return f;
}

// Replaces the level of a known target, so each target appears once in the list.
void Filter::set(std::string target, Level level) {
    for (auto& [t, l] : targets_) {
        if (t == target) {
            l = level;
            return;
        }
    }
    targets_.emplace_back(std::move(target), level);
}

// The longest covering target wins, whatever the order: with `a=warn` and `a::b=debug`, `a::b::c`
// gets debug. If none covers it, the fallback applies.
Level Filter::level_for(std::string_view target) const {
    std::size_t best = 0;
    Level level = fallback_;
    for (const auto& [dir, l] : targets_) {
        if (covers(dir, target) && dir.size() + 1 > best) {
            // One is added so that even a match of length zero beats the initial 0, which means no
            // match.
            best = dir.size() + 1;
            level = l;
        }
    }
    return level;
}

// The registry keeps the logger alive, so callers may hold on to the reference; set_filter()
// changes its level in place.
spdlog::logger& logger(std::string_view target) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.loggers.find(target);
    if (it == r.loggers.end()) {
        auto made = std::make_shared<spdlog::logger>(std::string(target), r.sinks);
        made->set_level(r.filter.level_for(target));
        // Warnings and worse are flushed at once, so they aren't left in a buffer if the program
        // stops.
        made->flush_on(spdlog::level::warn);
        it = r.loggers.emplace(std::string(target), std::move(made)).first;
    }
    return *it->second;
}

void set_filter(const Filter& filter) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.filter = filter;
    for (auto& [name, lg] : r.loggers) lg->set_level(filter.level_for(name));
}

void install_stderr() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // A second sink would print each line twice.
    if (r.stderr_installed) return;
    r.stderr_installed = true;
    auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    sink->set_pattern("%Y-%m-%dT%H:%M:%S.%e %5l %n: %v");
    r.sinks->add_sink(sink);
}

// An unset or empty variable, or a null `var`, selects the fallback directives.
void init_from_env(const char* var, std::string_view fallback) {
    install_stderr();
    const char* value = var ? std::getenv(var) : nullptr;
    std::string_view text = (value && *value) ? std::string_view(value) : fallback;
    std::vector<std::string> rejected;
    set_filter(Filter::parse(text, &rejected));
    // Reported only after set_filter() has returned: logger() takes the same non-recursive mutex,
    // and the warnings then obey the new filter.
    for (const auto& bad : rejected) {
        logger("vorn_client::log").warn("ignoring log directive \"{}\"", bad);
    }
}

// Needs no registry lock, since the distributing sink guards its own list.
void add_sink(std::shared_ptr<spdlog::sinks::sink> sink) { registry().sinks->add_sink(std::move(sink)); }

void remove_sink(const std::shared_ptr<spdlog::sinks::sink>& sink) { registry().sinks->remove_sink(sink); }

}  // namespace vorn_client::log
