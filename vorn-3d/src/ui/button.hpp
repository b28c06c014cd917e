#pragma once
// The front screens' button: a four-frame picture strip (normal, hovered, pressed, disabled)
// over a rectangle, and the press rule every screen runs on it.

#include "base/input.hpp"
#include "ui/draw.hpp"

#include "sound/sound.hpp"

namespace vorn_3d::ui {

// Where the windows' clicks are heard: the game's sound, or a recording in tests.
class Player {
public:
    virtual ~Player() = default;
    virtual void play(std::uint16_t clip) = 0;
};

class SoundPlayer final : public Player {
public:
    explicit SoundPlayer(sound::Sound& sound) : sound_(sound) {}
    void play(std::uint16_t clip) override { sound_.play(clip); }

private:
    sound::Sound& sound_;
};

struct Button {
    gfx::Pic image;
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    bool enabled = true;
    bool armed = false;

    static Button make(gfx::Pic image, float w, float h) { return Button{image, 0, 0, w, h}; }
    Button& at(float bx, float by) {
        x = bx;
        y = by;
        return *this;
    }
    bool inside(glm::vec2 p) const { return x <= p.x && p.x < x + w && y <= p.y && p.y < y + h; }
    // The press rule: arms on a press inside, clicks on a release inside while armed (playing
    // the click sound), disarms otherwise. A disabled button never arms.
    bool press(const input::FrameInput& input, Player& sound);
    // The same without the sound.
    bool press_quiet(const input::FrameInput& input);
    // The strip frame for a mouse point in layout units: 3 disabled, 0 away, 1 hovered,
    // 2 hovered and armed.
    int strip_frame(float mouse_x, float mouse_y) const;
    int strip_frame(const input::FrameInput& input) const;
    // The strip frame over the rectangle: alpha-blended when the picture has alpha, else
    // opaque; nothing without a picture.
    void draw(gfx::Frame& frame, float mouse_x, float mouse_y) const;
    void draw(gfx::Frame& frame, const input::FrameInput& input) const;
};

inline constexpr std::uint16_t CLICK = sound::BUTTON_CLICK;

bool has_key(const input::FrameInput& input, input::Key::Kind kind);

}  // namespace vorn_3d::ui
