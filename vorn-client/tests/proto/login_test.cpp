/*
 * login_payload builds a login body of fixed size, and these tests pin its layout, its handling of
 * short and long names, and its trip through encode_c3 to the server.
 */
#include "codec_fixture.hpp"

#include <vorn_client/proto/login.hpp>

#include <gtest/gtest.h>

using namespace codec_test;
using vorn_client::proto::frame::encode_c3;
using vorn_client::proto::login::login_payload;

TEST(Login, BodyLayout) {
    Peers p;
    const auto& m = p.generated.client.login_mask;
    const Bytes body = login_payload(*p.client, "hero", "secret");
    // The parts are 3 opcode bytes, two 10-byte fields, 4 fixed bytes, 5 characters and a 16-byte
    // serial, 48 together.
    ASSERT_EQ(body.size(), 48u);
    EXPECT_EQ(Bytes(body.begin(), body.begin() + 3), (Bytes{0x00, 0xF1, 0x01}));
    const std::string account = "hero", password = "secret";
    for (std::size_t j = 0; j < 10; ++j) {
        const std::uint8_t a = j < account.size() ? account[j] : 0;
        const std::uint8_t w = j < password.size() ? password[j] : 0;
        // The mask starts again at m[0] in both fields, and it covers the zero fill as well, so
        // "hero" is followed by six mask bytes, not six zeros.
        EXPECT_EQ(body[3 + j], a ^ m[j % 3]) << j;
        EXPECT_EQ(body[13 + j], w ^ m[j % 3]) << j;
    }
    EXPECT_EQ(Bytes(body.begin() + 23, body.begin() + 27), (Bytes{0x5A, 0x1D, 0x70, 0x00}));
    EXPECT_EQ(std::string(body.begin() + 27, body.begin() + 32), "43111");
    EXPECT_EQ(std::string(body.begin() + 32, body.end()), p.generated.client.serial);
}

TEST(Login, EmptyAccountAndLongPassword) {
    Peers p;
    const auto& m = p.generated.client.login_mask;
    const Bytes body = login_payload(*p.client, "", "abcdefghijK");
    EXPECT_EQ(Bytes(body.begin() + 3, body.begin() + 13),
              (Bytes{m[0], m[1], m[2], m[0], m[1], m[2], m[0], m[1], m[2], m[0]}));
    // Index 22 is the password's tenth byte, j = 9, and 9 % 3 picks m[0] again.
    EXPECT_EQ(body[22], 'j' ^ m[0]);
    EXPECT_EQ(body[23], 0x5A);  // the eleventh byte is dropped
    EXPECT_EQ(body.size(), 48u);
}

TEST(Login, TravelsInSixBlocks) {
    Peers p;
    const Bytes body = login_payload(*p.client, "account123456", "pw");
    const Bytes frame = encode_c3(*p.client, body).value();
    EXPECT_EQ(frame.size(), 68u);
    EXPECT_EQ(frame[1], 68);
    auto got = p.server.read_all(frame);
    ASSERT_EQ(got.size(), 1u);
    // 48 bytes are exactly six blocks, 66 + 2 = 68 on the wire, so no padding is added and the
    // body returns unchanged.
    EXPECT_EQ(got[0].value().payload, body);
}
