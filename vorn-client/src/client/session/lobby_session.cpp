// The character lobby: greeting and login, the character list and the automatic choice,
// creating and deleting while choosing, entering the world and going back to the list.
#include <vorn_client/client/session/session.hpp>

#include <vorn_client/client/session/lobby.hpp>
#include <vorn_client/debug.hpp>
#include <vorn_client/log.hpp>
#include <vorn_client/proto/login.hpp>
#include <vorn_client/proto/msg/build.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace vorn_client::client::session {

namespace in = proto::msg::inbound;

namespace {

spdlog::logger& session_log() {
    return log::logger("vorn_client::client::session");
}

using proto::msg::CharEntry;

// The pointer leads into the list itself, so it is good only until that list is changed, moved or
// replaced along with the phase that owns it. Null means no entry has exactly this name.
const CharEntry* find(const std::vector<CharEntry>& list, std::string_view name) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.name == name; });
    return it == list.end() ? nullptr : &*it;
}

end::SessionEnd give_up(end::EndReason reason) {
    return end::SessionEnd::GiveUp{std::move(reason)};
}

// Turns a write result into what a handler returns: an empty Flow lets the session go on, a failed
// write becomes the session's end. Callers return at once on a value, before they change the
// phase.
Flow ended(Sent sent) {
    if (sent)
        return std::nullopt;
    return std::move(sent.error());
}

// The header of a C3 frame (lead byte and length); the login frame's log shows only these.
constexpr std::size_t c3_header = 2;

}  // namespace

// A create or delete result while editing.
struct Session::Outcome {
    struct Created {
        CharEntry entry;
    };
    struct Deleted {};
    struct Refused {
        std::uint8_t code = 0;
        std::optional<proto::msg::CreateReason> reason;
    };
    std::variant<Created, Deleted, Refused> value;
};

// ------------------------------------------------------------------ inbound lobby messages

asio::awaitable<Flow> Session::on_msg(in::Greeting& m) {
    // The guard used throughout these handlers: a message that arrives in a phase not expecting it
    // is ignored and the session goes on.
    if (!std::holds_alternative<AwaitGreeting>(phase_))
        co_return std::nullopt;
    // Kept for the whole session: the loop compares ids with it to tell our own death or
    // disappearance from those of others.
    oid_ = m.id;
    session_log().debug("greeting, oid {}", oid_);
    const auto& config = shared_.config;
    auto login = proto::login::login_payload(*shared_.keys, config.account, config.password);
    auto frame = proto::frame::encode_c3(*shared_.keys, login);
    if (!frame) {
        co_return give_up(end::EndReason::other(
            fmt::format("encoding C3: {}", proto::frame::describe(frame.error()))));
    }
    // The frame log masks every enciphered byte: the chaining step spreads the account and
    // password fields into all the blocks after them.
    if (auto end = ended(co_await write(*frame, c3_header)))
        co_return end;
    // Set after the write, because set_phase starts the new phase's deadline from the current
    // time; the time spent writing does not count against the server's answer.
    set_phase(AwaitAuth{});
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::LoginResult& m) {
    if (!std::holds_alternative<AwaitAuth>(phase_))
        co_return std::nullopt;
    const auto& account = shared_.config.account;
    // The codes split into two kinds of ending. GiveUp is used for the account, password, block
    // and version answers, Reconnect for those that may pass: 3 waits ten seconds, while 4 and
    // unknown codes set no delay of their own. A code of 9, for example, reconnects with "unknown
    // login result 0x09".
    switch (m.code) {
        case 0:
            co_return give_up(end::EndReason::wrong_password());
        case 1: {
            session_log().info("logged in as {}", account);
            if (auto end = ended(co_await send_c1(proto::msg::char_list())))
                co_return end;
            set_phase(AwaitCharList{});
            co_return std::nullopt;
        }
        case 2:
            co_return give_up(end::EndReason::no_such_account(debug::quoted(account)));
        case 3:
            co_return end::SessionEnd(
                end::Reconnect{end::EndReason::already_connected(), std::chrono::seconds(10)});
        case 4:
            co_return end::SessionEnd(end::Reconnect{end::EndReason::server_full(), {}});
        case 5:
            co_return give_up(end::EndReason::account_blocked());
        case 6:
            co_return give_up(end::EndReason::client_version());
        default:
            co_return end::SessionEnd(end::Reconnect{
                end::EndReason::other(fmt::format("unknown login result 0x{:02X}", m.code)), {}});
    }
}

