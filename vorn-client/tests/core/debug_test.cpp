/*
 * Pins the exact text that the debug formatters give for strings, optionals, vectors, enums,
 * structs and floats, with two demo types supplying their own text through debug_name and
 * debug_form.
 */
#include <vorn_client/debug.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dbg = vorn_client::debug;

namespace demo {
enum class Colour { Red, Blue };
// Lives in the enum's own namespace so that argument-dependent lookup can find it from the header
// included above.
std::string_view debug_name(Colour c) { return c == Colour::Red ? "Red" : "Blue"; }
struct Point {
    int x, y;
};
std::string debug_form(const Point& p) { return dbg::record("Point", {{"x", dbg::form(p.x)}, {"y", dbg::form(p.y)}}); }
}  // namespace demo

TEST(DebugForm, Texts) {
    EXPECT_EQ(dbg::quoted("plain"), "\"plain\"");
    // The explicit length of 12 keeps the NUL and the f after it; a plain C string would end at
    // the NUL.
    EXPECT_EQ(dbg::quoted(std::string_view("a\"b\\c\nd\te\r\0f", 12)), "\"a\\\"b\\\\c\\nd\\te\\r\\0f\"");
    EXPECT_EQ(dbg::quoted("\x1b"), "\"\\u{1b}\"");
    EXPECT_EQ(dbg::quoted("\xe4\xb8\xad"), "\"\xe4\xb8\xad\"");  // valid UTF-8 stays
    // A byte that is not valid UTF-8 is escaped by value in uppercase hex, unlike the lowercase
    // control character above.
    EXPECT_EQ(dbg::quoted("\xff"), "\"\\xFF\"");
}

TEST(DebugForm, Values) {
    EXPECT_EQ(dbg::form(std::optional<int>{}), "None");
    EXPECT_EQ(dbg::form(std::optional<std::string>{"x"}), "Some(\"x\")");
    // Bytes print as numbers, not as characters.
    EXPECT_EQ(dbg::form(std::vector<std::uint8_t>{1, 200}), "[1, 200]");
    EXPECT_EQ(dbg::form(std::vector<int>{}), "[]");
    EXPECT_EQ(dbg::form(demo::Colour::Blue), "Blue");
    EXPECT_EQ(dbg::form(demo::Point{1, -2}), "Point { x: 1, y: -2 }");
    EXPECT_EQ(dbg::form(true), "true");
    EXPECT_EQ(dbg::form(1.0f), "1.0");
    // Widening to double first would expose digits such as 0.10000000149.
    EXPECT_EQ(dbg::form(0.1f), "0.1");
    EXPECT_EQ(dbg::form(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(dbg::form(-std::numeric_limits<float>::infinity()), "-inf");
    EXPECT_EQ(dbg::tuple("Some", {"1"}), "Some(1)");
    EXPECT_EQ(dbg::record("Empty", {}), "Empty");
}
