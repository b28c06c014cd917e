#pragma once
// The game server's side of the lobby, for tests against the fake server: the messages it
// sends (greeting, login result, character list, create and delete results, world entry, the
// way back to the list, notices, ping echoes) and scripted runs that answer the client's
// requests frame by frame.

#include <testkit/fake_server.hpp>

#include <vorn_client/proto/msg/types.hpp>

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testkit::lobby {

using Bytes = std::vector<std::uint8_t>;

// A character the server lists.
struct Listed {
    std::string name;
    std::uint16_t level = 1;
    std::uint8_t class_ = 0;
};

// The own character's stats in a world entry.
struct WorldStats {
    std::uint32_t exp = 0;
    std::uint32_t money = 0;
    std::uint16_t life = 0;
    std::uint16_t max_life = 0;
    std::uint16_t mana = 0;
    std::uint16_t max_mana = 0;
    std::uint16_t strength = 0;
    std::uint16_t command = 0;
};

// C1 payloads.
Bytes greeting(std::uint16_t oid);
Bytes login_result(std::uint8_t code);
Bytes char_list(const std::vector<Listed>& chars);
Bytes char_created(const Listed& c, std::uint8_t slot);
// A refused creation: the code and the bytes after it (a reason byte and its level).
Bytes create_refused(std::uint8_t code, std::initializer_list<std::uint8_t> rest = {});
Bytes char_deleted(std::uint8_t code);
// A server notice of a type (0 an announcement) with a UTF-8 text, sent in GBK.
Bytes notice(std::uint8_t type, std::string_view text);
Bytes ping_echo(std::uint32_t tick);

// C3 bodies (serial byte first).
Bytes enter_world(vorn_client::proto::msg::Pos pos, std::uint8_t dir,
                  std::optional<WorldStats> stats = std::nullopt);
Bytes back_to_list();
// C4 body: the inventory list with no item.
Bytes empty_inventory();

using Result = std::expected<frame::Frame, std::string>;

// The next frame of `kind` whose payload starts with `head` (a C3 head includes the serial
// byte); an error text names what came instead. Pings (C3 0E) are skipped when asked.
Result expect(FakeConn& conn, frame::FrameKind kind, std::initializer_list<std::uint8_t> head,
              bool skip_pings = false, std::chrono::milliseconds timeout = 5s);

// Greets, accepts the login and answers the character-list request with `chars`.
std::expected<void, std::string> log_in(FakeConn& conn, std::uint16_t oid,
                                        const std::vector<Listed>& chars);
// Takes the enter request for `name` (pings before it skipped) and places the character.
std::expected<void, std::string> place(FakeConn& conn, std::string_view name,
                                       vorn_client::proto::msg::Pos pos, std::uint8_t dir = 0,
                                       std::optional<WorldStats> stats = std::nullopt);

}  // namespace testkit::lobby
