#pragma once
// The in-protocol client update: the server's answer to an update check, and why an update
// request failed.

#include <vorn_client/tagged.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <variant>

namespace vorn_client::update {

using Version = std::array<std::uint16_t, 3>;

struct UpToDate {
    Version version{};
    bool operator==(const UpToDate&) const = default;
};
struct NotOffered {
    bool operator==(const NotOffered&) const = default;
};
struct Available {
    Version version{};
    std::uint32_t file_id = 0;
    std::uint32_t size = 0;
    std::array<std::uint8_t, 32> first{};
    std::uint32_t second_size = 0;
    std::array<std::uint8_t, 32> second{};
    std::uint16_t word = 0;
    std::uint32_t second_file_id = 0;
    std::array<std::uint8_t, 32> third{};
    std::array<std::uint8_t, 28> fourth{};
    bool operator==(const Available&) const = default;
};
struct Unsupported {
    Version version{};
    bool operator==(const Unsupported&) const = default;
};

using UpdateCheck = std::variant<UpToDate, NotOffered, Available, Unsupported>;

namespace cases {
struct Wait {
    std::chrono::milliseconds after{0};  // how long the server asks us to wait
    friend bool operator==(const Wait&, const Wait&) = default;
    friend std::string debug_form(const Wait& w) {
        return debug::tuple("Wait", {fmt::format("{}ms", w.after.count())});
    }
};
}  // namespace cases

// Why an update check or chunk request failed. A reply lost while the client runs reads as
// `NotLoggedIn` (the session it was sent on has ended).
struct UpdateError : tagged::Of<tagged::Unit<"NotLoggedIn">, tagged::Unit<"Denied">, cases::Wait,
                                tagged::Unit<"Failed">, tagged::Unit<"Stopped">> {
    using Of::Of;
    using NotLoggedIn = tagged::Unit<"NotLoggedIn">;
    using Denied = tagged::Unit<"Denied">;
    using Wait = cases::Wait;
    using Failed = tagged::Unit<"Failed">;
    using Stopped = tagged::Unit<"Stopped">;
};

}  // namespace vorn_client::update
