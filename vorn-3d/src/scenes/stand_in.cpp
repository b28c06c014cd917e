/*
 * Scenes that load and draw nothing: they count their ticks, and the character scene also records
 * the answers it is handed and returns a scripted request.
 */
#include "scenes/stand_in.hpp"

namespace vorn_3d::scenes::login {

LoginScene::LoginScene(Ctx&) {}

void LoginScene::tick(float) {
    ++ticks;
}

void LoginScene::render(Ctx&, gfx::Frame&, float) {}

}  // namespace vorn_3d::scenes::login

namespace vorn_3d::scenes::character {

CharacterScene::CharacterScene(Ctx&) {}

void CharacterScene::tick(float) {
    ++ticks;
}

std::optional<Request> CharacterScene::frame(Ctx&, text::Text&, const texts::Texts&,
                                             const input::Input&, gfx::Frame&,
                                             const std::vector<vorn_client::proto::msg::CharEntry>&,
                                             const std::vector<session::ListAnswer>& answers,
                                             float) {
    // Answers pile up over successive frames in the order they arrive; nothing here clears them,
    // so a caller sees the whole sequence.
    answers_seen.insert(answers_seen.end(), answers.begin(), answers.end());
    return std::exchange(next_request, std::nullopt);
}

}  // namespace vorn_3d::scenes::character
