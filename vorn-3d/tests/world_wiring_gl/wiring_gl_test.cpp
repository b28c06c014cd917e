// The sample world drawn windowless with a figure's raven flying beside it and the mount under
// it, both given by the scene's tick and drawn by its drawing pass; probed at pixels. The
// picture goes to build/pictures/world_wiring.png.

#include "../world_wiring/fixture.hpp"

#include "view/pick.hpp"

#include <testkit/frame_listing.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace wiring_test;

TEST_F(WorldWiring, ARavenAndAMountInTheWorldPicture) {
    auto s = town();
    // Out of the town's safe zone, where the mount is shown and the raven flies.
    s->hero->place(62, 60, &*s->terrain, s->player_models);
    s->characters.at(RIDER).place(60, 62, &*s->terrain, s->player_models);
    s->characters.at(WALKER).place(64, 58, &*s->terrain, s->player_models);
    s->focus = s->hero->walker.position;
    s->tick(40.0f);
    ASSERT_EQ(s->ravens.ravens.size(), 1u);
    const auto slot = std::find_if(s->companions.slots.begin(), s->companions.slots.end(),
                                   [](const auto& c) { return !c.free(); });
    ASSERT_NE(slot, s->companions.slots.end());
    const glm::vec3 rider = s->characters.at(RIDER).walker.position;
    EXPECT_EQ(slot->position, rider);
    // The raven is held where the probe looks: to the left of its owner, above the ground.
    constexpr float K = 0.70710677f;
    auto& raven = s->ravens.ravens[0];
    raven.position = rider + glm::vec3(-130.0f * K, -130.0f * K, 190.0f);
    raven.angles = glm::vec3(0.0f);

    gfx::Frame f = testkit::blank_frame(640, 480, {0.2f, 0.3f, 0.5f, 1.0f});
    s->draw_pass(f, 1000.0f);
    // The raven is drawn right after its owner's figure, before the next figure; the mount
    // after every figure.
    const auto tex_of = [](const model::Model* m) {
        EXPECT_TRUE(m && !m->textures.empty() && m->textures[0]);
        return m && !m->textures.empty() ? m->textures[0] : std::nullopt;
    };
    const auto raven_tex = tex_of(s->ravens.model ? &*s->ravens.model : nullptr);
    const auto saddle_tex = tex_of(s->companions.model_of(s->player_models, companions::MOUNT));
    std::vector<char> order;  // f a figure, r the raven, m the mount
    for (const auto& c : testkit::commands(f)) {
        const bool skin = std::any_of(s->player_models.skins.begin(), s->player_models.skins.end(),
                                      [&](const auto& t) { return t && *t == c.tex; });
        const char k = skin ? 'f' : c.tex == raven_tex ? 'r' : c.tex == saddle_tex ? 'm' : 0;
        if (k && (order.empty() || order.back() != k))
            order.push_back(k);
    }
    EXPECT_EQ(std::string(order.begin(), order.end()), "frfm");

    auto pic = snap(f, "world_wiring.png");
    ASSERT_TRUE(pic) << pic.error();
    const auto cam = s->camera();
    const auto at = [&](glm::vec3 p) {
        const auto q = pick::project(cam, {0, 0, 640, 432}, p, 640, 480);
        EXPECT_TRUE(q);
        return q ? pic->at(static_cast<std::uint32_t>(q->x), static_cast<std::uint32_t>(q->y))
                 : testkit::Rgba{};
    };
    // The raven's yellow body (its meshes drawn at 0.7 of their size).
    const auto yellow = at(raven.position + glm::vec3(0.0f, 0.0f, 16.0f));
    EXPECT_GT(yellow[0], yellow[2] + 80) << int(yellow[0]) << "," << int(yellow[2]);
    EXPECT_GT(yellow[1], yellow[2] + 80) << int(yellow[1]) << "," << int(yellow[2]);
    // The magenta saddle beside the rider's feet, across the view from the raven.
    const auto saddle = at(rider + glm::vec3(85.0f * K, 85.0f * K, 40.0f));
    EXPECT_GT(saddle[0], saddle[1] + 60) << int(saddle[0]) << "," << int(saddle[1]);
    EXPECT_GT(saddle[2], saddle[1] + 60) << int(saddle[2]) << "," << int(saddle[1]);
}

}  // namespace
