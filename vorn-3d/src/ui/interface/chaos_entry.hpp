#pragma once
// The Riven Crag entry texts: how long until the next run, and why an entry was refused.

#include "tables/texts.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn_3d::ui::interface::chaos_entry {

// One line while the run is still closed (minutes, then seconds), two once it is open.
std::vector<std::string> time_texts(std::uint16_t seconds, std::uint8_t second_number,
                                    const texts::Texts& texts);

// The notice for a refusal kind; nothing for a kind with no text.
std::optional<std::string> refusal_notice(std::uint8_t kind, const texts::Texts& texts);

}  // namespace vorn_3d::ui::interface::chaos_entry
