#include "scenes/stand_in.hpp"

namespace vorn_3d::ui::interface {

std::optional<std::pair<float, float>> Interface::caret(const text::Text&,
                                                        const gfx::Frame&) const {
    return focus_caret;
}

void Interface::give_talk(Talk t) {
    talk = std::move(t);
}

Talk Interface::take_talk() {
    return std::exchange(talk, {});
}

}  // namespace vorn_3d::ui::interface

namespace vorn_3d::scenes::world {

WorldScene::WorldScene(Ctx&, std::uint8_t m) : map(m) {}

void WorldScene::tick(float) {
    ++ticks;
}

void WorldScene::frame(Ctx&, const input::Input&, gfx::Frame&, text::Text&, const texts::Texts&,
                       const vorn_client::client::Snapshot* snapshot,
                       const std::vector<vorn_client::client::Event>& events, float, app::Game&) {
    ++frames;
    last_events = events;
    if (snapshot)
        last_snapshot = *snapshot;
    else
        last_snapshot.reset();
}

std::uint8_t WorldScene::cursor(const input::Input&) const {
    return 0;
}

void WorldScene::spawn(Ctx&, std::uint16_t number, std::uint16_t class_, std::uint8_t x,
                       std::uint8_t y, std::string name) {
    spawned.push_back({number, class_, x, y, std::move(name)});
}

void WorldScene::put_player(Ctx&, std::uint16_t id, const app::Dressed& dressed) {
    players.push_back({id, dressed, {}});
}

void WorldScene::name_player(std::uint16_t id, std::string name) {
    for (auto& p : players)
        if (p.id == id)
            p.name = name;
}

void WorldScene::stop_ambience(sound::Sound& sound) {
    if (auto clip = std::exchange(ambience, std::nullopt))
        sound.stop(*clip);
}

}  // namespace vorn_3d::scenes::world
