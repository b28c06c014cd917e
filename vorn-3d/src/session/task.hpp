#pragma once
// How a request task runs, without Asio in sight: a task is a step function that the runtime
// calls until it gives nothing more to wait on. Each call does the task's next piece of work
// (start a request, read its outcome, log, push) and hands back what to wait on next. One
// coroutine on the session's runtime drives every task, so a task dropped with the runtime
// simply never runs its next step.

#include <vorn_client/client/client.hpp>
#include <vorn_client/log.hpp>
#include <vorn_client/runtime/notify.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace vorn_3d::session {

struct Runtime;

namespace task {

namespace lib = vorn_client::client;

// Something a task waits on.
class Wait {
public:
    virtual ~Wait() = default;
    virtual void on_ready(vorn_client::runtime::Notify fn) = 0;
};

// A task's next step: none once the task is done.
using Step = std::move_only_function<std::unique_ptr<Wait>()>;

// Starts the task detached on the runtime.
void spawn(Runtime& runtime, Step step);
// The quit task: sends the quit, then waits until the client's state is stopped.
void spawn_quit(Runtime& runtime, std::shared_ptr<lib::Client> client);

spdlog::logger& log();

// Waits on a request the step function holds.
template <class R>
class WaitOn final : public Wait {
public:
    explicit WaitOn(lib::Pending<R>& pending) : pending_(pending) {}
    void on_ready(vorn_client::runtime::Notify fn) override { pending_.on_ready(std::move(fn)); }

private:
    lib::Pending<R>& pending_;
};

template <class P>
struct OutcomeOf;
template <class R>
struct OutcomeOf<lib::Pending<R>> {
    using type = R;
};

// A task of one request: `ask` starts it, `done` takes its outcome. When `done` gives a step,
// the task goes on with it.
template <class Ask, class Done>
Step one(Ask ask, Done done) {
    using P = std::invoke_result_t<Ask&>;
    return [ask = std::move(ask), done = std::move(done), pending = std::optional<P>(),
            next = Step()]() mutable -> std::unique_ptr<Wait> {
        if (next)
            return next();
        if (!pending) {
            pending.emplace(ask());
            return std::make_unique<WaitOn<typename OutcomeOf<P>::type>>(*pending);
        }
        auto outcome = pending->result();
        if (!outcome)  // never: the wait ends only once the outcome is there
            return nullptr;
        using D = std::invoke_result_t<Done&, decltype(std::move(*outcome))>;
        if constexpr (std::is_same_v<D, Step>) {
            next = done(std::move(*outcome));
            return next ? next() : nullptr;
        } else {
            done(std::move(*outcome));
            return nullptr;
        }
    };
}

}  // namespace task
}  // namespace vorn_3d::session
