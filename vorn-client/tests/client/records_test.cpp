/*
 * Checks the small records the client shares with its callers: command and event numbering, debug
 * texts, item lists, pet levels, trade boxes, friends and attack speeds. None of it needs a
 * running client; the tests call the records directly. Many of the methods return whether
 * something changed or was found, and the tests check the false answers as closely as the true
 * ones. The item() helper builds the input for most of the item tests.
 */
#include <vorn_client/client/aim.hpp>
#include <vorn_client/client/command.hpp>
#include <vorn_client/client/event.hpp>
#include <vorn_client/friends.hpp>
#include <vorn_client/items/inventory.hpp>
#include <vorn_client/speed.hpp>
#include <vorn_client/trade.hpp>

#include <gtest/gtest.h>

using namespace vorn_client;
using items::Item;

namespace {

// Fills the fields and the wire bytes to match: level 3 becomes 24 in byte 1, group 13 becomes 208
// in byte 5. The group must stay below 16 and the level below 32 to survive the cast. b3 reaches
// the wire alone and has no field here.
Item item(std::uint8_t group, std::uint8_t index, std::uint8_t durability = 10,
          std::uint8_t level = 0, std::uint8_t b3 = 0) {
    Item i;
    i.group = group;
    i.index = index;
    i.level = level;
    i.durability = durability;
    i.wire = {index, static_cast<std::uint8_t>(level << 3), durability, b3,
              0,     static_cast<std::uint8_t>(group << 4), 0};
    return i;
}

}  // namespace

TEST(CommandKinds, KeepTheirNumbers) {
    using client::Command;
    namespace c = client::commands;
    // The position in the variant is the number being kept. Inserting or removing an alternative
    // ahead of one of these moves it, and the build fails here.
    static_assert(std::is_same_v<std::variant_alternative_t<0, Command>, c::EnterCharacter>);
    static_assert(std::is_same_v<std::variant_alternative_t<4, Command>, c::Walk>);
    static_assert(std::is_same_v<std::variant_alternative_t<36, Command>, c::AskTrade>);
    static_assert(std::is_same_v<std::variant_alternative_t<49, Command>, c::Teleport>);
    static_assert(std::is_same_v<std::variant_alternative_t<63, Command>, c::UpdateCheck>);
    static_assert(std::is_same_v<std::variant_alternative_t<71, Command>, c::RavenStance>);
    static_assert(std::is_same_v<std::variant_alternative_t<73, Command>, c::Quit>);
    using client::Event;
    namespace e = client::events;
    static_assert(std::is_same_v<std::variant_alternative_t<0, Event>, e::EnteredWorld>);
    static_assert(std::is_same_v<std::variant_alternative_t<33, Event>, e::TerrainChanged>);
    static_assert(std::is_same_v<std::variant_alternative_t<56, Event>, e::LetterArrived>);
    EXPECT_EQ(fmt::format("{}", client::RelocateKind::Teleport), "Teleport");
    EXPECT_EQ(debug::form(client::RelocateKind::Respawn), "Respawn");
}

TEST(Aim, TargetAndDebugForm) {
    using client::Aim;
    const Aim swing{Aim::Swing{7}};
    // The order of the values differs by kind: Skill takes the target first and then the skill,
    // whereas Toward begins with the skill, 9, and has no target.
    const Aim skill{Aim::Skill{8, 3}};
    const Aim area{Aim::Area{std::nullopt, 40}};
    const Aim toward{Aim::Toward{9, 1, 2}};
    EXPECT_EQ(swing.target(), 7);
    EXPECT_EQ(skill.target(), 8);
    EXPECT_EQ(area.target(), std::nullopt);
    EXPECT_EQ(toward.target(), std::nullopt);
    EXPECT_EQ(swing.skill(), std::nullopt);
    EXPECT_EQ(toward.skill(), 9);
    EXPECT_EQ(debug::form(area), "Area { target: None, skill: 40 }");
}

