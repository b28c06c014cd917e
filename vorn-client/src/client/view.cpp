#include <vorn_client/client/view.hpp>

namespace vorn_client::client::view {

namespace {
template <class Map>
const typename Map::mapped_type* find_in(const Map& map, std::uint16_t id) {
    auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
}
}  // namespace

const Player* View::player(std::uint16_t id) const {
    return find_in(players, id);
}
const Monster* View::monster(std::uint16_t id) const {
    return find_in(monsters, id);
}
const Ground* View::ground_item(std::uint16_t id) const {
    return find_in(ground, id);
}

void View::clear() {
    players.clear();
    guilds.clear();
    monsters.clear();
    ground.clear();
}

}  // namespace vorn_client::client::view
