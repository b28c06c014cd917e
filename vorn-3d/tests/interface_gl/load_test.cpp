// Building the whole interface from a data folder: every window comes up whether or not its
// pictures are there, and the pictures it did load outlive the scene.

#include "ctx.hpp"
#include "ui/interface/interface.hpp"

#include <testkit/temp_dir.hpp>
#include <testkit/texture_writer.hpp>

#include <gtest/gtest.h>

#include <optional>

using namespace vorn_3d;
namespace ib = vorn_3d::ui::interface;

namespace {

// Each test writes the pictures it wants into a temporary folder, calls open() to build a
// windowless context over that folder, and then loads the interface from the context.
class InterfaceLoad : public ::testing::Test {
protected:
    // A failed ASSERT here returns only from this helper, not from the test, and leaves ctx empty;
    // callers therefore assert ctx before using it.
    void open() {
        auto data = data::DataDir::open(dir.path());
        ASSERT_TRUE(data) << data.error();
        auto made = gfx::headless_ctx(*data);
        ASSERT_TRUE(made) << "no windowless GL context: " << made.error();
        ctx.emplace(*std::move(made));
    }
    // Takes the bare name: "Item_Back01" is written as Interface/Item_Back01.ozj.
    void jpg(const std::string& name) {
        testkit::write_file(dir / ("Interface/" + name + ".ozj"),
                            testkit::ozj_file(32, 32, testkit::solid_rgba(32, 32, {90, 60, 40, 255})));
    }

    // Declared before ctx so that it is destroyed after it: the folder outlasts the context opened
    // over it.
    testkit::TempDir dir;
    std::optional<Ctx> ctx;
};

TEST_F(InterfaceLoad, AnEmptyFolderBuildsEveryWindowWithoutPictures) {
    open();
    ASSERT_TRUE(ctx);
    const auto ui = ib::Interface::load(*ctx);
    EXPECT_FALSE(ctx->textures.keep);  // the flag is given back
    EXPECT_FALSE(ui.bar.pics[0].loaded());
    EXPECT_FALSE(ui.box_pics.body.loaded());
    EXPECT_FALSE(ui.message_box.pics[0].loaded());
    EXPECT_EQ(ui.move_list.rows.size(), 3u);  // only the built-in places
    EXPECT_EQ(ui.skill_table.byte(1, 0), 0);
    EXPECT_TRUE(ui.chat_log.lines.empty());
    EXPECT_EQ(ui.notices.countdown, ib::notice::IDLE_TICKS);
    EXPECT_FALSE(ui.npc_window);
    EXPECT_FALSE(ui.question);
    EXPECT_EQ(ui.carried.source, ib::carry::Source::NOTHING);
    EXPECT_EQ(ui.options_page, 255);
    EXPECT_EQ(ui.auto_attack, 1);
    // Codes are group * 512 + index, so these are group 14 with indexes 0, 4 and 8: 14 * 512 =
    // 7168.
    EXPECT_EQ(ui.potion_slots[0].code, 7168);
    EXPECT_EQ(ui.potion_slots[1].code, 7172);
    EXPECT_EQ(ui.potion_slots[2].code, 7176);
    EXPECT_EQ(ui.guild_win.tab, 1);
    EXPECT_FALSE(ui.minimap.picture);
    EXPECT_FALSE(ui.minimap.shown);
}

TEST_F(InterfaceLoad, LoadedPicturesAreKeptThroughTheEndOfTheScene) {
    jpg("Message_box1");
    jpg("Item_Back01");
    open();
    ASSERT_TRUE(ctx);
    // Starting from false means the kept mark checked below has to come from load itself.
    ctx->textures.keep = false;
    const auto ui = ib::Interface::load(*ctx);
    ASSERT_TRUE(ui.box_pics.body.loaded());
    ASSERT_TRUE(ui.frame_pics.top.loaded());
    EXPECT_FALSE(ui.box_pics.edge.loaded());
    const auto before = ctx->textures.entries.size();
    ctx->end_scene();
    // The key is built from the backslashed .jpg name, although the file on disk is an .ozj.
    const auto body = ctx->textures.entries.find(texture::Textures::load_key("Interface\\Message_box1.jpg"));
    ASSERT_NE(body, ctx->textures.entries.end());
    EXPECT_TRUE(body->second.live);
    EXPECT_TRUE(body->second.kept);
    EXPECT_LE(ctx->textures.entries.size(), before);
}

// Together with the empty-folder case this shows that load restores the earlier value; simply
// clearing the flag would fail here.
TEST_F(InterfaceLoad, AKeepFlagSetBeforeStaysSet) {
    open();
    ASSERT_TRUE(ctx);
    ctx->textures.keep = true;
    (void)ib::Interface::load(*ctx);
    EXPECT_TRUE(ctx->textures.keep);
}

}  // namespace
