#pragma once
// The server choice of the login screen: a column of up to ten server names under a header and,
// once a server is open, a second column with its name over one sub entry. Laid out, hit-tested
// and drawn in the 640 × 480 interface space.

#include "ui/draw.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn_3d::ui::server_list {

struct ServerEntry {
    std::uint64_t choice = 2;  // 0 a server row, 1 the sub entry, 2 none (a head)
    std::uint64_t value = 0;
    std::uint64_t label = 0;  // 0 header, 1 server name, 2 the open server's head, 3 sub entry
    std::uint64_t index = 0;
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;

    bool contains(float px, float py) const {
        return x <= px && px < x + w && y <= py && py < y + h;
    }
};

// A pressed entry: its choice kind (0 or 1) and value.
struct Hit {
    std::uint64_t column = 0;
    std::uint64_t index = 0;
    bool operator==(const Hit&) const = default;
};

inline constexpr std::string_view HEADER = "选择服务器";
inline constexpr std::string_view SUB_ENTRY = "服务器 1";

class ServerList {
public:
    std::optional<std::uint64_t> open;
    std::vector<std::string> names;
    gfx::Pic background;

    // Keeps the first 10 names and closes the second column.
    void set_names(std::vector<std::string> list);
    std::vector<ServerEntry> entries() const;
    // The first entry holding the point decides; a head chooses nothing.
    std::optional<Hit> hit(float px, float py) const;
    void render(gfx::Frame& frame, Writer& writer, float mouse_x, float mouse_y) const;
};

}  // namespace vorn_3d::ui::server_list
