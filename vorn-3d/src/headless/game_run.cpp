/*
 * Fits the game to the scripted run: each frame's scripted input is turned into the game's own
 * input record, and the game then builds its picture into the frame the run hands over. The run
 * makes the context and calls back to have the game built from it. The game takes that context
 * over by move, and the run gets back the adapter together with a pointer to the GPU layer the
 * game now holds.
 */
#include "headless/game_run.hpp"

#include "app/game.hpp"

#include <memory>
#include <utility>

namespace vorn_3d::headless {

namespace {

class GameFrames final : public FrameMaker {
public:
    GameFrames(Ctx ctx, const run_options::RunOptions& options) : game_(std::move(ctx), options, deps()) {}

    void frame(float elapsed_ms, const ScriptInput& input, gfx::Frame& frame) override {
        game_.frame(game_input(input), frame, elapsed_ms);
    }
    // The game draws with the run's GPU layer (`gfx()`, handed to the run).
    void save_screenshot(gfx::Gfx&, const gfx::Frame& frame) override {
        game_.save_screenshot(frame);
    }
    void capture(const gfx::Frame& frame) override { game_.capture(frame); }
    std::string sounds_heard() const override { return game_.ctx.sound.summary(); }
    gfx::Gfx& gfx() { return game_.ctx.gfx; }

private:
    static app::Deps deps() { return app::Deps::real(); }
    app::Game game_;
};

}  // namespace

input::FrameInput game_input(const ScriptInput& in) {
    input::FrameInput out;
    out.text = in.text;
    out.keys = in.keys;
    out.mouse = {in.mouse_x, in.mouse_y};
    out.left_held = in.left_down;
    out.left_pressed = in.left_pressed;
    out.left_released = in.left_released;
    out.right_held = in.right_down;
    out.right_pressed = in.right_pressed;
    out.alt = in.alt;
    out.shift = in.shift;
    return out;
}

std::expected<void, std::string> run_game(const data::DataDir& data,
                                          const run_options::RunOptions& options,
                                          const Options& script) {
    const bool real_time = options.username.has_value() && options.password.has_value();
    return screenshot(data, script, real_time, [&](Ctx ctx) -> std::expected<Made, std::string> {
        auto game = std::make_unique<GameFrames>(std::move(ctx), options);
        // Taken before `game` is moved into the result. Moving the unique_ptr leaves the object at
        // its heap address, so the pointer holds for as long as the game lives.
        gfx::Gfx* gfx = &game->gfx();
        return Made{std::move(game), gfx};
    });
}

}  // namespace vorn_3d::headless
