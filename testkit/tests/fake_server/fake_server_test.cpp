// The fake server against a plain socket client that speaks the client's side of the codec.
#include <testkit/fake_server.hpp>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fr = vorn_client::proto::frame;
using namespace std::chrono_literals;

namespace {
int connect_to(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
}  // namespace

TEST(FakeServer, ExchangesFramesBothWaysAndSeesTheClientClose) {
    auto keys = testkit::generate_keys(7);
    auto client_keys = std::make_shared<const fr::DecVorn>(keys.client);
    testkit::FakeServer server{testkit::ServerCodec(keys)};
    int fd = connect_to(server.port());
    ASSERT_GE(fd, 0);
    auto conn = server.accept();
    ASSERT_TRUE(conn);

    // Client to server: a chained C1 and an enciphered C3 come back as the plain payloads.
    std::vector<std::uint8_t> c1{0xF3, 0x01, 0x02, 0x03};
    std::vector<std::uint8_t> c3{0x00, 0xF1, 0x01, 0x41, 0x42};
    auto f1 = fr::encode_c1(*client_keys, c1).value();
    auto f3 = fr::encode_c3(*client_keys, c3).value();
    ASSERT_EQ(::send(fd, f1.data(), f1.size(), 0), static_cast<ssize_t>(f1.size()));
    ASSERT_EQ(::send(fd, f3.data(), f3.size(), 0), static_cast<ssize_t>(f3.size()));
    auto r1 = conn->recv();
    ASSERT_TRUE(r1) << r1.error();
    EXPECT_EQ(r1->payload, c1);
    auto r3 = conn->recv();
    ASSERT_TRUE(r3) << r3.error();
    EXPECT_EQ(r3->kind, fr::FrameKind::C3);
    EXPECT_EQ(std::vector<std::uint8_t>(r3->payload.begin(), r3->payload.begin() + 5), c3);

    // Server to client: the client's decoder reads what the server sent.
    std::vector<std::uint8_t> body{0x00, 0xF1, 0x00, 0x01};
    conn->send_c3(body);
    std::uint8_t buf[256];
    auto n = ::recv(fd, buf, sizeof buf, 0);
    ASSERT_GT(n, 0);
    fr::Decoder decoder(client_keys);
    std::span<const std::uint8_t> in(buf, static_cast<std::size_t>(n));
    auto got = decoder.next(in);
    ASSERT_TRUE(got && *got);
    EXPECT_EQ(std::vector<std::uint8_t>((*got)->payload.begin(), (*got)->payload.begin() + 4), body);

    EXPECT_FALSE(conn->recv(50ms));  // nothing more: a time-out, not a hang
    ::close(fd);
    EXPECT_TRUE(conn->wait_closed());
}

TEST(FakeServer, RefusesConnectionsOnceItStopsListening) {
    testkit::FakeServer server{testkit::ServerCodec(testkit::generate_keys(1))};
    auto port = server.port();
    server.stop_listening();
    EXPECT_EQ(connect_to(port), -1);
    EXPECT_EQ(server.accept(10ms), nullptr);
}
