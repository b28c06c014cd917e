#pragma once
// The login request body, sent in a C3 frame after the server's greeting.
//
//   0      00          serial byte
//   1      F1 01       opcode, sub-code login
//   3      account     10 bytes, cut and zero-padded, masked
//   13     password    10 bytes, cut and zero-padded, masked
//   23     5A 1D 70 00
//   27     "43111"     client version
//   32     serial      16 characters

#include <vorn_client/vorndec/keys.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vorn_client::proto::login {

inline constexpr std::size_t kLoginSize = 48;

// Always 48 bytes. Each 10-byte field is masked whole (padding included) with the key object's
// three-byte login mask, repeated from the field's start.
std::vector<std::uint8_t> login_payload(const vorndec::keys::DecVorn& keys,
                                        std::span<const std::uint8_t> account,
                                        std::span<const std::uint8_t> password);

inline std::vector<std::uint8_t> login_payload(const vorndec::keys::DecVorn& keys,
                                               std::string_view account,
                                               std::string_view password) {
    auto bytes = [](std::string_view s) {
        return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    };
    return login_payload(keys, bytes(account), bytes(password));
}

}  // namespace vorn_client::proto::login
