// The structured option values: the shared reading rules and each grammar, as tables of texts
// and what they read as (or the message they fail with).

#include "app/offline.hpp"
#include "base/value_read.hpp"
#include "headless/script.hpp"
#include "options/scenario.hpp"
#include "scenes/world/castle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using namespace vorn_3d;
namespace vr = vorn_3d::value_read;
using scenes::world::castle::CastleStep;
using Kind = CastleStep::Kind;

// Success is required before the value is compared. The comparison goes through `operator==`
// alone, so a mismatch reports the text that was read, not the two values. A failed ASSERT returns
// only from this helper, so the calling test carries on with its next row.
template <class T>
void expect_reads(std::string_view text, const std::expected<T, std::string>& got, const T& want) {
    // Has to be an ASSERT, because reading `*got` from a failed result is undefined. The streamed
    // `got.error()` is evaluated only when the check fails, which is the only time an error
    // exists.
    ASSERT_TRUE(got.has_value()) << text << " failed with " << got.error();
    EXPECT_TRUE(*got == want) << text;
}

// Works for any result type with `has_value()` and `error()`. The whole message is compared, so a
// change of wording in a parser breaks these tests.
void expect_fails(std::string_view text, const auto& got, std::string_view message) {
    ASSERT_FALSE(got.has_value()) << text << " should fail";
    EXPECT_EQ(got.error(), message);
}

TEST(ValueRead, TrimsUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(vr::trim(" \t1\n"), "1");
    // An ideographic space, a no-break space, a line separator and a next-line character all go
    // from the ends, while the space between x and y stays.
    EXPECT_EQ(vr::trim("\u3000\u00a0x y\u2028\u0085"), "x y");
    EXPECT_EQ(vr::trim("\u200bx"), "\u200bx");      // zero-width space is not white space
    // U+3000 is the bytes E3 80 80. Only the first two are here, so trimming backwards must not
    // take them for a space.
    EXPECT_EQ(vr::trim("x\xe3\x80"), "x\xe3\x80");  // a cut-off sequence stays
    EXPECT_EQ(vr::trim("  "), "");
}

