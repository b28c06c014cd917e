/*
 * Gives the name of a BoxMove for debug text, or "?" for a value outside the enumerators.
 */
#include <vorn_client/client/command.hpp>

namespace vorn_client::client {

std::string_view debug_name(BoxMove m) {
    switch (m) {
        case BoxMove::Put:
            return "Put";
        case BoxMove::Take:
            return "Take";
        case BoxMove::Shift:
            return "Shift";
    }
    return "?";
}

}  // namespace vorn_client::client
