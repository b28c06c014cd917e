// Swords lying on the generated sample town, online from a ground list the library's own parser
// reads and offline from the scenario's drop text. Of four levels: their labels name the level
// in its colour, the +3 and +7 ones glow as they lie, and offline the pick-up brings the sword
// into the bag with its level. With excellent options: they lie in the excellent glow beside the
// same sword without them, and offline the pick-up keeps the excellent byte and the level.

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

// The ground list of one sword of `level` with the `excellent` byte on (137, 136), read by the
// library's parser, as the session's view holds it.
lib::view::Ground parsed_sword(std::uint8_t level, std::uint8_t excellent = 0) {
    const std::array<std::uint8_t, 7> wire{
        1, static_cast<std::uint8_t>(level << 3), 20, excellent, 0, 0, 0};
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

class GroundSwords : public PointerGl {
protected:
    // The town with the parsed sword in the snapshot's view, as ground item ID.
    std::unique_ptr<WorldScene> online(std::uint8_t level, std::uint8_t excellent) {
        auto s = town();
        lib::Snapshot snap = lib::Snapshot::empty(lib::ClientState::InWorld{});
        snap.pieces.ground.assign({parsed_sword(level, excellent)});
        s->intake(*ctx, snap, {}, 1000.0f);
        EXPECT_TRUE(s->ground_items.items.contains(ID));
        return s;
    }
    // The town with the scenario's drop text, made the first item (1) of the scene.
    std::unique_ptr<WorldScene> offline(const std::string& text) {
        auto s = town();
        const auto drop = app::Dropped::from_str(text);
        EXPECT_TRUE(drop) << drop.error();
        if (drop)
            s->scenario.ground = {*drop};
        s->offline(*ctx, 50.0f);
        EXPECT_TRUE(s->ground_items.items.contains(1));
        return s;
    }

    // The scene's label of its ground item `id`.
    testkit::DrawnText label_of(WorldScene& s, std::uint16_t id) {
        testkit::FakeText writer;
        gfx::Frame f = testkit::blank_frame(640, 480);
        s.draw_item_label(writer, f, texts, id, glm::vec2(320.0f, 240.0f));
        return writer.drawn.empty() ? testkit::DrawnText{} : writer.drawn.front();
    }
    // The drawn town around the item, and the item's place on screen.
    std::pair<testkit::Picture, glm::vec2> shot(WorldScene& s, std::uint16_t id,
                                                const std::string& name) {
        const glm::vec2 at = screen_of(s, s.ground_items.items.at(id).position);
        return {picture(drawn(s), name), at};
    }
    // How many pixels of the 80 × 80 square around `at` differ between the two pictures.
    static int differing(const testkit::Picture& a, const testkit::Picture& b, glm::vec2 at) {
        int n = 0;
        for (int y = static_cast<int>(at.y) - 40; y < static_cast<int>(at.y) + 40; ++y)
            for (int x = static_cast<int>(at.x) - 40; x < static_cast<int>(at.x) + 40; ++x)
                n += a.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) !=
                     b.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        return n;
    }

    // Offline, the pick-up key with the item 1 beside the hero: what the bag then holds.
    static const std::vector<scenes::world::requests::OfflineEntry>& picked_up(WorldScene& s) {
        s.ground_items.items.at(1).position =
            s.hero->walker.position + glm::vec3(0.0f, 60.0f, 0.0f);
        gfx::Frame f = drawn(s);
        s.hero_facts(nullptr);
        s.effective_input = {};
        s.effective_input.keys = {input::Key::named(input::Key::Kind::Space)};
        s.pointer_pass(f, 1000.0f, nullptr);
        return s.offline_inventory;
    }
};

}  // namespace