TEST(RefusalDebug, NewEnumerations) {
    using client::CreateError;
    EXPECT_EQ(debug::form(CreateError(CreateError::ClassLocked{3, 150})),
              "ClassLocked { class: 3, level: 150 }");
    EXPECT_EQ(debug::form(client::DeleteError(client::DeleteError::Refused{std::string("busy")})),
              "Refused { reason: Some(\"busy\") }");
    EXPECT_EQ(debug::form(client::MoveError::Occupied), "Occupied");
    EXPECT_EQ(
        debug::form(update::UpdateError(update::UpdateError::Wait{std::chrono::milliseconds(500)})),
        "Wait(500ms)");
}

TEST(Inventory, ReplacePutAndDurability) {
    items::Inventory inv;
    // Slot 12 comes twice and the later item wins, leaving two entries. Iteration goes by slot
    // number, not by arrival, so slot 3 is first.
    inv.replace({{12, item(1, 1)}, {3, item(2, 2)}, {12, item(3, 3)}});
    ASSERT_EQ(inv.size(), 2u);
    EXPECT_EQ(inv.begin()->first, 3);
    EXPECT_EQ(inv.get(12)->group, 3);
    // The result says whether anything changed: the item already has durability 10, the helper's
    // default. An unknown slot, such as 40 below, also gives false.
    EXPECT_FALSE(inv.set_durability(12, 10));
    EXPECT_TRUE(inv.set_durability(12, 4));
    EXPECT_EQ(inv.get(12)->durability, 4);
    // The raw bytes must follow the field, or the two would disagree about the same item.
    EXPECT_EQ(inv.get(12)->wire[2], 4);
    EXPECT_FALSE(inv.set_durability(40, 1));
    EXPECT_EQ(inv.remove(3)->group, 2);
    EXPECT_FALSE(inv.get(3));
}

TEST(WindowList, TakeRemovesTheFirstPairOfTheSlot) {
    // Unlike the inventory, this list may hold a slot twice. Taking removes the first match and
    // leaves the second in place.
    std::optional<items::WindowList> list = items::WindowList{{4, item(1, 1)}, {4, item(2, 2)}};
    EXPECT_EQ(items::take_from(list, 4)->group, 1);
    EXPECT_EQ(list->size(), 1u);
    EXPECT_FALSE(items::take_from(list, 5));
    // With no list at all, taking finds nothing rather than failing.
    std::optional<items::WindowList> closed;
    EXPECT_FALSE(items::take_from(closed, 4));
}

TEST(PetLevels, ToldOnlyForKnownKeys) {
    items::PetLevels pets;
    // A level for an unknown key is dropped and no entry is made. Once the entry exists, its level
    // still reads as empty until it is told.
    EXPECT_FALSE(pets.told(0, 3, 5));
    pets.entries[{0, 3}] = items::LevelEntry{item(13, 4)};
    EXPECT_FALSE(pets.inventory(3));
    EXPECT_TRUE(pets.told(0, 3, 5));
    EXPECT_EQ(pets.inventory(3), 5);
}

// Our confirmation holds for the boxes as they were when it was given, so a change on either side
// withdraws it. A put into a filled box replaces the item there instead of adding a second one.
TEST(Trade, BoxOperationsClearOurConfirmation) {
    trade::Trade t;
    t.our_ok = true;
    EXPECT_FALSE(t.we_took(1));
    EXPECT_TRUE(t.our_ok);  // nothing removed: the confirmation stands
    t.they_put(2, item(1, 1));
    t.they_put(2, item(5, 5));
    ASSERT_EQ(t.theirs.size(), 1u);
    EXPECT_EQ(t.theirs[0].item.group, 5);
    EXPECT_FALSE(t.our_ok);
    t.our_ok = true;
    t.we_put(0, item(1, 1));
    t.we_put(0, item(2, 2));
    EXPECT_EQ(t.ours.size(), 1u);
    EXPECT_FALSE(t.our_ok);
    t.our_ok = true;
    EXPECT_EQ(t.we_took(0)->group, 2);
    EXPECT_FALSE(t.our_ok);
}

