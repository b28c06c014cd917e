/*
 * Reduces a frame to the small Msg variant: parse runs the full decoder and hands its temporary
 * result to from, which visits it and rebuilds the alternatives it knows. Character lists, created
 * entries and notice texts are moved out, so the source message must not be read afterwards.
 * Message types without a lambda of their own end up as Other.
 */
#include "client/session/lobby_decode.hpp"

#include <vorn_client/proto/msg/parse.hpp>

#include <utility>

namespace vorn_client::client::session::lobby_decode {

namespace in = proto::msg::inbound;

namespace {
// Pulls the call operators of all the lambdas into one overload set, so that std::visit chooses
// the body by the alternative's type.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;
}  // namespace

Msg parse(const proto::frame::Frame& frame) {
    return from(proto::msg::parse(frame));
}

Msg from(proto::msg::MsgVariant&& msg) {
    // The lambdas spell out Msg because std::visit needs one common return type. An exact overload
    // wins over the generic one, so the catch-all gets just what the others leave.
    return std::visit(
        Overloaded{
            [](in::Greeting& m) -> Msg { return Greeting{m.id}; },
            [](in::LoginResult& m) -> Msg { return LoginResult{m.code}; },
            [](in::CharacterList& m) -> Msg { return CharacterList{std::move(m.characters)}; },
            [](in::CharacterCreated& m) -> Msg {
                if (m.result)
                    return CharacterCreated{std::move(*m.result)};
                return CharacterCreated{
                    CreateRefused{m.result.error().code, m.result.error().reason}};
            },
            [](in::CharacterDeleted& m) -> Msg { return CharacterDeleted{m.code}; },
            [](in::EnterWorld& m) -> Msg {
                EnterWorld out{m.pos, m.dir, std::nullopt};
                // Without stats the optional stays empty, which keeps a message that carried none
                // distinct from one whose values are all zero.
                if (m.stats) {
                    const auto& s = *m.stats;
                    out.stats = EnterStats{.exp = s.experience,
                                           .money = s.money,
                                           .points = s.points,
                                           .strength = s.strength,
                                           .agility = s.agility,
                                           .vitality = s.vitality,
                                           .energy = s.energy,
                                           .command = s.command,
                                           .life = s.life,
                                           .max_life = s.max_life,
                                           .mana = s.mana,
                                           .max_mana = s.max_mana};
                }
                return out;
            },
            [](in::BackToList&) -> Msg { return BackToList{}; },
            [](in::Notice& m) -> Msg {
                return Notice{m.type, std::move(m.text)};
            },
            [](in::PingEcho& m) -> Msg { return PingEcho{m.tick}; },
            [](auto&) -> Msg { return Other{}; },
        },
        msg);
}

}  // namespace vorn_client::client::session::lobby_decode
