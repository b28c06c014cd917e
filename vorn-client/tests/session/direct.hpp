/*
 * Joins a client socket to a fake server over loopback, both using one generated key set, so a
 * test can build a Session with no runner in between. Construction finishes the connect and the
 * accept before it returns. The test then makes the frame and command queues, builds the Session
 * from socket and shared, spawns it on strand and runs io on a thread. It moves time through clock
 * and observes the session through watch and events, which shared was made from.
 */
#pragma once
// A session driven directly, without the runner: the shared state on a manual clock, and a
// socket connected to the fake server on a strand of the test's own io_context.

#include "test_shared.hpp"

#include <vorn_client/client/session/session.hpp>

#include <testkit/fake_server.hpp>
#include <testkit/manual_clock.hpp>

#include <gtest/gtest.h>
#include <asio/io_context.hpp>
#include <asio/strand.hpp>

namespace direct_test {

// Members are initialised in the order they are declared, so that order matters: keys come before
// server, clock, watch and events before shared, and io before strand before socket.
struct Direct {
    explicit Direct(std::uint64_t seed)
        : keys(testkit::generate_keys(seed)),
          server(testkit::ServerCodec(keys)),
          shared(test_shared::make(config_of(keys), clock, watch, events, 1)),
          strand(asio::make_strand(io)),
          socket(std::make_shared<vorn_client::client::session::Socket>(strand)) {
        shared.keys = std::make_shared<const vorn_client::vorndec::keys::DecVorn>(keys.client);
        // This connect blocks but completes against the listening socket's queue, so one thread
        // can connect first and accept afterwards.
        socket->connect({asio::ip::make_address("127.0.0.1"), server.port()});
        conn = server.accept();
        EXPECT_TRUE(conn);
    }

    static vorn_client::client::config::ClientConfig config_of(const testkit::GeneratedKeys& k) {
        vorn_client::client::config::ClientConfig config;
        config.keys = k.client;
        return config;
    }

    testkit::GeneratedKeys keys;
    testkit::FakeServer server;
    std::shared_ptr<testkit::ManualClock> clock = std::make_shared<testkit::ManualClock>();
    vorn_client::runtime::Watch<vorn_client::client::Snapshot> watch{
        vorn_client::client::Snapshot::empty(vorn_client::client::ClientState::Connecting{})};
    vorn_client::runtime::Broadcast<vorn_client::client::Event>::Sender events =
        vorn_client::runtime::Broadcast<vorn_client::client::Event>::make(16);
    vorn_client::client::runner::Shared shared;
    asio::io_context io;
    asio::strand<asio::io_context::executor_type> strand;
    std::shared_ptr<vorn_client::client::session::Socket> socket;
    std::unique_ptr<testkit::FakeConn> conn;
};

}  // namespace direct_test
