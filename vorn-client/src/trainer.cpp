/*
 * Decides from group and index alone whether an item is accepted: one index each in groups 13 and
 * 12, five in group 14, none elsewhere.
 */
#include <vorn_client/trainer.hpp>

namespace vorn_client::trainer {

bool accepts(const items::Item& item) {
    if (item.group == 13)
        return item.index == 31;
    if (item.group == 12)
        return item.index == 15;
    if (item.group == 14) {
        switch (item.index) {
            case 13:
            case 14:
            case 16:
            case 22:
            case 53:
                return true;
            default:
                return false;
        }
    }
    return false;
}

}  // namespace vorn_client::trainer
