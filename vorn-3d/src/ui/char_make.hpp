#pragma once
// The character creation window: five class buttons, the name box, the chosen class's starting
// stats and description, OK and Cancel, and a 3D preview of the class's face that greets and
// then idles.

#include "base/input.hpp"
#include "model/draw.hpp"
#include "model/model.hpp"
#include "model/pose.hpp"
#include "ui/button.hpp"
#include "ui/text_box.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vorn_3d::ui::char_make {

struct None {
    bool operator==(const None&) const = default;
};
struct Refused {
    std::uint16_t text = 121;  // the game text to show
    bool operator==(const Refused&) const = default;
};
struct Create {
    std::string name;
    std::uint64_t class_ = 0;
    bool operator==(const Create&) const = default;
};
using MakeResult = std::variant<None, Refused, Create>;

// Splits a text into at most `max_lines` lines (at least one, maybe empty) that each stay
// below `limit` columns (1 for a character below 128, 2 for any other); a character too wide
// for any line still starts one. The rest is dropped.
std::vector<std::string> split_lines(std::string_view text, std::size_t max_lines,
                                     std::size_t limit);

// What the face animation needs of one action of a model.
struct ActionFacts {
    std::uint32_t frames = 0;
    bool hold = false;          // stops on its last frame instead of looping
    std::uint8_t end_trim = 0;  // frames at the end a loop leaves out
};
// The facts of action `index`; none past the model's actions.
std::optional<ActionFacts> action_facts(const model::Model& model, std::uint32_t index);
// One animation step of 0.3 frames for an action with these facts (the frame count at least 2).
void step(model::Anim& anim, const ActionFacts& facts);

class CharMake {
public:
    CharMake();
    // Loads the five face models (a failure is logged and leaves that class without a face) and
    // the window's pictures.
    explicit CharMake(Ctx& ctx);

    void open_with(std::uint64_t highest);
    MakeResult update(const input::FrameInput& input, Player& sound, float w, float h);
    void tick();
    void draw(Writer& writer, const texts::Texts& texts, const input::FrameInput& input,
              gfx::Frame& frame, float clock) const;
    void draw_face(gfx::Frame& frame);
    void restart();

    TextBox name;
    model::Posed pose;
    std::array<std::optional<model::Model>, 5> faces;
    gfx::Pic name_back;
    model::Anim anim{1, 1, 0.0f, 0.0f};
    std::uint64_t selected = 0;
    std::array<Button, 5> class_buttons;
    Button ok;
    Button cancel;
    bool open = false;
};

}  // namespace vorn_3d::ui::char_make
