#pragma once
// Item-code tests as the interface's rules write them: a closed range and a short list.

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace vorn_3d::ui::interface::codes {

inline bool in(std::uint32_t d, std::uint32_t lo, std::uint32_t hi) {
    return d >= lo && d <= hi;
}

inline bool one_of(std::uint32_t d, std::initializer_list<std::uint32_t> list) {
    return std::find(list.begin(), list.end(), d) != list.end();
}

}  // namespace vorn_3d::ui::interface::codes
