// Swords of four levels lying on the generated sample town, online from a ground list the
// library's own parser reads and offline from the scenario's drop text: their labels name the
// level in its colour, the +3 and +7 ones glow as they lie, and offline the pick-up brings the
// sword into the bag with its level.

#include "fixture.hpp"

#include "app/offline.hpp"
#include "ui/interface/item_label.hpp"

#include <testkit/fake_text.hpp>
#include <testkit/sight_records.hpp>

#include <vorn_client/client/snapshot.hpp>
#include <vorn_client/proto/msg/parse.hpp>

#include <fmt/format.h>

#include <array>
#include <string>

namespace {

namespace lib = vorn_client::client;
namespace colour = ui::item_name::colour;

constexpr std::uint16_t ID = 9;

// The ground list of one sword of `level` on (137, 136), read by the library's parser, as the
// session's view holds it.
lib::view::Ground parsed_sword(std::uint8_t level) {
    const std::array<std::uint8_t, 7> wire{1, static_cast<std::uint8_t>(level << 3), 20, 0, 0, 0,
                                           0};
    const auto msg = vorn_client::proto::msg::parse(vorn_client::proto::frame::Frame{
        vorn_client::proto::frame::FrameKind::C2,
        testkit::sight::list(0x20, {testkit::sight::ground_item(ID, false, 137, 136, wire)})});
    const auto* list = std::get_if<vorn_client::proto::msg::Msg::GroundItems>(&msg);
    EXPECT_TRUE(list);
    if (!list || list->items.size() != 1)
        return {};
    const auto& e = list->items[0];
    return lib::view::Ground{e.what, e.id, 0, e.x, e.y};
}

}  // namespace

TEST_F(PointerGl, GroundSwordsShowTheirLevelOnlineAndOffline) {
    struct Row {
        std::uint8_t level;
        std::string label;
        glm::vec3 colour;
        bool glows;  // drawn otherwise than the +0 sword
    };
    const Row rows[] = {{7, "Short Sword +7", colour::GOLD, true},
                        {3, "Short Sword +3", colour::ORANGE, true},
                        {1, "Short Sword +1", colour::WHITE, false},
                        {0, "Short Sword", colour::GREY, false}};

    // The scene's label of its ground item `id`.
    const auto label_of = [&](WorldScene& s, std::uint16_t id) {
        testkit::FakeText writer;
        gfx::Frame f = testkit::blank_frame(640, 480);
        s.draw_item_label(writer, f, texts, id, glm::vec2(320.0f, 240.0f));
        return writer.drawn.empty() ? testkit::DrawnText{} : writer.drawn.front();
    };
    // The drawn town around the item, and the item's place on screen.
    const auto shot = [&](WorldScene& s, std::uint16_t id, const std::string& name) {
        const glm::vec2 at = screen_of(s, s.ground_items.items.at(id).position);
        return std::pair{picture(drawn(s), name), at};
    };
    const auto differing = [](const testkit::Picture& a, const testkit::Picture& b, glm::vec2 at) {
        int n = 0;
        for (int y = static_cast<int>(at.y) - 40; y < static_cast<int>(at.y) + 40; ++y)
            for (int x = static_cast<int>(at.x) - 40; x < static_cast<int>(at.x) + 40; ++x)
                n += a.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) !=
                     b.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        return n;
    };

    std::optional<testkit::Picture> plain_online, plain_offline;
    for (auto it = std::rbegin(rows); it != std::rend(rows); ++it) {
        const Row& r = *it;
        SCOPED_TRACE(r.label);
        // Online: the parsed list in the snapshot's view.
        auto online = town();
        lib::Snapshot snap = lib::Snapshot::empty(lib::ClientState::InWorld{});
        snap.pieces.ground.assign({parsed_sword(r.level)});
        online->intake(*ctx, snap, {}, 1000.0f);
        ASSERT_TRUE(online->ground_items.items.contains(ID));
        const auto said = label_of(*online, ID);
        EXPECT_EQ(said.text, r.label);
        EXPECT_EQ(glm::vec3(said.colour), r.colour);

        // Offline: the scenario's drop text, made the first item of the scene.
        auto offline = town();
        const auto drop = app::Dropped::from_str(fmt::format("0-1+{}@137,136", r.level));
        ASSERT_TRUE(drop) << drop.error();
        offline->scenario.ground = {*drop};
        offline->offline(*ctx, 50.0f);
        ASSERT_TRUE(offline->ground_items.items.contains(1));
        const auto told = label_of(*offline, 1);
        EXPECT_EQ(told.text, r.label);
        EXPECT_EQ(glm::vec3(told.colour), r.colour);

        // Lying in the town: the +3 and +7 swords glow, the +1 one looks like the +0 one.
        const auto [seen_online, at_online] =
            shot(*online, ID, fmt::format("ground_sword_online_{}.png", r.level));
        const auto [seen_offline, at_offline] =
            shot(*offline, 1, fmt::format("ground_sword_offline_{}.png", r.level));
        if (r.level == 0) {
            plain_online = seen_online;
            plain_offline = seen_offline;
        } else {
            ASSERT_TRUE(plain_online && plain_offline);
            EXPECT_EQ(differing(seen_online, *plain_online, at_online) > 20, r.glows)
                << differing(seen_online, *plain_online, at_online);
            EXPECT_EQ(differing(seen_offline, *plain_offline, at_offline) > 20, r.glows)
                << differing(seen_offline, *plain_offline, at_offline);
        }

        // Offline the pick-up key brings it into the bag at its level.
        offline->ground_items.items.at(1).position =
            offline->hero->walker.position + glm::vec3(0.0f, 60.0f, 0.0f);
        gfx::Frame f = drawn(*offline);
        offline->hero_facts(nullptr);
        offline->effective_input = {};
        offline->effective_input.keys = {input::Key::named(input::Key::Kind::Space)};
        offline->pointer_pass(f, 1000.0f, nullptr);
        ASSERT_EQ(offline->offline_inventory.size(), 1u);
        EXPECT_EQ(offline->offline_inventory[0].item.level, r.level);
        EXPECT_EQ(offline->offline_inventory[0].item.wire[1], r.level << 3);
    }
}
