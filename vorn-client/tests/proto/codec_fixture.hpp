#pragma once
// A client key object and the server codec that talks to it, from generated keys.

#include <testkit/keys.hpp>
#include <testkit/server_codec.hpp>

#include <vorn_client/proto/frame.hpp>

#include <memory>
#include <random>

namespace codec_test {

using vorn_client::proto::frame::Bytes;
using vorn_client::vorndec::keys::DecVorn;

struct Peers {
    explicit Peers(std::uint64_t seed = 1)
        : generated(testkit::generate_keys(seed)),
          client(std::make_shared<const DecVorn>(generated.client)),
          server(generated) {}
    testkit::GeneratedKeys generated;
    std::shared_ptr<const DecVorn> client;
    testkit::ServerCodec server;
};

inline Bytes random_bytes(std::mt19937& rng, std::size_t n) {
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(rng());
    return b;
}

}  // namespace codec_test
