// The own character's walking and fighting in the session loop: the walk and attack timers,
// the halt, damage, and the own death.

#include <vorn_client/client/session/session.hpp>

#include <vorn_client/log.hpp>
#include <vorn_client/proto/msg/inbound.hpp>

namespace vorn_client::client::session {

namespace in = proto::msg::inbound;

std::optional<runtime::Instant> Session::walk_due() const {
    return std::nullopt;
}
std::optional<runtime::Instant> Session::attack_due() const {
    return std::nullopt;
}
asio::awaitable<Flow> Session::advance_walk() {
    co_return std::nullopt;
}
asio::awaitable<Flow> Session::advance_attack() {
    co_return std::nullopt;
}

void Session::on_halt_command(runtime::OneShot<std::monostate>::Sender reply) {
    // No walk is ever under way until walking is built: the halt is answered at once.
    reply.send(std::monostate{});
}

asio::awaitable<Flow> Session::on_command(commands::Halt& c) {
    on_halt_command(std::move(c.reply));
    co_return std::nullopt;
}

void Session::on_died() {
    auto* w = world();
    if (!w)
        return;
    auto out = w->on_died();
    if (!out)
        return;
    report(std::move(out->report));
    if (out->walk)
        out->walk->reply.send(std::unexpected(WalkError(WalkError::Dead{})));
}

asio::awaitable<Flow> Session::on_msg(in::Damage& m) {
    if (auto* w = world())
        report(w->on_damage(oid_, m.target, m.damage, m.kind, m.extra, now()));
    co_return std::nullopt;
}

}  // namespace vorn_client::client::session
