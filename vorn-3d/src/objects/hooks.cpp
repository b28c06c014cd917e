// The hooks of maps 31, 33, 34 and 54, whose behaviour comes in with those maps: until then
// their objects only stand, animate and fade, and the plain draw draws their bodies.
#include "objects/objects.hpp"

namespace vorn_3d::objects {

void Objects::tick_map31(Object&, TickCtx&) {}
void Objects::tick_map33(Object&, TickCtx&) {}
void Objects::tick_map34(Object&, TickCtx&) {}

bool Objects::draw_map31(Object&, const model::Model&, BodyCtx&) {
    return false;
}
bool Objects::draw_map33(Object&, const model::Model&, BodyCtx&) {
    return false;
}
bool Objects::draw_map34(Object&, const model::Model&, BodyCtx&) {
    return false;
}

void Objects::effects_map31(Object&, AfterCtx&) {}
void Objects::effects_map33(Object&, AfterCtx&) {}
void Objects::effects_map34(Object&, AfterCtx&) {}

}  // namespace vorn_3d::objects
