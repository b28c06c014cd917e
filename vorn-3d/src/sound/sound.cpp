#include "sound/sound.hpp"

#include <utility>

namespace vorn_3d::sound {

Sound::Sound(data::DataDir source) : source_(std::move(source)) {}

}  // namespace vorn_3d::sound
