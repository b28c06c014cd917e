#pragma once
// The guild window: the right-hand panel showing the player's guild (its name, score and mark,
// the member list, a page of guild texts) with the leave or disband button; its input state,
// its pictures and drawing, and the frame and mark palette the guild master window shares.

#include "base/input.hpp"
#include "ui/button.hpp"
#include "ui/draw.hpp"

#include <vorn_client/proto/msg/records.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorn_3d::ui::interface::guild {

using Member = vorn_client::proto::msg::GuildMember;

// The player's own guild as the interface shows it.
struct GuildRecord {
    std::string name;
    std::vector<Member> members;
    std::array<std::uint8_t, 64> mark{};  // row by row; the low 4 bits index the palette
    std::uint32_t score = 0;
    std::uint32_t member_limit = 0;
    bool is_master = false;
};

// The 16 mark colours, opaque.
glm::vec4 palette(std::uint8_t index);

inline constexpr std::size_t LIST_ROWS = 18;
inline constexpr std::uint8_t IDLE = 255;
inline constexpr std::uint8_t ARMED = 0;

// What `GuildWin::update` answers.
inline constexpr std::uint8_t TAKEN = 0;
inline constexpr std::uint8_t CLOSE = 1;
inline constexpr std::uint8_t LEAVE = 2;
inline constexpr std::uint8_t DISBAND = 3;
inline constexpr std::uint8_t NOT_MINE = 255;

struct GuildWin {
    // An index into the member list; kept when the list changes, and then only used while it
    // still names a member.
    std::optional<std::uint64_t> selected;
    std::uint64_t first_row = 0;
    bool left_held = false;
    std::uint8_t tab = 1;
    std::uint8_t button = IDLE;

    std::uint8_t update(const input::FrameInput& input, const GuildRecord* guild, Player& sound,
                        float mouse_x, float mouse_y);
};

// Textures by slot.
enum Pic : std::uint8_t { BACK_UPPER, BACK_LOWER, LINE, EXIT, WIN_BUTTON, SCROLLBAR };

struct GuildWindow {
    std::array<gfx::Pic, 6> pics{};

    static GuildWindow load(Ctx& ctx);

    void render(gfx::Frame& frame, Writer& writer, const texts::Texts& texts,
                const GuildWin& win, const GuildRecord* guild, float mouse_x,
                float mouse_y) const;
};

// The right-hand panel's two background pictures.
void panel_back(gfx::Frame& frame, const gfx::Pic& upper, const gfx::Pic& lower);
// A mark as 6 × 6 cells from (x, y); empty cells are not drawn.
void render_mark(gfx::Frame& frame, std::span<const std::uint8_t, 64> mark, float x, float y);

}  // namespace vorn_3d::ui::interface::guild

namespace vorn_3d::ui::interface::guild_master {

// A frame of four 2-unit white strips around (x, y, width, height): top and bottom from the
// line picture, left and right from the side picture; an absent picture leaves its strips out.
void edges(gfx::Frame& frame, const gfx::Pic& line, const gfx::Pic& side, float x, float y,
           float width, float height);

}  // namespace vorn_3d::ui::interface::guild_master