TEST_F(GroundSwords, ShowTheirLevelOnlineAndOffline) {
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

    std::optional<testkit::Picture> plain_online, plain_offline;
    for (auto it = std::rbegin(rows); it != std::rend(rows); ++it) {
        const Row& r = *it;
        SCOPED_TRACE(r.label);
        auto on = online(r.level, 0);
        const auto said = label_of(*on, ID);
        EXPECT_EQ(said.text, r.label);
        EXPECT_EQ(glm::vec3(said.colour), r.colour);

        auto off = offline(fmt::format("0-1+{}@137,136", r.level));
        const auto told = label_of(*off, 1);
        EXPECT_EQ(told.text, r.label);
        EXPECT_EQ(glm::vec3(told.colour), r.colour);

        // Lying in the town: the +3 and +7 swords glow, the +1 one looks like the +0 one.
        const auto [seen_online, at_online] =
            shot(*on, ID, fmt::format("ground_sword_online_{}.png", r.level));
        const auto [seen_offline, at_offline] =
            shot(*off, 1, fmt::format("ground_sword_offline_{}.png", r.level));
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
        const auto& bag = picked_up(*off);
        ASSERT_EQ(bag.size(), 1u);
        EXPECT_EQ(bag[0].item.level, r.level);
        EXPECT_EQ(bag[0].item.wire[1], r.level << 3);
    }
}

TEST_F(GroundSwords, ShowTheirExcellentLookOnlineAndOffline) {
    // Each sword beside the same one without excellent options. The offline drop text marks an
    // excellent item with the first option bit; bit 6 of the byte is no option and shows none.
    struct Row {
        std::uint8_t level;
        std::uint8_t excellent;  // online
        std::string drop;        // offline, or none
        std::string label;
        glm::vec3 colour;
        bool glows;  // drawn otherwise than the sword without excellent options
    };
    const Row rows[] = {
        {0, 0x01, "0-1e@137,136", "Short Sword", colour::EXCELLENT, true},
        {3, 0x3F, "0-1+3e@137,136", "Short Sword +3", colour::EXCELLENT, true},
        {0, 0x40, "", "Short Sword", colour::GREY, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(fmt::format("+{} excellent {:#04x}", r.level, r.excellent));
        const auto name = [&](std::string_view where, std::uint8_t excellent) {
            return fmt::format("ground_sword_{}_{}{}.png", where, r.level,
                               excellent ? fmt::format("_exc{:02x}", excellent) : "");
        };

        auto plain = online(r.level, 0);
        auto on = online(r.level, r.excellent);
        const auto said = label_of(*on, ID);
        EXPECT_EQ(said.text, r.label);
        EXPECT_EQ(glm::vec3(said.colour), r.colour);
        const auto [seen_plain, at] = shot(*plain, ID, name("online", 0));
        const auto [seen, at_excellent] = shot(*on, ID, name("online", r.excellent));
        EXPECT_EQ(at, at_excellent);
        EXPECT_EQ(differing(seen, seen_plain, at) > 20, r.glows) << differing(seen, seen_plain, at);

        if (r.drop.empty())
            continue;
        auto plain_off = offline(fmt::format("0-1+{}@137,136", r.level));
        auto off = offline(r.drop);
        const auto told = label_of(*off, 1);
        EXPECT_EQ(told.text, r.label);
        EXPECT_EQ(glm::vec3(told.colour), r.colour);
        const auto [seen_plain_off, at_off] = shot(*plain_off, 1, name("offline", 0));
        const auto [seen_off, at_off_excellent] = shot(*off, 1, name("offline", 1));
        EXPECT_EQ(at_off, at_off_excellent);
        EXPECT_EQ(differing(seen_off, seen_plain_off, at_off) > 20, r.glows)
            << differing(seen_off, seen_plain_off, at_off);

        // The pick-up brings it into the bag with its excellent byte and level.
        const auto& bag = picked_up(*off);
        ASSERT_EQ(bag.size(), 1u);
        EXPECT_EQ(bag[0].item.level, r.level);
        EXPECT_EQ(bag[0].item.wire[1], r.level << 3);
        EXPECT_EQ(bag[0].item.wire[3], 1);
    }
}
