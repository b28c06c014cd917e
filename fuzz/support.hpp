#pragma once
// Small helpers the fuzz targets share.

#include <vorn_client/log.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_support {

// Readers log what they refuse; across a million runs that is only noise.
inline void quiet_logs() {
    static const bool once = [] {
        vorn_client::log::set_filter(vorn_client::log::Filter(spdlog::level::off));
        return true;
    }();
    (void)once;
}

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

}  // namespace fuzz_support
