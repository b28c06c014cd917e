#pragma once
// The scene shown while the session sits at the account's character list: up to five
// characters standing in a fixed arc on map 54, pointed at and picked with the mouse, with the
// character bar, the creation window, the message window and the system menu over them. The
// scene never calls the session: the game hands it the list and the create and delete answers
// each frame and carries out the `Choice` the frame returns. Main thread only.

#include "assets/ctx.hpp"
#include "base/input.hpp"
#include "character/character.hpp"
#include "character/player_models.hpp"
#include "effects/effects.hpp"
#include "gfx/frame.hpp"
#include "model/draw.hpp"
#include "model_effects/model_effects.hpp"
#include "objects/objects.hpp"
#include "session/session.hpp"
#include "tables/texts.hpp"
#include "terrain/terrain.hpp"
#include "ui/button.hpp"
#include "ui/char_make.hpp"
#include "ui/char_ui.hpp"
#include "ui/draw.hpp"
#include "ui/msg_win.hpp"
#include "ui/sys_menu.hpp"
#include "view/camera.hpp"

#include <vorn_client/proto/msg/types.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace vorn_3d::scenes::character {

using vorn_client::proto::msg::CharEntry;

// One shown character: a copy of its list entry and its standing figure.
struct Listed {
    std::string name;
    std::uint16_t level = 0;
    std::optional<vorn_client::proto::msg::Wear> gear;
    std::uint8_t slot = 0;
    std::uint8_t class_ = 0;
    vorn_3d::character::Character figure;

    // The same entry: slot, level, class, name and gear (presence and bytes) equal.
    bool same_entry(const CharEntry& e) const {
        return slot == e.slot && level == e.level && class_ == e.class_ && name == e.name &&
               gear == e.wear;
    }
};

// What a frame pass asks the game to do.
namespace choice {
struct Nothing {
    bool operator==(const Nothing&) const = default;
};
struct Enter {
    std::string name;
    bool operator==(const Enter&) const = default;
};
struct Delete {
    std::string name;
    bool operator==(const Delete&) const = default;
};
struct Create {
    std::string name;
    std::uint64_t class_ = 0;
    bool operator==(const Create&) const = default;
};
struct ExitGame {
    bool operator==(const ExitGame&) const = default;
};
struct OtherServer {
    bool operator==(const OtherServer&) const = default;
};
}  // namespace choice
using Choice = std::variant<choice::Nothing, choice::Enter, choice::Delete, choice::Create,
                            choice::ExitGame, choice::OtherServer>;

// A figure's place in the arc: x, y and facing by slot (the height is always 163).
struct SlotPlace {
    float x = 0.0f;
    float y = 0.0f;
    float facing = 0.0f;
};
inline constexpr std::array<SlotPlace, 5> SLOT_PLACES{{{12880.0f, 15046.0f, 100.0f},
                                                       {12863.0f, 15251.0f, 75.0f},
                                                       {12974.0f, 15425.0f, 50.0f},
                                                       {13151.0f, 15533.0f, 25.0f},
                                                       {13349.6f, 15527.0f, 0.0f}}};
inline constexpr float FIGURE_HEIGHT = 163.0f;

// Class names of the refusal texts, by class number.
inline constexpr std::array<std::string_view, 5> CLASS_NAMES{"魔法师", "剑士", "弓箭手", "魔剑士",
                                                             "圣导师"};

camera::Camera character_camera();

// Whether the ray (origin, end) meets the box by the slab test.
bool ray_hits_box(glm::vec3 origin, glm::vec3 end, glm::vec3 low, glm::vec3 high);

class CharacterScene {
public:
    explicit CharacterScene(Ctx& ctx);

    // One 40 ms step.
    void tick(float clock);
    // One frame: the list, the answers, the input and the drawing. `list` is empty while the
    // snapshot is not at the character list.
    Choice frame(Ctx& ctx, ui::Writer& writer, ui::Player& sound, const texts::Texts& texts,
                 const input::FrameInput& input, gfx::Frame& frame, std::span<const CharEntry> list,
                 std::span<const session::ListAnswer> answers, float clock);

    // Fills the message window with code's line and kind, its entry line emptied.
    void show_message(const texts::Texts& texts, std::uint16_t code);
    // Closes the message window; the typed code goes with it.
    void close_message();
    void ask_delete(const texts::Texts& texts);
    Choice windows_input(ui::Player& sound, const texts::Texts& texts,
                         const input::FrameInput& input, float w, float h, float clock);
    // Takes the character list in, keeping the figures of unchanged entries.
    void take_list(Ctx& ctx, std::span<const CharEntry> list);
    void take_answer(const texts::Texts& texts, const session::ListAnswer& answer);
    std::vector<ui::char_win::BalloonLabel> balloons(const gfx::Frame& frame) const;

    const Listed* listed_at(std::optional<std::uint8_t> slot) const;
    // The creation window as the create button opens it.
    void open_creation();

    objects::Objects objects;
    effects::Effects effects;
    model_effects::ModelEffects model_effects;
    vorn_3d::character::PlayerModels player_models;
    model::Posed pose_scratch;
    std::vector<Listed> listed;
    ui::msg_win::MsgWin msg_win;
    std::uint16_t msg_code = 0;  // the code of the message shown
    ui::char_make::CharMake char_make;
    std::optional<terrain::Terrain> terrain;
    std::optional<gfx::TexId> back_left, back_right;
    std::optional<float> last_click;  // the clock of a pending first click
    ui::sys_menu::SysMenu sys_menu;
    ui::char_win::CharUi char_ui;
    camera::Camera camera = character_camera();
    std::uint32_t rng = 1;
    std::uint32_t ticks = 0;
    std::uint32_t frame_ticks = 0;
    std::optional<std::uint8_t> selected;
    std::optional<std::uint8_t> pointed;
    bool entering = false;
};

}  // namespace vorn_3d::scenes::character