TEST(ValueRead, UnsignedAndSignedNumbers) {
    EXPECT_EQ(vr::read_u8("+255"), 255);
    // Leading zeros do not switch to octal.
    EXPECT_EQ(vr::read_u8("007"), 7);
    // The number readers do not trim: " 1" and "1 " fail. A grammar that allows spaces has to trim
    // each part before it calls them.
    for (const char* bad : {"", "+", "-1", "256", " 1", "1 ", "1.0", "++1", "0x1"}) {
        EXPECT_EQ(vr::read_u8(bad), std::nullopt) << bad;
    }
    EXPECT_EQ(vr::read_u16("65535"), 65535);
    EXPECT_EQ(vr::read_u16("65536"), std::nullopt);
    EXPECT_EQ(vr::read_u32("4294967295"), 4294967295u);
    EXPECT_EQ(vr::read_u32("4294967296"), std::nullopt);
    // More digits than even 64 bits can hold, so overflow must be noticed while reading, not by a
    // range check on a wrapped result.
    EXPECT_EQ(vr::read_u32("99999999999999999999999"), std::nullopt);
    EXPECT_EQ(vr::read_i8("-128"), -128);
    EXPECT_EQ(vr::read_i8("+127"), 127);
    // One sign at most, at least one digit after it, and the uneven range of a signed byte: -128
    // reads but 128 does not.
    for (const char* bad : {"-129", "128", "-", "+", "-+1", "+-1", "--1"}) {
        EXPECT_EQ(vr::read_i8(bad), std::nullopt) << bad;
    }
    // The smallest value has a magnitude one above the largest, so reading the digits as a
    // positive number and negating it afterwards would overflow.
    EXPECT_EQ(vr::read_i64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_FALSE(vr::read_i64("9223372036854775808").has_value());
}

TEST(ValueRead, FloatLiterals) {
    struct Case {
        const char* text;
        float want;
    };
    // Digits may be missing on one side of the dot. A value too large for a float is not an error:
    // 1e39 is above the float maximum of about 3.4e38 and reads as infinity with its sign.
    for (const Case& c : std::initializer_list<Case>{{"1", 1.0f},
                                                     {"+1.5", 1.5f},
                                                     {"-0.25", -0.25f},
                                                     {".5", 0.5f},
                                                     {"5.", 5.0f},
                                                     {"1e3", 1000.0f},
                                                     {"1.E-2", 0.01f},
                                                     {"0.1", 0.1f},
                                                     {"1e39", INFINITY},
                                                     {"-1e39", -INFINITY},
                                                     {"Infinity", INFINITY},
                                                     {"-inf", -INFINITY}}) {
        auto got = vr::read_f32(c.text);
        ASSERT_TRUE(got.has_value()) << c.text;
        EXPECT_EQ(*got, c.want) << c.text;
    }
    // Far below the smallest float, about 1.4e-45, so it reads as zero instead of failing, and the
    // sign is kept.
    const auto tiny = vr::read_f32("-1e-60");
    ASSERT_TRUE(tiny.has_value());
    EXPECT_EQ(*tiny, 0.0f);
    // Needed beside the comparison above, since -0.0f == 0.0f is true.
    EXPECT_TRUE(std::signbit(*tiny));
    // NaN is not equal to itself, so it cannot be a row of the table above.
    EXPECT_TRUE(std::isnan(vr::read_f32("NaN").value()));
    // Stricter than `strtof`, which would accept the hexadecimal form, the leading space and
    // "nan(1)". A lone dot and an exponent without digits fail too.
    for (const char* bad : {"", ".", "e5", "1e", "1e+", "0x1p3", " 1", "1 ", "nan(1)", "1,5", "++1",
                            "inf1", "1..2"}) {
        EXPECT_FALSE(vr::read_f32(bad).has_value()) << bad;
    }
}

TEST(Scenario, MapPoint) {
    using scenario::MapPoint;
    expect_reads("0,135,125", scenario::parse_map_point("0,135,125"), MapPoint{0, 135.0f, 125.0f});
    expect_reads("0, 135 , 125.5", scenario::parse_map_point("0, 135 , 125.5"),
                 MapPoint{0, 135.0f, 125.5f});
    // Fields after the third are ignored here; placements and window points refuse an extra field.
    expect_reads("0,135,125,9", scenario::parse_map_point("0,135,125,9"),
                 MapPoint{0, 135.0f, 125.0f});
    // The map must fit in 8 bits, so 256 fails, and the empty field after a last comma is not read
    // as zero.
    for (const char* bad : {"0,135", "256,1,1", "0,x,1", "0,1,", ""}) {
        expect_fails(bad, scenario::parse_map_point(bad),
                     std::string("`") + bad + "`: expected map,x,y");
    }
}

TEST(Scenario, Placement) {
    using scenario::Placement;
    // The class goes up to 65535, but x and y only up to 255: "70000@1,1" and "3@256,1" both fail
    // below.
    expect_reads("3@135,125", scenario::parse_placement("3@135,125"), Placement{3, 135, 125});
    expect_reads(" 65535 @ 0 ,255", scenario::parse_placement(" 65535 @ 0 ,255"),
                 Placement{65535, 0, 255});
    for (const char* bad : {"3@1,2,3", "70000@1,1", "3@1", "3", "3@256,1"}) {
        expect_fails(bad, scenario::parse_placement(bad),
                     std::string("`") + bad + "`: expected class@x,y");
    }
}

TEST(Scenario, TimedStep) {
    using scenario::TimedStep;
    // Both offsets are signed bytes, so -128 and 127 are the outermost values and 128 fails.
    expect_reads("6,0@1", scenario::parse_timed_step("6,0@1"), TimedStep{6, 0, 1.0f});
    expect_reads("-128,127@2", scenario::parse_timed_step("-128,127@2"),
                 TimedStep{-128, 127, 2.0f});
    for (const char* bad : {"128,0@1", "6,0", "6@1", "6,0@", "6,0@x"}) {
        expect_fails(bad, scenario::parse_timed_step(bad),
                     std::string("`") + bad + "`: expected dx,dy@seconds");
    }
}

TEST(Scenario, TimedCode) {
    using scenario::TimedCode;
    struct Case {
        const char* text;
        TimedCode want;
    };
    // The prefix "0x" selects base sixteen, so 0x1F is 1 * 16 + 15 = 31, while a bare 128 stays
    // decimal. A plus sign is still allowed after the prefix: "0x+a" is 10.
    for (const Case& c : std::initializer_list<Case>{{"0x04@1", {4, 1.0f}},
                                                     {"0x1F@2", {31, 2.0f}},
                                                     {"0xff@0.5", {255, 0.5f}},
                                                     {"0x+a@1", {10, 1.0f}},
                                                     {"128@1", {128, 1.0f}},
                                                     {" 7 @ 3 ", {7, 3.0f}}}) {
        expect_reads(c.text, scenario::parse_timed_code(c.text), c.want);
    }
    // The prefix must have a lower-case x, so "0X10" fails. 0x100 is 256, one more than fits in 8
    // bits, and a prefix without digits is no number.
    for (const char* bad : {"0x100@1", "256@1", "0X10@1", "0x@1", "0x-1@1", "4", "4@"}) {
        expect_fails(bad, scenario::parse_timed_code(bad),
                     std::string("`") + bad + "`: expected skill@seconds");
    }
}

TEST(Scenario, WindowPoint) {
    expect_reads("512,300", scenario::parse_window_point("512,300"),
                 scenario::WindowPoint{512.0f, 300.0f});
    // Exactly two fields are wanted, and neither may be empty.
    for (const char* bad : {"1,2,3", "1", ",1"}) {
        expect_fails(bad, scenario::parse_window_point(bad),
                     std::string("`") + bad + "`: expected x,y");
    }
}

TEST(Scenario, CastleSteps) {
    struct Case {
        const char* name;
        Kind kind;
        std::uint8_t stage;
        std::uint8_t number;
    };
    // The numeral in a name counts from one, but `stage` counts from zero: "chaos-arm3" gives
    // stage 2. `number()` does not depend on the stage, so "chaos-arm1" and "chaos-arm3" both give
    // 12.
    for (const Case& c : std::initializer_list<Case>{
             {"start", Kind::Start, 0, 0},
             {"countdown", Kind::Countdown, 0, 5},
             {"end", Kind::End, 0, 8},
             {"square-countdown", Kind::SquareCountdown, 0, 9},
             {"square-result", Kind::SquareResult, 0, 10},
             {"chaos-start", Kind::ChaosStart, 0, 11},
             {"chaos-arm1", Kind::ChaosArm, 0, 12},
             {"chaos-arm3", Kind::ChaosArm, 2, 12},
             {"chaos-fall2", Kind::ChaosFall, 1, 13},
             {"chaos-end", Kind::ChaosEnd, 0, 17},
         }) {
        auto got = CastleStep::from_str(c.name);
        ASSERT_TRUE(got.has_value()) << c.name;
        EXPECT_EQ(got->kind, c.kind) << c.name;
        EXPECT_EQ(got->stage, c.stage) << c.name;
        EXPECT_EQ(got->number(), c.number) << c.name;
    }
    // Step names are matched exactly: case matters and a leading space is not trimmed. "chaos-arm"
    // needs its numeral, and 4 is out of range.
    for (const char* bad : {"Countdown", " start", "chaos-arm4", "chaos-arm", ""}) {
        expect_fails(bad, CastleStep::from_str(bad),
                     std::string("`") + bad + "`: not a castle step");
    }

    using scenario::TimedCastleStep;
    expect_reads("countdown@5", scenario::parse_timed_castle_step("countdown@5"),
                 TimedCastleStep{{Kind::Countdown, 0}, 5.0f});
    // The timed form trims the name before looking it up, so spaces that `CastleStep::from_str`
    // alone would refuse are accepted here.
    expect_reads("chaos-fall2@3", scenario::parse_timed_castle_step(" chaos-fall2 @3"),
                 TimedCastleStep{{Kind::ChaosFall, 1}, 3.0f});
    // An unknown name keeps the step's own message, which quotes just the trimmed name. A missing
    // "@" or unreadable seconds gives the outer message below, which quotes the whole text.
    expect_fails("Countdown@5", scenario::parse_timed_castle_step(" Countdown @5"),
                 "`Countdown`: not a castle step");
    expect_fails("countdown", scenario::parse_timed_castle_step("countdown"),
                 "`countdown`: expected step@seconds");
    expect_fails("countdown@x", scenario::parse_timed_castle_step("countdown@x"),
                 "`countdown@x`: expected step@seconds");
}

// Builds the expected value of a filled slot. A default `app::Slot{}` stands for an empty one, and
// the defaults for level, excellent and set match an item written without suffixes.
app::Slot slot(std::uint8_t category, std::uint8_t number, std::uint8_t level = 0,
               std::uint8_t excellent = 0, std::uint8_t set = 0) {
    return app::Slot{true, category, number, level, excellent, set};
}

TEST(Offline, DressedPlayers) {
    using app::Dressed;
    auto got = Dressed::from_str("1@135,123,3=0-0,6-0,8-1");
    ASSERT_TRUE(got.has_value()) << got.error();
    // `class_` is not the number from the text: 1 gives 32, and 7 gives 4 << 5 = 128 further down,
    // so the mapping is not one plain shift.
    EXPECT_EQ(got->class_, 32);
    EXPECT_EQ(got->x, 135);
    EXPECT_EQ(got->y, 123);
    EXPECT_EQ(got->dir, 3);
    // Comparing the whole array also proves that the other six slots stayed empty.
    std::array<app::Slot, 9> want{};
    want[Dressed::kRightHand] = slot(0, 0);
    want[Dressed::kLeftHand] = slot(6, 0);
    want[Dressed::kArmour] = slot(8, 1);
    EXPECT_TRUE(got->slots == want);

    got = Dressed::from_str("1@135,123,3");
    ASSERT_TRUE(got.has_value());
    // The inner parentheses keep the comma in the template arguments from splitting the macro's
    // argument.
    EXPECT_TRUE((got->slots == std::array<app::Slot, 9>{}));

    EXPECT_EQ(Dressed::from_str("7@1,1,0")->class_, 4 << 5);
    // Fields after the direction are ignored, and a direction of 9 is accepted as it is.
    EXPECT_EQ(Dressed::from_str("1@1,1,9,extra")->dir, 9);

    // Suffixes follow the number: "+7" is the level, "e" sets excellent and "s" sets the set flag.
    got = Dressed::from_str("1@1,1,0=0-5+7es");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->slots[Dressed::kRightHand], slot(0, 5, 7, 1, 1));

    // Unplaced items: the right hand first, then the left hand, later ones replacing.
    got = Dressed::from_str("1@1,1,0=0-0,1-0,2-0");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->slots[Dressed::kRightHand], slot(0, 0));
    // 1-0 took the left hand first and 2-0 then replaced it; the right hand is not filled a second
    // time.
    EXPECT_EQ(got->slots[Dressed::kLeftHand], slot(2, 0));

    // The empty item between two commas is skipped, not treated as an error.
    got = Dressed::from_str("1@1,1,0=0-0,,13-5");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->slots[Dressed::kLeftHand], slot(13, 5));

    // Every rule of the slot table.
    got = Dressed::from_str("0@1,1,0=4-7,7-1,8-2,9-3,10-4,11-5,12-6,13-4,4-8, 13-30 ,13-6s");
    // Categories 7 to 11 have one slot each, while the category 13 items here spread over left
    // hand, wings and companion. 4-7 is in no slot at the end, because a later item for the same
    // slot replaces an earlier one.
    ASSERT_TRUE(got.has_value()) << got.error();
    EXPECT_EQ(got->slots[Dressed::kRightHand], slot(4, 8));
    EXPECT_EQ(got->slots[Dressed::kLeftHand], slot(13, 6, 0, 0, 1));
    EXPECT_EQ(got->slots[Dressed::kHelm], slot(7, 1));
    EXPECT_EQ(got->slots[Dressed::kArmour], slot(8, 2));
    EXPECT_EQ(got->slots[Dressed::kPants], slot(9, 3));
    EXPECT_EQ(got->slots[Dressed::kGloves], slot(10, 4));
    EXPECT_EQ(got->slots[Dressed::kBoots], slot(11, 5));
    EXPECT_EQ(got->slots[Dressed::kWings], slot(13, 30));
    EXPECT_EQ(got->slots[Dressed::kCompanion], slot(13, 4));
    for (const char* left : {"4-0", "4-17", "4-20", "4-22", "6-9", "13-5"}) {
        // 0-0 already holds the right hand, so each of these has to end up in the left.
        got = Dressed::from_str(std::string("0@1,1,0=0-0,") + left);
        ASSERT_TRUE(got.has_value()) << left;
        EXPECT_TRUE(got->slots[Dressed::kLeftHand].present) << left;
    }

    // One bad item fails the whole text. Spaces after a number pass, as in " 13-30 " above, but a
    // space after a suffix letter does not: "0-0e " fails. Levels and the class must fit in 8
    // bits.
    for (const char* bad : {"1@135,123", "1", "1=0-0", "1@1,1,0=00", "1@1,1,0=0-0+256",
                            "1@1,1,0=0-0e ", "256@1,1,0", "1@1,1,0=es"}) {
        expect_fails(bad, Dressed::from_str(bad),
                     std::string("`") + bad + "`: expected class@x,y,dir=c-n,c-n,...");
    }
}

