/*
 * Plays the server side of the lobby for tests. One group of functions builds payloads as bytes at
 * fixed offsets, and the rest exchange frames over a FakeConn. log_in sends the greeting, waits
 * for the login, accepts it, waits for the list request and answers it. place then handles the
 * request to enter the world with a named character. Payloads sent or awaited as C3 here begin
 * with an extra byte before the message code, so their offsets sit one further on than in C1 ones.
 */
#include <testkit/lobby_script.hpp>

#include <vorn_client/client/hex.hpp>
#include <vorn_client/proto/msg/text.hpp>
#include <vorn_client/text/gbk.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace testkit::lobby {

namespace {

// Low byte first. The buffer must already reach past the last byte written, because these helpers
// never grow it.
void put_u16le(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put_u32le(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put_name(Bytes& b, std::size_t at, std::string_view name) {
    auto field = vorn_client::proto::msg::name_field(name);
    std::copy(field.begin(), field.end(), b.begin() + static_cast<long>(at));
}

}  // namespace

Bytes greeting(std::uint16_t oid) {
    // The id goes high byte first, unlike the fields written by put_u16le: 0x1234 becomes 0x12,
    // 0x34.
    return {0xF1, 0x00, 0x01, static_cast<std::uint8_t>(oid >> 8), static_cast<std::uint8_t>(oid)};
}

Bytes login_result(std::uint8_t code) {
    return {0xF1, 0x01, code};
}

Bytes char_list(const std::vector<Listed>& chars) {
    // A 5-byte head and 34 bytes per character, so two characters give 73 bytes. Bytes not set
    // below stay zero.
    Bytes b(5 + 34 * chars.size(), 0);
    b[0] = 0xF3;
    b[1] = 0x00;
    b[4] = static_cast<std::uint8_t>(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const std::size_t at = 5 + 34 * i;
        // The slot is the position in the list, so the order of chars decides it.
        b[at] = static_cast<std::uint8_t>(i);
        put_name(b, at + 1, chars[i].name);
        put_u16le(b, at + 12, chars[i].level);
        b[at + 15] = chars[i].class_;
    }
    return b;
}

Bytes char_created(const Listed& c, std::uint8_t slot) {
    Bytes b(17, 0);
    b[0] = 0xF3;
    b[1] = 0x01;
    b[2] = 0x01;
    put_name(b, 3, c.name);
    b[13] = slot;
    put_u16le(b, 14, c.level);
    b[16] = c.class_;
    return b;
}

Bytes create_refused(std::uint8_t code, std::initializer_list<std::uint8_t> rest) {
    Bytes b(3 + rest.size(), 0);
    b[0] = 0xF3;
    b[1] = 0x01;
    b[2] = code;
    std::copy(rest.begin(), rest.end(), b.begin() + 3);
    return b;
}

Bytes char_deleted(std::uint8_t code) {
    return {0xF3, 0x02, code};
}

Bytes notice(std::uint8_t type, std::string_view text) {
    Bytes b(11, 0);
    b[0] = 0x0D;
    b[1] = type;
    // value() throws if the text has no GBK form, which stops the test at the bad text. The
    // encoded text starts at offset 11 and ends with a zero byte.
    auto gbk = vorn_client::text::gbk::encode(text).value();
    b.insert(b.end(), gbk.begin(), gbk.end());
    b.push_back(0);
    return b;
}

Bytes ping_echo(std::uint32_t tick) {
    Bytes b(5, 0);
    b[0] = 0x0E;
    put_u32le(b, 1, tick);
    return b;
}

Bytes enter_world(vorn_client::proto::msg::Pos pos, std::uint8_t dir,
                  std::optional<WorldStats> stats) {
    // Without stats the payload stops after 8 bytes. The stat fields start at offset 7 and run
    // past that, so they may be written only into the 56-byte form.
    Bytes b(stats ? 56 : 8, 0);
    b[1] = 0xF3;
    b[2] = 0x03;
    b[3] = pos.x;
    b[4] = pos.y;
    b[5] = pos.map;
    b[6] = dir;
    if (stats) {
        put_u32le(b, 7, stats->exp);
        put_u16le(b, 17, stats->strength);
        put_u16le(b, 25, stats->life);
        put_u16le(b, 27, stats->max_life);
        put_u16le(b, 29, stats->mana);
        put_u16le(b, 31, stats->max_mana);
        put_u32le(b, 43, stats->money);
        put_u16le(b, 53, stats->command);
    }
    return b;
}

Bytes back_to_list() {
    return {0x00, 0xF1, 0x02, 0x01};
}

Bytes empty_inventory() {
    return {0x00, 0xF3, 0x10, 0x00};
}

Result expect(FakeConn& conn, frame::FrameKind kind, std::initializer_list<std::uint8_t> head,
              bool skip_pings, std::chrono::milliseconds timeout) {
    // The loop goes round again just for a skipped ping. Each recv gets the full timeout, so the
    // limit applies to the wait for one frame and not to the whole call.
    for (;;) {
        auto got = conn.recv(timeout);
        if (!got)
            return got;
        const auto& p = got->payload;
        if (skip_pings && got->kind == frame::FrameKind::C3 && p.size() >= 2 && p[1] == 0x0E)
            continue;
        // Only the start of the payload is compared; the size test keeps the comparison inside it.
        if (got->kind == kind && p.size() >= head.size() &&
            std::equal(head.begin(), head.end(), p.begin()))
            return got;
        // Any other frame ends the wait with an error that shows both sides in hex. That frame has
        // been taken from the connection and is not put back.
        return std::unexpected(
            fmt::format("expected a {} frame starting {}, got {} {}", frame::describe(kind),
                        vorn_client::client::session::hex(Bytes(head)), frame::describe(got->kind),
                        vorn_client::client::session::hex(p)));
    }
}

std::expected<void, std::string> log_in(FakeConn& conn, std::uint16_t oid,
                                        const std::vector<Listed>& chars) {
    conn.send_c1(greeting(oid));
    if (auto login = expect(conn, frame::FrameKind::C3, {0x00, 0xF1, 0x01}); !login)
        return std::unexpected("login: " + login.error());
    // The list request is awaited only after this result has gone out, so a client that asks for
    // the list before logging in fails the step above.
    conn.send_c1(login_result(1));
    if (auto list = expect(conn, frame::FrameKind::C1, {0xF3, 0x00}); !list)
        return std::unexpected("character list: " + list.error());
    conn.send_c1(char_list(chars));
    return {};
}

std::expected<void, std::string> place(FakeConn& conn, std::string_view name,
                                       vorn_client::proto::msg::Pos pos, std::uint8_t dir,
                                       std::optional<WorldStats> stats) {
    // Pings are skipped here, so one sent ahead of the request does not fail the step.
    auto request = expect(conn, frame::FrameKind::C1, {0xF3, 0x03}, true);
    if (!request)
        return std::unexpected("enter: " + request.error());
    auto field = vorn_client::proto::msg::name_field(name);
    // The size is checked first so that comparing from byte 2, after the two head bytes, stays in
    // range.
    if (request->payload.size() != 12 ||
        !std::equal(field.begin(), field.end(), request->payload.begin() + 2))
        return std::unexpected(fmt::format("enter: not for {}", name));
    conn.send_c3(enter_world(pos, dir, stats));
    return {};
}

}  // namespace testkit::lobby
