// The vault window: presses on its grid, the charge figure, the money colours and the drawing.

#include "fixture.hpp"

#include "ui/interface/vault.hpp"

#include <testkit/fake_text.hpp>

using namespace values_test;
namespace wh = vorn_3d::ui::interface::warehouse;
namespace carry = vorn_3d::ui::interface::carry;
namespace action = vorn_3d::ui::interface::action;
namespace inventory = vorn_3d::ui::interface::inventory;

namespace {

carry::Carried from(std::uint8_t source, std::uint8_t slot, vorn_client::items::Item it) {
    return carry::Carried{source, slot, it};
}

}  // namespace

TEST(VaultPress, OutsideEmptyPickUpAndDrops) {
    const ItemTable t = items_test::Table{}.build();  // every item 1 × 1
    wh::Vault v;
    v.items = {{0, item(0, 3, 0, 10)}, {9, item(0, 4, 0, 10)}};
    carry::Carried hand;
    EXPECT_EQ(wh::press(v, hand, t, 259, 60), action::NOT_ON);
    EXPECT_EQ(wh::press(v, hand, t, 259.9f, 60), action::NOT_ON);
    EXPECT_EQ(wh::press(v, hand, t, 450, 60), action::NOT_ON);
    EXPECT_EQ(wh::press(v, hand, t, 300, 433), action::NOT_ON);
    EXPECT_EQ(wh::press(v, hand, t, 260, 60), action::NONE);  // an empty cell, nothing carried
    EXPECT_FALSE(hand.carrying());

    // Picking cell 0 up changes only the hand; dropping it back sends nothing.
    EXPECT_EQ(wh::press(v, hand, t, 280, 55), action::NONE);
    ASSERT_TRUE(hand.carrying());
    EXPECT_EQ(hand.source, carry::Source::VAULT);
    EXPECT_EQ(wh::press(v, hand, t, 280, 55), action::NONE);
    EXPECT_FALSE(hand.carrying());

    // A move within the vault, a store from the inventory, a drop on a taken cell.
    hand = from(carry::Source::VAULT, 0, item(0, 3, 0, 10));
    EXPECT_EQ(wh::press(v, hand, t, 305, 55), action::pack(wh::SHIFT, 0, 1));
    hand = from(carry::Source::INVENTORY, 14, item(0, 5, 0, 10));
    EXPECT_EQ(wh::press(v, hand, t, 285, 75), action::pack(wh::STORE, 14, 8));
    hand = from(carry::Source::INVENTORY, 14, item(0, 5, 0, 10));
    EXPECT_EQ(wh::press(v, hand, t, 305, 75), action::NONE);  // cell 9 is taken
    EXPECT_TRUE(hand.carrying());
}

TEST(VaultCharge, ByLevelAndLock) {
    const std::tuple<std::uint16_t, std::uint8_t, std::uint32_t> cases[] = {
        {100, 0, 390},  {10, 0, 3}, {50, 0, 99}, {1, 0, 1}, {0, 0, 1}, {200, 0, 1500},  // 1599
        {50, 1, 190},                                                                   // 99 + 100
        {400, 0, 6300},                                                                 // 6399
    };
    for (auto [level, lock, shown] : cases)
        EXPECT_EQ(wh::charge(level, lock), shown) << level << " " << int(lock);
}

TEST(VaultRender, TitleMoneyColoursChargeAndButtons) {
    const ItemTable t = items_test::Table{}.build();
    const texts::Texts texts = table({{234, "Vault"}, {240, "open"}, {241, "locked"}});
    wh::VaultWindow w;
    for (std::size_t i = 0; i < w.pics.size(); ++i)
        w.pics[i] = pic(static_cast<gfx::TexId>(10 + i));
    const inventory::FramePics back;
    const inventory::InventoryWindow inv;
    wh::Vault v;
    const auto drawn = [&](std::uint32_t money, std::uint8_t lock, float mx, float my, bool held,
                           gfx::Frame& f) {
        testkit::FakeText text;
        v.money = money;
        v.lock = lock;
        w.render(f, text, texts, back, inv, t, v, held, mx, my, carry::Carried{}, 100);
        return text;
    };
    auto f = frame_of(640, 480);
    const auto green = drawn(100'000, 0, 0, 0, false, f);
    ASSERT_NE(green.find("100,000"), nullptr);
    EXPECT_TRUE(same_colour(green.find("100,000")->colour, bytes(0, 201, 24)));
    EXPECT_EQ(green.find("100,000")->x, 320);
    ASSERT_NE(green.find("Vault (open)"), nullptr);
    ASSERT_NE(green.find("390"), nullptr);
    EXPECT_EQ(green.find("390")->x, 380);
    EXPECT_EQ(green.find("t235"), nullptr);  // no tooltip without the mouse on a button
    const auto light = drawn(99'999, 0, 0, 0, false, f);
    EXPECT_TRUE(same_colour(light.find("99,999")->colour, bytes(255, 220, 150)));

    // The lock's looks; a hovered money button pressed, with its tooltip.
    auto g = frame_of(640, 480);
    const auto locked = drawn(0, 1, 340, 400, true, g);
    EXPECT_NE(locked.find("Vault (locked)"), nullptr);
    EXPECT_NE(locked.find("590"), nullptr);  // 399 + 200
    ASSERT_NE(locked.find("t236"), nullptr);
    const auto used = [&](gfx::TexId id) {
        std::size_t n = 0;
        for (const auto& c : g.cmds)
            if (const auto* d = std::get_if<gfx::Draw>(&c); d && d->tex == id)
                n += (d->end - d->first) / 6;
        return n;
    };
    EXPECT_EQ(used(10), 1u);  // the money box
    EXPECT_EQ(used(11), 1u);  // the other money button
    EXPECT_EQ(used(12), 1u);  // the pressed one
    EXPECT_EQ(used(13), 0u);
    EXPECT_EQ(used(15), 1u);  // the locked vault's lock button
}
