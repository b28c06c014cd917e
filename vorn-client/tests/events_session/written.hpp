#pragma once
// What the client wrote, read at the fake server's end.

#include <testkit/fake_server.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace events_test {

// The next frame the client wrote, as (kind, payload). A C3 payload comes padded to the
// cipher's block: only its first `c3_size` bytes are kept.
inline std::pair<vorn_client::proto::frame::FrameKind, std::vector<std::uint8_t>> written(
    testkit::FakeConn& conn, std::size_t c3_size = SIZE_MAX) {
    auto got = conn.recv();
    EXPECT_TRUE(got) << (got ? "" : got.error());
    if (!got)
        return {};
    auto payload = got->payload;
    if (got->kind == vorn_client::proto::frame::FrameKind::C3 && payload.size() > c3_size)
        payload.resize(c3_size);
    return {got->kind, payload};
}

}  // namespace events_test
