// A guild mark on a player's figure in the drawn world: the snapshot's guild book makes the
// mark texture, the frame hands it to the figures of the guild's members, and the figure
// drawing draws it (the pictures go to build/pictures/guild_mark_*.png).

#include "scenes/world/scene.hpp"

#include "ui/draw.hpp"

#include <testkit/frame_listing.hpp>
#include <testkit/picture_fixture.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace vorn_3d;
using scenes::world::WorldScene;
namespace lib = vorn_client::client;

namespace {

class GuildMarkGl : public testkit::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        open(world(), false);
    }
};

// Pure red, the palette's colour 4.
bool red(testkit::Rgba c) { return c[0] > 200 && c[1] < 60 && c[2] < 60; }

TEST_F(GuildMarkGl, MembersWearTheirGuildsMark) {
    auto s = std::make_unique<WorldScene>(*ctx, 0);
    s->hero.emplace(0, 136, 136, 4, 0, &*s->terrain);
    s->focus = s->hero->walker.position;
    s->put_player(*ctx, 0x4000, 0, 137, 136, 4, app::Dressed{});
    s->guild_marks[0x4000] = vorn_client::guild::Membership{7, false};

    lib::Snapshot snapshot;
    vorn_client::guild::GuildInfo info;
    info.name = "Reds";
    info.mark.fill(4);
    info.mark[0] = 0;  // a zero cell is see-through
    snapshot.pieces.guilds.put(7, info);

    // The world frame's mark pass and drawing; gives the draws of the member's mark.
    auto draw = [&](gfx::Frame& f) {
        s->update_marks(*ctx, &snapshot);
        s->draw_pass(f, 1000.0f);
        const auto mark = s->characters.at(0x4000).head_mark;
        const auto cmds = testkit::commands(f);
        return std::count_if(cmds.begin(), cmds.end(), [&](const testkit::Command& c) {
            return mark && c.tex == *mark && c.vertices == 6;
        });
    };
    gfx::Frame on = testkit::blank_frame(640, 480, {0.2f, 0.3f, 0.5f, 1.0f});
    EXPECT_EQ(draw(on), 1);
    // The texture the figure drew with, shown enlarged in the corner: red but for its first cell.
    const auto tex = s->characters.at(0x4000).head_mark;
    ASSERT_TRUE(tex);
    ui::layout_view(on);
    ui::picture(on, gfx::Pic{*tex, 8, 8, 8, 8, true}, 0.0f, 0.0f, 8.0f, 8.0f);
    const auto p = picture(on, "guild_mark_on.png");
    EXPECT_EQ(testkit::count_pixels(p, 0, 8, 0, 8, red), 63);
    EXPECT_FALSE(red(p.at(0, 0)));

    // The member leaves the guild: the mark goes with the next frame.
    s->guild_marks.clear();
    gfx::Frame off = testkit::blank_frame(640, 480, {0.2f, 0.3f, 0.5f, 1.0f});
    EXPECT_EQ(draw(off), 0);
    EXPECT_FALSE(s->characters.at(0x4000).head_mark);
    picture(off, "guild_mark_off.png");
}

}  // namespace
