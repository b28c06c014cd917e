/*
 * Builds the wait and refusal lines for an event's entry from numbered texts. Where a text names
 * the event, the name replaces "%s" first, and draw::format then fills in the numbers.
 */
#include "ui/interface/chaos_entry.hpp"

#include "ui/draw.hpp"
#include "ui/interface/tooltip.hpp"

#include <initializer_list>

namespace vorn_3d::ui::interface::chaos_entry {

namespace {

constexpr std::size_t EVENT_NAME = 1147;

// Text `n` with its first "%s" set to the event's name.
std::string named(const texts::Texts& texts, std::size_t n) {
    return tooltip::replace_first(game_text(texts, n), "%s", game_text(texts, EVENT_NAME));
}

std::string with_numbers(std::string_view text, std::initializer_list<std::uint64_t> numbers) {
    return draw::format(text, std::span<const std::uint64_t>(numbers.begin(), numbers.size()));
}

std::string plain(const texts::Texts& texts, std::size_t n) {
    return std::string(game_text(texts, n));
}

}  // namespace

std::vector<std::string> time_texts(std::uint16_t seconds, std::uint8_t second_number,
                                    const texts::Texts& texts) {
    // Zero seconds means the run is open. With 125 left, the single line joins text 1164, given
    // 125 / 60 = 2, to text 851, given the event's name and 125 % 60 = 5.
    if (seconds != 0)
        return {with_numbers(game_text(texts, 1164), {seconds / 60u}) +
                with_numbers(named(texts, 851), {seconds % 60u})};
    return {named(texts, 850), with_numbers(named(texts, 1156), {second_number, 100})};
}

std::optional<std::string> refusal_notice(std::uint8_t kind, const texts::Texts& texts) {
    switch (kind) {
        case 0:
            return plain(texts, 854);
        case 1:
            return named(texts, 852);
        case 2:
            return plain(texts, 686);
        case 3:
            return plain(texts, 687);
        case 4:
            // This kind and the next pass fixed numbers, 100 and 6, to their texts. Kinds past 6
            // give no value, so a caller has to test the result before using it.
            return with_numbers(named(texts, 853), {100});
        case 5:
            return with_numbers(game_text(texts, 867), {6});
        case 6:
            return plain(texts, 423);
        default:
            return std::nullopt;
    }
}

}  // namespace vorn_3d::ui::interface::chaos_entry