TEST(Offline, Drops) {
    using app::Dropped;
    // Uses EXPECT because ASSERT expands to a plain return, which a lambda returning a value
    // cannot contain. On failure it gives a default item, so the caller's checks still run and
    // `std::get` does not throw.
    auto item_at = [](std::string_view text) {
        auto got = Dropped::from_str(text);
        EXPECT_TRUE(got.has_value()) << text;
        EXPECT_TRUE(got && std::holds_alternative<Dropped::Item>(got->what)) << text;
        return got && std::holds_alternative<Dropped::Item>(got->what)
                   ? std::get<Dropped::Item>(got->what).item
                   : app::DropItem{};
    };
    auto got = Dropped::from_str("0-5+7@136,124");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->x, 136);
    EXPECT_EQ(got->y, 124);
    app::DropItem item = item_at("0-5+7@136,124");
    EXPECT_EQ(item.group, 0);
    EXPECT_EQ(item.index, 5);
    EXPECT_EQ(item.level, 7);
    EXPECT_EQ(item.durability, 20);
    // The numbers fit this layout: byte 0 is the index 5, byte 1 is the level times 8 (7 * 8 = 56)
    // and byte 2 is the durability.
    EXPECT_EQ(item.bytes, (std::array<std::uint8_t, 7>{5, 56, 20, 0, 0, 0, 0}));

    // The level is capped, not wrapped: keeping the low four bits of 20 would give 4, not 15.
    EXPECT_EQ(item_at("0-5+20@1,1").level, 15);
    item = item_at("19-3+2se@1,1");
    // The group keeps its low four bits: 19 - 16 = 3. It shows up again in byte 5 below as 3 * 16
    // = 48, and the letters "s" and "e" turn bytes 3 and 4 from 0 to 1.
    EXPECT_EQ(item.group, 3);
    EXPECT_EQ(item.bytes, (std::array<std::uint8_t, 7>{3, 16, 20, 1, 1, 48, 0}));

    got = Dropped::from_str("gold=1000@1,1");
    ASSERT_TRUE(got.has_value());
    ASSERT_TRUE(std::holds_alternative<Dropped::Gold>(got->what));
    EXPECT_EQ(std::get<Dropped::Gold>(got->what).amount, 1000u);
    EXPECT_EQ(std::get<Dropped::Gold>(Dropped::from_str(" gold= 7 @1,1")->what).amount, 7u);

    // The word gold must be lower case, and the amount must fit in 32 bits: 4294967296 is one too
    // many. Both coordinates are needed, each at most 255.
    for (const char* bad : {"GOLD=5@1,1", "gold=@1,1", "gold=-1@1,1", "0-5", "0-5@1", "0-5@1,256",
                            "05@1,1", "gold=4294967296@1,1"}) {
        expect_fails(bad, Dropped::from_str(bad),
                     std::string("`") + bad + "`: expected c-n[+level]@x,y or gold=amount@x,y");
    }
}

