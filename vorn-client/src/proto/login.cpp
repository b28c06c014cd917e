/*
 * Lays out the login message at fixed offsets: serial and codes, account, password, four fixed
 * bytes, version digits and the client serial. The two text fields are masked after being filled,
 * and the rest is copied as it is.
 */
#include <vorn_client/proto/login.hpp>

#include <algorithm>
#include <array>
#include <cstring>

namespace vorn_client::proto::login {

namespace {

constexpr std::size_t kField = 10;
// The edition label 4.31k as digits: major, two-digit minor, letter position.
constexpr char kVersion[] = "43111";
constexpr std::uint8_t kFixed[] = {0x5A, 0x1D, 0x70, 0x00};

void put_field(std::uint8_t* field, std::span<const std::uint8_t> text,
               const std::array<std::uint8_t, 3>& mask) {
    // The guard keeps memcpy away from the null pointer an empty span may hold. Longer text is cut
    // to ten bytes.
    if (!text.empty())
        std::memcpy(field, text.data(), std::min(text.size(), kField));
    // Runs over the whole field, so the zero padding is masked as well. The mask starts afresh in
    // each field.
    for (std::size_t j = 0; j < kField; ++j)
        field[j] ^= mask[j % 3];
}

}  // namespace

std::vector<std::uint8_t> login_payload(const vorndec::keys::DecVorn& keys,
                                        std::span<const std::uint8_t> account,
                                        std::span<const std::uint8_t> password) {
    // Starts all zero, which put_field relies on for padding; kLoginSize must leave room for the
    // serial at offset 32.
    std::vector<std::uint8_t> body(kLoginSize, 0);
    body[0] = 0x00;
    body[1] = 0xF1;
    body[2] = 0x01;
    put_field(body.data() + 3, account, keys.login_mask());
    put_field(body.data() + 13, password, keys.login_mask());
    std::memcpy(body.data() + 23, kFixed, sizeof kFixed);
    // Copies five digits and leaves out the literal's terminating zero.
    std::memcpy(body.data() + 27, kVersion, 5);
    const auto& serial = keys.serial();
    std::memcpy(body.data() + 32, serial.data(),
                std::min(serial.size(), vorndec::keys::kSerialLength));
    return body;
}

}  // namespace vorn_client::proto::login