asio::awaitable<Flow> Session::on_msg(in::CharacterList& m) {
    auto* awaiting = std::get_if<AwaitCharList>(&phase_);
    if (!awaiting)
        co_return std::nullopt;
    // Holds the name of a character created just before, or nothing. It is taken out of the phase
    // now because the set_phase calls below replace the object that awaiting points to.
    auto wanted = std::move(awaiting->wanted);
    auto& list = m.characters;
    std::vector<std::string> names;
    names.reserve(list.size());
    for (const auto& e : list)
        names.push_back(e.name);
    session_log().info("{} character(s) on the account: {}", list.size(), debug::form(names));

    const auto& config = shared_.config;
    // With ask_pick on, an earlier pick still on the list is entered without asking again. If it
    // is gone it is forgotten, and the session waits in ChoosingCharacter, which takes over the
    // list for the commands to work on.
    if (config.ask_pick) {
        bool ask = true;
        if (shared_.picked) {
            if (find(list, *shared_.picked)) {
                ask = false;
            } else {
                session_log().info("{} is no longer on the account",
                                   debug::quoted(*shared_.picked));
                shared_.picked.reset();
            }
        }
        if (ask) {
            session_log().info("waiting for a character to be picked");
            set_phase(ChoosingCharacter{std::move(list)});
            co_return std::nullopt;
        }
    }

    // A pick made by command wins over the configured character. A create_class of 255 turns
    // creation off.
    const auto& name = shared_.picked ? shared_.picked : config.character;
    auto pick = pick_character(list, name, config.create_class != 255, wanted, shared_.rng);
    if (auto* enter_it = std::get_if<PickEnter>(&pick)) {
        // Needs no null check: pick_character returns PickEnter only with a name it found in, or
        // took from, this same list.
        const auto* entry = find(list, enter_it->name);
        co_return co_await enter(entry->name, entry->level, entry->class_);
    }
    if (auto* create = std::get_if<PickCreate>(&pick)) {
        session_log().info("creating {} ({})", debug::quoted(create->name),
                           class_name(config.create_class));
        if (auto end =
                ended(co_await send_c1(proto::msg::create_char(create->name, config.create_class))))
            co_return end;
        // The name goes into the phase because the creation handler reads it from there when the
        // answer comes. It is moved only after the request has been built from it.
        set_phase(AwaitCreate{std::move(create->name)});
        co_return std::nullopt;
    }
    co_return give_up(end::EndReason::other(std::get<PickGiveUp>(pick).text));
}

