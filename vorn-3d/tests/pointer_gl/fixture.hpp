#pragma once
// The generated sample town in a windowless context for the pointer passes' GL tests: a scene
// with the hero and a beast, where world points show on screen, solid textures, pictures and
// the pixel changes between two of them.

#include "scenes/world/scene.hpp"

#include "assets/text.hpp"
#include "tables/texts.hpp"
#include "view/pick.hpp"

#include <testkit/picture_fixture.hpp>
#include <testkit/pictures.hpp>
#include <testkit/render.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace vorn_3d;
using scenes::world::WorldScene;
namespace sel = scenes::world::select;

class PointerGl : public testkit::SampleMonstersTest {
protected:
    void SetUp() override { open(world(), true); }

    std::unique_ptr<WorldScene> town() {
        auto s = std::make_unique<WorldScene>(*ctx, 0);
        s->hero.emplace(0, 136, 136, 4, 0, &*s->terrain);
        s->spawn(*ctx, 7, 0, 132, 134, "beast");
        s->focus = s->hero->walker.position;
        return s;
    }

    // Where a world point shows, in the mouse units of a 640 × 480 frame.
    static glm::vec2 screen_of(const WorldScene& s, glm::vec3 p) {
        const auto q =
            pick::project(s.camera(), {0.0f, 0.0f, s.view_width(), 432.0f}, p, 640.0f, 480.0f);
        EXPECT_TRUE(q);
        return q ? glm::vec2(*q) : glm::vec2(-1.0f);
    }

    // The drawing pass of the scene into a fresh 640 × 480 frame.
    static gfx::Frame drawn(WorldScene& s) {
        gfx::Frame f = testkit::blank_frame(640, 480, {0.2f, 0.3f, 0.5f, 1.0f});
        s.draw_pass(f, 1000.0f);
        return f;
    }

    // A one-colour texture of 4 × 4 texels.
    gfx::TexId solid(testkit::Rgba colour) {
        std::vector<std::uint8_t> px;
        for (int i = 0; i < 16; ++i)
            px.insert(px.end(), colour.begin(), colour.end());
        return ctx->gfx.create_texture(4, 4, 4, 4, px, false, gfx::Filter::Nearest,
                                       gfx::Wrap::Repeat);
    }

    // How many pixels of a square around (x, y) (640 × 480 units) the second picture shows
    // markedly brighter than the first, and how many darker.
    struct Change {
        int brighter = 0;
        int darker = 0;
    };
    static Change change(const testkit::Picture& from, const testkit::Picture& to, glm::vec2 at,
                         int half) {
        Change c;
        for (int y = static_cast<int>(at.y) - half; y <= static_cast<int>(at.y) + half; ++y)
            for (int x = static_cast<int>(at.x) - half; x <= static_cast<int>(at.x) + half; ++x) {
                if (x < 0 || y < 0 || x >= 640 || y >= 480)
                    continue;
                const auto px = static_cast<std::uint32_t>(x);
                const auto py = static_cast<std::uint32_t>(y);
                const auto a = from.at(px, py);
                const auto b = to.at(px, py);
                const int d = (b[0] + b[1] + b[2]) - (a[0] + a[1] + a[2]);
                c.brighter += d > 90;
                c.darker += d < -9;
            }
        return c;
    }

    const texts::Texts texts{std::vector<std::string>(300)};
};

