#pragma once
// The in-protocol client update: the server's answer to an update check, and why an update
// request failed.

#include <vorn_client/debug.hpp>
#include <vorn_client/tagged.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace vorn_client::update {

// A client version: three numbers, most significant first.
using Version = std::array<std::uint16_t, 3>;

namespace check_cases {

struct UpToDate {
    Version version{};
    friend bool operator==(const UpToDate&, const UpToDate&) = default;
    friend std::string debug_form(const UpToDate& v) {
        return debug::record("UpToDate", {{"version", debug::form(v.version)}});
    }
};

// An update is offered. The blocks and numbers are kept as received for the downloader.
struct Available {
    Version version{};
    std::uint32_t file = 0;  // the first file's id
    std::uint32_t size = 0;
    std::array<std::uint8_t, 32> first_block{};
    std::uint32_t second_size = 0;
    std::array<std::uint8_t, 32> second_block{};
    std::uint16_t number = 0;
    std::uint32_t second_file = 0;
    std::array<std::uint8_t, 32> third_block{};
    std::array<std::uint8_t, 28> last_block{};

    friend bool operator==(const Available&, const Available&) = default;
    friend std::string debug_form(const Available& v) {
        return debug::record("Available", {{"version", debug::form(v.version)},
                                           {"file", debug::form(v.file)},
                                           {"size", debug::form(v.size)},
                                           {"second_size", debug::form(v.second_size)},
                                           {"number", debug::form(v.number)},
                                           {"second_file", debug::form(v.second_file)}});
    }
};

struct Unsupported {
    Version version{};
    friend bool operator==(const Unsupported&, const Unsupported&) = default;
    friend std::string debug_form(const Unsupported& v) {
        return debug::record("Unsupported", {{"version", debug::form(v.version)}});
    }
};

}  // namespace check_cases

// The server's answer to an update check: status 0 UpToDate, 2 NotOffered, 1 Available,
// 3 Unsupported.
struct UpdateCheck : tagged::Of<check_cases::UpToDate, tagged::Unit<"NotOffered">,
                                check_cases::Available, check_cases::Unsupported> {
    using Of::Of;
    using UpToDate = check_cases::UpToDate;
    using NotOffered = tagged::Unit<"NotOffered">;
    using Available = check_cases::Available;
    using Unsupported = check_cases::Unsupported;
};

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
