#pragma once
// The offline demonstration switches (--demo-interface, --demo-trade, --demo-party and
// --demo-guild): sample state put into an offline world scene, so that the interface's windows
// can be looked at and pictured without a server.

namespace vorn_3d::run_options {
struct RunOptions;
}
namespace vorn_3d::scenes::world {
class WorldScene;
}

namespace vorn_3d::app::demo {

// Fills the scene with the sample state of every demonstration switch that is on.
void fill(scenes::world::WorldScene& scene, const run_options::RunOptions& options);

}  // namespace vorn_3d::app::demo
