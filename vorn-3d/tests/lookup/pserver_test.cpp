/*
 * Checks how lines of text become a list of UUIDs, and how a UUID is turned into an address with
 * port by asking a fake service on the local machine. The Query fixture puts a masked service
 * address into a temporary folder, and ask() starts a service with a prepared reply, points
 * config.port at it and runs one query. A log capture has to exist before the call under test,
 * since the warnings are read back from it afterwards. Tests where the service is gone, shared or
 * has no address call the query functions directly.
 */
#include "servers/pserver.hpp"

#include <gtest/gtest.h>
#include <testkit/fake_pserver.hpp>
#include <testkit/log_capture.hpp>
#include <testkit/mask_writer.hpp>
#include <testkit/temp_dir.hpp>

namespace pserver = vorn_3d::pserver;
using pserver::QueryError;
using namespace std::chrono_literals;

namespace {

const vorn_3d::mask::Mask test_mask{{0x3c, 0x99, 0x01, 0xd7}, 0x2f};

// Keeps the logged order and drops other loggers and levels, so that tests can compare the whole
// list exactly.
std::vector<std::string> warnings(const testkit::LogCapture& cap) {
    std::vector<std::string> out;
    for (const auto& l : cap.lines_of("vorn_3d::pserver"))
        if (l.level == spdlog::level::warn)
            out.push_back(l.message);
    return out;
}

class Query : public ::testing::Test {
protected:
    testkit::TempDir tmp;
    // tmp must stay declared above config: members are initialised in declaration order, and this
    // initialiser already calls tmp.path().
    pserver::Config config =
        pserver::Config::make({std::nullopt, tmp.path(), std::nullopt}, test_mask);

    void SetUp() override {
        config.host = "::1";  // never used while the service address file gives an address
        config.timeout = 2s;
        // The address in this file wins over config.host. It is masked with the same mask that
        // config was made with, and the line ending must not become part of the address.
        tmp.write("pserver-metainfo.txt",
                  testkit::mask_line(test_mask.key, test_mask.multiplier, "127.0.0.1") + "\r\n");
    }
    // `reply` is sent as raw bytes, so it needs its two-byte length in front; FakePserver::framed
    // adds that.
    std::expected<std::string, QueryError> ask(const std::string& reply, bool silent = false) {
        testkit::FakePserver service(reply, silent);
        config.port = service.port();
        auto answer = pserver::query(config, "0f3a-uuid");
        // One request must arrive whatever the outcome, made of x1 and the UUID.
        EXPECT_EQ(service.requests(), std::vector<std::string>{"x10f3a-uuid"});
        return answer;
    }
};

}  // namespace

TEST(Uuids, FileLinesGiveEachUuidOnceInOrder) {
    testkit::LogCapture cap;
    const std::string long_line(41, 'a');
    // The byte order marks are a literal of their own because a hex escape takes every hex digit
    // that follows: "\xBFabc" would be read as one oversized escape.
    const auto uuids = pserver::parse_uuids(
        "\xEF\xBB\xBF\xEF\xBB\xBF"
        "abc-1\r\n\r\n  def-2  \nabc-1\n" +
        long_line + "\nbad uuid\n" + std::string(40, 'b'));
    // The length limit lies between the last two long lines: 40 characters pass, 41 do not. The
    // extra parentheses keep the commas of the list from splitting the macro's arguments.
    EXPECT_EQ(uuids, (std::vector<std::string>{"abc-1", "def-2", std::string(40, 'b')}));
    EXPECT_EQ(warnings(cap), (std::vector<std::string>{"kelvor-uuids.txt: not a UUID: " + long_line,
                                                       "kelvor-uuids.txt: not a UUID: bad uuid"}));
    cap.clear();
    // A refused line is quoted up to 48 characters: 60 stars go in, 48 come out.
    pserver::parse_uuids(std::string(60, '*'));
    EXPECT_EQ(warnings(cap),
              std::vector<std::string>{"kelvor-uuids.txt: not a UUID: " + std::string(48, '*')});
}