TEST(Friends, NamesIgnoreCaseAndLettersKeepOrder) {
    friends::Friends f;
    EXPECT_FALSE(f.get("Ann"));
    // False both for an unknown name and for a state that is already set, so true means a real
    // change.
    EXPECT_FALSE(f.set_state("Ann", 1));
    f.put({"Ann", false, 0xFF});
    ASSERT_TRUE(f.get("ANN"));
    EXPECT_FALSE(f.set_state("ann", 0xFF));  // already offline
    EXPECT_TRUE(f.set_state("ann", 2));
    EXPECT_FALSE(f.set_state("ann", 2));  // online on the same server
    // Lookup ignores case, but the name keeps the spelling it was stored with.
    EXPECT_EQ(f.get("Ann")->name, "Ann");

    auto letter = [](std::uint16_t number, std::string subject) {
        friends::Letter l;
        l.number = number;
        l.subject = std::move(subject);
        return l;
    };
    f.put_letter(letter(1, "a"));
    f.put_letter(letter(2, "b"));
    // A letter with a number already held replaces the old one and moves to the end, so the order
    // becomes 2, 1. It is not counted twice as unread: the count stays at 2.
    f.put_letter(letter(1, "c"));
    ASSERT_EQ(f.letters->size(), 2u);
    EXPECT_EQ((*f.letters)[0].number, 2);
    EXPECT_EQ((*f.letters)[1].subject, "c");
    EXPECT_EQ(f.unread, 2);
    EXPECT_TRUE(f.remove_letter(2));
    EXPECT_FALSE(f.remove_letter(2));
    EXPECT_EQ(f.unread, 1);
}

TEST(Speeds, BonusesFromWhatIsWorn) {
    speed::ItemSpeeds table;
    table.set(0, 1, 20);
    table.set(0, 2, 25);
    table.set(6, 0, 40);  // a shield: no weapon, its speed never counts as one
    table.set(8, 5, 7);   // gloves
    auto speeds = [&](const items::Inventory& inv, std::uint8_t class_byte = 0,
                      std::uint16_t agi = 0) {
        // The last argument says whether a drink is at work; here it is not.
        return speed::Speeds::of(class_byte, agi, &inv, table, false);
    };
    items::Inventory two;
    two.put(0, item(0, 1));
    two.put(1, item(0, 2));
    // Two weapons give their average, rounded down: (20 + 25) / 2 is 22.
    EXPECT_EQ(speeds(two).attack, 22);
    two.put(1, item(6, 0));
    // The shield takes the second weapon's slot. It neither adds its 40 nor halves the 20.
    EXPECT_EQ(speeds(two).attack, 20);
    two.put(1, item(0, 2, 0));  // broken: speed 0, still halves the other
    EXPECT_EQ(speeds(two).attack, 10);

    items::Inventory rings;
    rings.put(10, item(13, 20, 5, 0));
    rings.put(11, item(13, 20, 5, 3));
    rings.put(5, item(8, 5));
    // The gloves give 7 from the table, and the two rings bring the other 10 between them.
    EXPECT_EQ(speeds(rings).attack, 17);

    items::Inventory excellent;
    excellent.put(0, item(3, 9, 5, 0, 0x04));
    excellent.put(9, item(13, 25, 5, 0, 0x04));
    excellent.put(8, item(13, 3, 5, 0, 0x04));
    // The table has no entry for these three items, so the sum owes nothing to weapon speed.
    EXPECT_EQ(speeds(excellent).attack, 7 + 7 + 5);

    items::Inventory none;
    // An agility of 150 gives 150 / 50 = 3 for both speeds with this class byte.
    EXPECT_EQ(speeds(none, 0x40, 150), (speed::Speeds{3, 3}));
    // A null inventory is accepted and counts as nothing worn. Less the 20 a drink adds, 10 and 7
    // are left for the same agility of 150, so the class byte sets the rates.
    EXPECT_EQ(speed::Speeds::of(0x20, 150, nullptr, table, true), (speed::Speeds{30, 27}));
}