asio::awaitable<Flow> Session::on_msg(in::CharacterCreated& m) {
    // The same message answers two kinds of request. In Editing it belongs to a command, and the
    // result goes to that command's reply; in AwaitCreate it belongs to the automatic choice,
    // where a refusal ends the session.
    if (std::holds_alternative<Editing>(phase_)) {
        if (m.result) {
            on_edited(Outcome{Outcome::Created{std::move(*m.result)}});
        } else {
            on_edited(Outcome{Outcome::Refused{m.result.error().code, m.result.error().reason}});
        }
        co_return std::nullopt;
    }
    auto* creating = std::get_if<AwaitCreate>(&phase_);
    if (!creating)
        co_return std::nullopt;
    // Copied, since creating points into phase_, which set_phase replaces below.
    const std::string name = creating->name;
    if (!m.result) {
        const auto* refused = &m.result.error();
        if (!refused->reason) {
            co_return give_up(end::EndReason::other(
                fmt::format("creating {} failed (code {}): name taken or invalid",
                            debug::quoted(name), refused->code)));
        }
        co_return give_up(end::EndReason::other(fmt::format("creating {} refused (code {}): {}",
                                                            debug::quoted(name), refused->code,
                                                            debug::form(*refused->reason))));
    }
    session_log().info("created character {}", debug::quoted(name));
    if (auto end = ended(co_await send_c1(proto::msg::char_list())))
        co_return end;
    // The list is fetched again instead of using the entry just received. Passing the name on as
    // wanted makes the next choice give up if the server does not list it.
    set_phase(AwaitCharList{name});
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::CharacterDeleted& m) {
    if (!std::holds_alternative<Editing>(phase_))
        co_return std::nullopt;
    // Only 1 means deleted. Any other code, 0 included, is a refusal without a reason; the
    // player-facing text then comes from a notice, if one arrived.
    if (m.code == 1) {
        on_edited(Outcome{Outcome::Deleted{}});
    } else {
        on_edited(Outcome{Outcome::Refused{m.code, std::nullopt}});
    }
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::EnterWorld& m) {
    // The first such message after an enter request builds the world from scratch. Once in the
    // world it only moves the character, so the existing World is kept.
    if (std::holds_alternative<AwaitEnter>(phase_)) {
        enter_world(m);
    } else if (std::holds_alternative<InWorld>(phase_)) {
        relocate(m.pos, RelocateKind::Teleport);  // placed again while in the world
    }
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_msg(in::BackToList&) {
    if (!std::holds_alternative<Leaving>(phase_))
        co_return std::nullopt;
    session_log().info("back at the character list");
    if (auto end = ended(co_await send_c1(proto::msg::char_list())))
        co_return end;
    // No name is wanted here. LeaveWorld has cleared the pick, so with ask_pick on the next list
    // waits for a new one; with it off the automatic choice runs again.
    set_phase(AwaitCharList{});
    co_return std::nullopt;
}

// ------------------------------------------------------------------ lobby steps

asio::awaitable<Flow> Session::enter(std::string name, std::uint16_t level, std::uint8_t class_) {
    session_log().info("entering as {}, level {}", debug::quoted(name), level);
    // A ping_every_s of 0 turns pings off, including this one ahead of the enter request.
    if (shared_.config.ping_every_s != 0) {
        if (auto end = ended(co_await send_ping()))
            co_return end;
    }
    if (auto end = ended(co_await send_c1(proto::msg::enter(name))))
        co_return end;
    // Level and class travel in the phase because the enter-world message does not carry them;
    // enter_world copies them into the new World.
    set_phase(AwaitEnter{std::move(name), level, class_});
    co_return std::nullopt;
}

void Session::start_edit(Edit edit) {
    auto* choosing = std::get_if<ChoosingCharacter>(&phase_);
    if (!choosing)
        return;  // the commands check the phase first; the edit's reply is dropped
    // Moved to a local first, as choosing points into the phase that set_phase is about to
    // replace. Editing thus owns the list until on_edited hands it back.
    auto list = std::move(choosing->list);
    set_phase(Editing{std::move(list), std::move(edit), std::nullopt});
}

// Finishes the pending create or delete: answers its reply, updates the list and returns to
// ChoosingCharacter. The phase must be Editing, or std::get throws; both callers check that first.
void Session::on_edited(Outcome outcome) {
    Editing editing = std::move(std::get<Editing>(phase_));
    auto& list = editing.list;
    // The last non-empty server message received while editing, stored by the notice handler. It
    // serves as the explanation when a refusal has no more specific meaning.
    const auto& notice = editing.notice;
    if (auto* del = std::get_if<DeleteEdit>(&editing.edit)) {
        if (std::holds_alternative<Outcome::Deleted>(outcome.value)) {
            session_log().info("deleted character {}", debug::quoted(del->name));
            std::erase_if(list, [&](const CharEntry& e) { return e.name == del->name; });
            del->reply.send({});
        } else {
            session_log().info("deleting {} refused: {}", debug::quoted(del->name),
                               debug::form(notice));
            del->reply.send(std::unexpected(DeleteError(DeleteError::Refused{notice})));
        }
    } else {
        auto& create = std::get<CreateEdit>(editing.edit);
        if (auto* created = std::get_if<Outcome::Created>(&outcome.value)) {
            session_log().info("created character {}", debug::quoted(created->entry.name));
            // Copied into the list before the entry is moved into the reply; the other order would
            // store a moved-from entry.
            list.push_back(created->entry);
            create.reply.send(std::move(created->entry));
        } else if (auto* refused = std::get_if<Outcome::Refused>(&outcome.value);
                   refused && refused->reason) {
            session_log().info("creating {} refused: {}", class_name(create.class_),
                               debug::form(*refused->reason));
            // A locked class passes on the level the server named; every other reason given is
            // reported as a closed class.
            if (auto* locked = refused->reason->get_if<proto::msg::CreateReason::ClassLocked>()) {
                create.reply.send(std::unexpected(
                    CreateError(CreateError::ClassLocked{create.class_, locked->level})));
            } else {
                create.reply.send(
                    std::unexpected(CreateError(CreateError::ClassClosed{create.class_})));
            }
        } else if (refused && refused->code == 0) {
            // refused is still in scope from the condition above and is null if the outcome was no
            // refusal. Code 0 without a reason means the name is taken; code 2 without one, say,
            // falls through to the notice text.
            create.reply.send(std::unexpected(CreateError(CreateError::NameTaken{})));
        } else {
            session_log().info("creating refused: {}", debug::form(notice));
            create.reply.send(std::unexpected(CreateError(CreateError::Refused{notice})));
        }
    }
    // Reached on success and refusal alike, so after a refusal the unchanged list is open for
    // another command.
    set_phase(ChoosingCharacter{std::move(list)});
}

void Session::enter_world(const in::EnterWorld& m) {
    // Requires AwaitEnter, as the caller has checked. Moving it out keeps the name alive after
    // set_phase replaces the phase.
    auto entering = std::move(std::get<AwaitEnter>(phase_));
    const auto& name = entering.name;
    const auto pos = m.pos;
    const auto at = now();

    // on_deadline gives up once this count exceeds 2, so clearing it makes only timeouts since the
    // last successful entry count.
    shared_.enter_timeouts = 0;
    shared_.in_world_since = at;
    // Only logs a difference for the same character. It has to run before last_place is
    // overwritten further down.
    if (shared_.last_place && shared_.last_place->name == name && shared_.last_place->pos != pos) {
        session_log().info("server placed {} at {}, but the last walk ended at {}", name,
                           debug::form(pos), debug::form(shared_.last_place->pos));
    }

    World world;
    world.name = name;
    world.pos = pos;
    // Keeps the direction within 0 to 7; a received 9 becomes 1.
    world.dir = static_cast<std::uint8_t>(m.dir & 7);
    world.class_ = entering.class_;
    world.ready = at;  // the first attack step may start at once
    world.stats.level = entering.level;
    // Without stats in the message everything but the level keeps the defaults of World.
    if (m.stats) {
        const auto& s = *m.stats;
        world.stats.exp = s.experience;
        world.stats.money = s.money;
        world.stats.points = s.points;
        world.stats.strength = s.strength;
        world.stats.agility = s.agility;
        world.stats.vitality = s.vitality;
        world.stats.energy = s.energy;
        world.stats.command = s.command;
        world.stats.life = s.life;
        world.stats.max_life = s.max_life;
        world.stats.mana = s.mana;
        world.stats.max_mana = s.max_mana;
    }
    session_log().info("in the world as {}: map {} ({},{}), level {}, hp {}/{}, exp {}", name,
                       pos.map, pos.x, pos.y, world.stats.level, world.stats.life,
                       world.stats.max_life, world.stats.exp);

    ++shared_.placements;
    shared_.last_place = runner::LastPlace{name, pos};
    shared_.terrain->with([&](terrain::Terrain& t) { t.forget(pos.map); });

    set_phase(InWorld{std::move(world)});
    // Taken from the phase because the local world has been moved from. The phase is published
    // before the event goes out, so whoever reacts to EnteredWorld finds the state already there.
    const auto& in = std::get<InWorld>(phase_).world;
    shared_.emit(events::EnteredWorld{Me::of(in, shared_, oid_)});
}

// ------------------------------------------------------------------ lobby commands

asio::awaitable<Flow> Session::on_command(commands::EnterCharacter& c) {
    auto* choosing = std::get_if<ChoosingCharacter>(&phase_);
    if (!choosing) {
        c.reply.send(std::unexpected(ChooseError::NotChoosing));
        co_return std::nullopt;
    }
    const auto* entry = find(choosing->list, c.name);
    if (!entry) {
        c.reply.send(std::unexpected(ChooseError::NoSuchCharacter));
        co_return std::nullopt;
    }
    // Remembered before the request is sent and kept in shared_, so a later character list can
    // enter the same character without asking.
    shared_.picked = c.name;
    // Read out now because entry points into the list owned by the phase, which enter() replaces.
    const auto level = entry->level;
    const auto class_ = entry->class_;
    if (auto end = co_await enter(c.name, level, class_))
        co_return end;  // the reply is dropped unanswered
    // Success means the request was sent and the session awaits entry, not that the character is
    // in the world yet.
    c.reply.send({});
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_command(commands::DeleteCharacter& c) {
    auto* choosing = std::get_if<ChoosingCharacter>(&phase_);
    if (!choosing) {
        c.reply.send(std::unexpected(DeleteError(DeleteError::NotChoosing{})));
        co_return std::nullopt;
    }
    if (!find(choosing->list, c.name)) {
        c.reply.send(std::unexpected(DeleteError(DeleteError::NoSuchCharacter{})));
        co_return std::nullopt;
    }
    session_log().info("deleting {}", debug::quoted(c.name));
    if (auto end = ended(co_await send_c1(proto::msg::delete_char(c.name))))
        co_return end;
    // From here the edit owns the reply, which on_edited or the phase deadline answers. The move
    // comes after the send because the request is built from the name.
    start_edit(DeleteEdit{std::move(c.name), std::move(c.reply)});
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_command(commands::CreateCharacter& c) {
    auto* choosing = std::get_if<ChoosingCharacter>(&phase_);
    if (!choosing) {
        c.reply.send(std::unexpected(CreateError(CreateError::NotChoosing{})));
        co_return std::nullopt;
    }
    // Both checks are made against the local list, so a full account or a name already on it is
    // answered without asking the server. When both apply, Full is the answer.
    if (choosing->list.size() >= max_characters) {
        c.reply.send(std::unexpected(CreateError(CreateError::Full{})));
        co_return std::nullopt;
    }
    if (find(choosing->list, c.name)) {
        c.reply.send(std::unexpected(CreateError(CreateError::NameTaken{})));
        co_return std::nullopt;
    }
    session_log().info("creating {} ({})", debug::quoted(c.name), class_name(c.class_));
    if (auto end = ended(co_await send_c1(proto::msg::create_char(c.name, c.class_))))
        co_return end;
    // The name is not kept: on success it comes from the entry the server returns. The class is
    // needed to report a locked or closed one.
    start_edit(CreateEdit{std::move(c.reply), c.class_});
    co_return std::nullopt;
}

asio::awaitable<Flow> Session::on_command(commands::LeaveWorld& c) {
    auto* in = std::get_if<InWorld>(&phase_);
    if (!in) {
        c.reply.send(std::unexpected(LeaveError::NotInWorld));
        co_return std::nullopt;
    }
    // Leaving drops the pick; otherwise, with ask_pick on, the next list would enter the same
    // character again at once.
    shared_.picked.reset();
    session_log().info("leaving the world as {} for the character list",
                       debug::quoted(in->world.name));
    // Differs from the frame quit() sends only in the last byte, 0x01 here and 0x00 there.
    static constexpr std::array<std::uint8_t, 4> leave{0x00, 0xF1, 0x02, 0x01};
    if (auto end = ended(co_await send_c3(leave)))
        co_return end;
    set_phase(Leaving{});
    // Sent once the request is out; the list itself is asked for later, when BackToList arrives in
    // the Leaving phase.
    c.reply.send({});
    co_return std::nullopt;
}

}  // namespace vorn_client::client::session