TEST(Script, ClicksLinesAndPresses) {
    using headless::Click;
    // Without "+held" the press lasts 0.1 seconds. A "+" with nothing after it is an error and
    // does not fall back to that default.
    expect_reads("512,300@4", Click::from_str("512,300@4"), Click{512, 300, 4, 0.1f});
    expect_reads("512,300@4+3", Click::from_str(" 512 , 300 @ 4 + 3 "), Click{512, 300, 4, 3});
    for (const char* bad : {"512,300", "512@4", "512,300@", "512,300@4+"}) {
        expect_fails(bad, Click::from_str(bad),
                     std::string("`") + bad + "`: expected x,y@seconds or x,y@seconds+held");
    }

    using headless::Typed;
    // The last "@" separates the time, so the typed text may contain "@" itself.
    expect_reads("a@b@1", Typed::from_str("a@b@1"), Typed{"a@b", 1.0f});
    // Spaces around the typed text are part of what gets typed and are kept; only the seconds are
    // trimmed.
    expect_reads("大家好@6", Typed::from_str(" 大家好 @ 6"), Typed{" 大家好 ", 6.0f});
    expect_fails("hello", Typed::from_str("hello"), "`hello`: expected text@seconds");
    expect_fails("hi@x", Typed::from_str("hi@x"), "`hi@x`: expected text@seconds");

    using headless::Whispered;
    expect_reads("friend>hi there@2", Whispered::from_str("friend>hi there@2"),
                 Whispered{"friend", "hi there", 2.0f});
    // The name ends at the first ">", so the message may contain more of them, while the time is
    // split off at the "@".
    expect_reads("a>b>c@1", Whispered::from_str("a>b>c@1"), Whispered{"a", "b>c", 1.0f});
    for (const char* bad : {"friend hi@2", "friend>hi"}) {
        expect_fails(bad, Whispered::from_str(bad),
                     std::string("`") + bad + "`: expected name>text@seconds");
    }

    using headless::Press;
    using input::Key;
    struct Case {
        const char* text;
        Press want;
    };
    // Key names and the shift prefix ignore case, and a letter is stored as its capital. Spaces
    // are allowed around the key and after "shift+", and a time of 0 is valid.
    for (const Case& c : std::initializer_list<Case>{
             {"Shift+F3@1", {Key::named(Key::Kind::F3), true, 1.0f}},
             {"q@1", {Key::letter('Q'), false, 1.0f}},
             {"7@1", {Key::digit(7), false, 1.0f}},
             {" SHIFT+ space @2", {Key::named(Key::Kind::Space), true, 2.0f}},
             {"PrintScreen@0", {Key::named(Key::Kind::PrintScreen), false, 0.0f}},
             {"escape@1", {Key::named(Key::Kind::Escape), false, 1.0f}},
         }) {
        expect_reads(c.text, Press::from_str(c.text), c.want);
    }
    // "ab" is neither a single letter nor a known name, and "é" is not an ASCII letter. "shift+"
    // alone names no key.
    for (const char* bad : {"f4@1", "ab@1", "shift+@1", "q", "q@x", "é@1"}) {
        expect_fails(bad, Press::from_str(bad),
                     std::string("`") + bad +
                         "`: expected letter@seconds, digit@seconds, or a named key (space, f2, "
                         "f3, enter, tab, up, down, printscreen, escape)@seconds");
    }
}

}  // namespace
