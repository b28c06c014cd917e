#pragma once
// What the pet trainer's box takes.

#include <vorn_client/items.hpp>

namespace vorn_client::trainer {

// Whether the trainer's box takes the item: (13, 31), (12, 15), and (14, 13), (14, 14),
// (14, 16), (14, 22) and (14, 53).
bool accepts(const items::Item& item);

}  // namespace vorn_client::trainer
