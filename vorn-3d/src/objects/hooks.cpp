// The per-map hooks of the object tick and drawing. Most maps' objects only stand, animate and
// fade; the hooks of the special maps come in with their maps' behaviour, so for now every hook
// does nothing and every body hook leaves the body to the plain draw.
#include "objects/objects.hpp"
#include "objects/ostreva.hpp"
#include "objects/riven_crag.hpp"

namespace vorn_3d::objects {

void Objects::tick_map31(Object&, TickCtx&) {}
void Objects::tick_map33(Object&, TickCtx&) {}
void Objects::tick_map34(Object&, TickCtx&) {}
void Objects::tick_variant(Object&, TickCtx&) {}

bool Objects::draw_map31(Object&, const model::Model&, BodyCtx&) {
    return false;
}
bool Objects::draw_map33(Object&, const model::Model&, BodyCtx&) {
    return false;
}
bool Objects::draw_map34(Object&, const model::Model&, BodyCtx&) {
    return false;
}
bool Objects::draw_variant(Object&, const model::Model&, BodyCtx&) {
    return false;
}
void Objects::draw_later_variant(Object&, const model::Model&, BodyCtx&,
                                 const std::optional<BoneCtx>&, effects::Effects&) {}

void Objects::effects_map31(Object&, AfterCtx&) {}
void Objects::effects_map33(Object&, AfterCtx&) {}
void Objects::effects_map34(Object&, AfterCtx&) {}
void Objects::effects_variant(Object&, AfterCtx&) {}

Variant Objects::load_variant(const data::DataDir&, model::TextureSource&, sound::Sound&,
                              std::uint8_t) {
    return {};
}

}  // namespace vorn_3d::objects
