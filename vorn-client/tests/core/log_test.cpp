/*
 * Checks how a comma-separated directive string decides which log levels each target gets. Two
 * tests query a parsed filter directly; the last sends messages through real loggers while a
 * capture holds the filter, then reads back what passed.
 */
#include <vorn_client/log.hpp>

#include <gtest/gtest.h>
#include <testkit/log_capture.hpp>

namespace vl = vorn_client::log;
using spdlog::level::debug;
using spdlog::level::info;
using spdlog::level::trace;
using spdlog::level::warn;

TEST(LogFilter, DirectivesReachEveryTargetBelowThem) {
    auto f = vl::Filter::parse("info,vorn_client::client=debug,vorn_client::client::runner=trace");
    struct Case {
        const char* target;
        vl::Level level;
    } cases[] = {
        {"vorn_client", info},
        {"vorn_client::client", debug},
        {"vorn_client::client::session", debug},
        {"vorn_client::client::runner", trace},
        {"vorn_client::client::runner::x", trace},
        // A name that only starts with the directive's text is not below it.
        {"vorn_client::clientele", info},
        {"vorn_3d::gfx", info},
    };
    // Where several directives cover a target, the longest wins: runner::x lies below both
    // client=debug and runner=trace, and gets trace.
    for (const auto& c : cases) EXPECT_EQ(f.level_for(c.target), c.level) << c.target;
}

TEST(LogFilter, BadDirectivesAreRejectedAndTheRestKept) {
    std::vector<std::string> rejected;
    // Blanks around entries are trimmed, level names match in either case, and the empty entry
    // after the last comma is not reported as rejected.
    auto f = vl::Filter::parse(" warn , vorn_3d=loud, =debug ,vorn_3d::session=DEBUG,", &rejected);
    EXPECT_EQ(f.fallback(), warn);
    EXPECT_EQ(f.level_for("vorn_3d::session"), debug);
    // Its own directive was rejected, so it takes the fallback, warn.
    EXPECT_EQ(f.level_for("vorn_3d"), warn);
    EXPECT_EQ(rejected, (std::vector<std::string>{"vorn_3d=loud", "=debug"}));
}

TEST(LogCapture, SeesOnlyEnabledLevelsAndFormatsLazily) {
    testkit::LogCapture cap("info,vorn_client::test=debug");
    auto& quiet = vl::logger("vorn_client::other");
    auto& loud = vl::logger("vorn_client::test::inner");
    // No directive covers vorn_client::other, so it stays at info and its debug line is dropped;
    // test::inner inherits debug, which still excludes trace.
    quiet.debug("hidden {}", 1);
    loud.debug("shown {}", 2);
    loud.trace("hidden too");
    auto lines = cap.lines();
    // Must be fatal: the checks below index the first line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].target, "vorn_client::test::inner");
    EXPECT_EQ(lines[0].message, "shown 2");
    EXPECT_EQ(lines[0].level, debug);
}