TEST(Uuids, LoadedFromTheFilesFolderAndEmptyWhenMissing) {
    testkit::TempDir tmp;
    const auto config = pserver::Config::make({std::nullopt, tmp.path(), std::nullopt}, test_mask);
    EXPECT_EQ(config.uuid_file, tmp / "kelvor-uuids.txt");
    EXPECT_EQ(config.meta_file, tmp / "pserver-metainfo.txt");
    EXPECT_TRUE(pserver::load_uuids(config).empty());
    // The middle line is not valid UTF-8. It is dropped alone, and the lines around it are still
    // returned.
    tmp.write("kelvor-uuids.txt", "a-1\n\xFF\xFE\nb-2\n");
    EXPECT_EQ(pserver::load_uuids(config), (std::vector<std::string>{"a-1", "b-2"}));
}

// A reply reads as address|port|state; blanks around fields and anything after the third are
// ignored. A missing state passes, otherwise it has to be 99. The state is judged before port 404:
// 404|99 gives Unknown, but 404|1 gives NotRunning. A host name, or a port that is missing or out
// of range such as 65536, makes the reply unreadable and gives Network.
TEST_F(Query, RepliesOfTheService) {
    using F = testkit::FakePserver;
    struct Case {
        const char* text;
        std::expected<std::string, QueryError> answer;
    } cases[] = {
        {"10.0.0.5|55901", "10.0.0.5:55901"},
        {"10.0.0.5|55901|99", "10.0.0.5:55901"},
        {"10.0.0.5 | 55901 | 99 | x", "10.0.0.5:55901"},
        {"10.0.0.5|+55901|+99", "10.0.0.5:55901"},
        {"10.0.0.5|55901|0", std::unexpected(QueryError::NotRunning)},
        {"10.0.0.5|55901|", std::unexpected(QueryError::NotRunning)},
        {"10.0.0.5|55901|running", std::unexpected(QueryError::NotRunning)},
        {"10.0.0.5|404|99", std::unexpected(QueryError::Unknown)},
        {"10.0.0.5|404", std::unexpected(QueryError::Unknown)},
        {"10.0.0.5|404|1", std::unexpected(QueryError::NotRunning)},
        {"10.0.0.5", std::unexpected(QueryError::Network)},
        {"pserver.example.net|55901", std::unexpected(QueryError::Network)},
        {"10.0.0.5|65536", std::unexpected(QueryError::Network)},
        {"10.0.0.5|-1", std::unexpected(QueryError::Network)},
    };
    for (const auto& c : cases) {
        testkit::LogCapture cap;
        EXPECT_EQ(ask(F::framed(c.text)), c.answer) << c.text;
        if (c.answer) {
            EXPECT_TRUE(cap.contains("pserver 0f3a-uuid found")) << c.text;
        } else if (c.answer.error() == QueryError::Network) {
            EXPECT_EQ(warnings(cap),
                      std::vector<std::string>{fmt::format(
                          "UUID server: a reply that does not read ({} bytes)", strlen(c.text))});
        } else {
            EXPECT_TRUE(warnings(cap).empty()) << c.text;
        }
    }
}

