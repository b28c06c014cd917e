#pragma once
// Game texts with a "%s" in them: the first one replaced by a given text.

#include <string>
#include <string_view>

namespace vorn_3d::ui::interface::fill {

// `text` with its first "%s" replaced by `with`; unchanged when it holds none.
inline std::string first(std::string_view text, std::string_view with) {
    const auto at = text.find("%s");
    if (at == std::string_view::npos)
        return std::string(text);
    std::string out(text.substr(0, at));
    out += with;
    out += text.substr(at + 2);
    return out;
}

}  // namespace vorn_3d::ui::interface::fill