TEST_F(Query, ReplyLengthIsChecked) {
    {
        testkit::LogCapture cap;
        // The length is big-endian: 4 * 256 + 1 = 1025, one more than is accepted.
        EXPECT_EQ(ask(std::string("\x04\x01", 2) + std::string(1025, 'x')),
                  std::unexpected(QueryError::Network));
        EXPECT_EQ(warnings(cap), std::vector<std::string>{"UUID server: reply of 1025 bytes"});
    }
    {
        testkit::LogCapture cap;
        EXPECT_EQ(ask(testkit::FakePserver::framed("")), std::unexpected(QueryError::Network));
        EXPECT_EQ(warnings(cap),
                  std::vector<std::string>{"UUID server: a reply that does not read (0 bytes)"});
    }
    {
        // The reply ends before its stated length.
        testkit::LogCapture cap;
        // The prefix announces 32 bytes and 10 follow. Without the explicit size 2, the leading
        // zero byte would make the prefix an empty string.
        EXPECT_EQ(ask(std::string("\x00\x20", 2) + "10.0.0.5|1"),
                  std::unexpected(QueryError::Network));
        ASSERT_EQ(warnings(cap).size(), 1u);
        EXPECT_TRUE(warnings(cap)[0].starts_with("UUID server: ")) << warnings(cap)[0];
    }
    // A reply of exactly 1024 bytes is read.
    const std::string longest = "10.0.0.5|55901|99|" + std::string(1024 - 18, 'y');
    // The head has 18 characters, so 1006 of filler make 1024; they form an ignored fourth field.
    EXPECT_EQ(ask(testkit::FakePserver::framed(longest)), "10.0.0.5:55901");
}

TEST_F(Query, SilentServiceTimesOut) {
    config.timeout = 200ms;
    testkit::LogCapture cap;
    EXPECT_EQ(ask("", true), std::unexpected(QueryError::Network));
    EXPECT_EQ(warnings(cap), std::vector<std::string>{"UUID server: read timed out"});
}

TEST_F(Query, NoServiceAddressAnywhere) {
    std::filesystem::remove(config.meta_file);
    struct Case {
        const char* host;
        std::size_t warnings;
    } cases[] = {{"::1", 1}, {"", 2}};  // only IPv6; a name that does not resolve
    for (const auto& c : cases) {
        config.host = c.host;
        testkit::LogCapture cap;
        EXPECT_EQ(pserver::query(config, "u"), std::unexpected(QueryError::NoServerIp));
        const auto w = warnings(cap);
        ASSERT_EQ(w.size(), c.warnings) << c.host;
        // A failed name resolution logs its own warning first, so the closing one is last in both
        // cases.
        EXPECT_EQ(w.back(), "no IP for the UUID server");
        if (c.warnings == 2) {
            EXPECT_TRUE(w[0].starts_with("cannot resolve : ")) << w[0];
        }
    }
}

TEST_F(Query, ConnectionRefusedIsANetworkError) {
    testkit::LogCapture cap;
    {
        // The scope ends the service before the query runs, which leaves a port that refuses
        // connections.
        testkit::FakePserver gone("");
        config.port = gone.port();
    }
    EXPECT_EQ(pserver::query(config, "u"), std::unexpected(QueryError::Network));
    EXPECT_EQ(warnings(cap), std::vector<std::string>{"UUID server: Connection refused"});
}

TEST_F(Query, SpawnedQueriesAnswerOnce) {
    testkit::FakePserver service(testkit::FakePserver::framed("10.0.0.5|55901|99"));
    config.port = service.port();
    auto rx = pserver::spawn_query(config, "abc");
    // The outer optional is empty when nothing arrives in time; the inner value is the query's
    // result.
    EXPECT_EQ(rx.recv_for(5s),
              (std::optional<std::expected<std::string, QueryError>>("10.0.0.5:55901")));
    auto again = pserver::spawn_refetch(config, "abc");
    EXPECT_EQ(again.recv_for(5s), std::optional<std::optional<std::string>>("10.0.0.5:55901"));

    testkit::FakePserver unknown(testkit::FakePserver::framed("10.0.0.5|404"));
    config.port = unknown.port();
    auto none = pserver::spawn_refetch(config, "abc");
    // A refetch does not pass on the kind of error: Unknown arrives as an empty inner optional.
    EXPECT_EQ(none.recv_for(5s), std::make_optional(std::optional<std::string>()));
    // The channel may close a little after the answer, so this polls for about 1 s (100 * 10 ms).
    for (int i = 0; i < 100 && !none.disconnected(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(none.disconnected());
    EXPECT_EQ(pserver::debug_name(QueryError::NotRunning), "NotRunning");
}
