#pragma once
// Awaiting the channel types from Asio coroutines. Include only in sources that run coroutines
// (this pulls in Asio).
//
// `co_await ready(source)` resumes once `source.on_ready` fires; the coroutine resumes on its own
// executor, never on the stack of the code that made the source ready. A coroutine still parked
// when its io_context is destroyed is destroyed with it; a later wake-up finds nothing to do.
//
// A wake-up that comes from a handler running on one of the io_context's threads (a frame
// reader on the same strand, say) queues the resumption on that thread, to run once the handler
// returns: handing it to another thread would cost that thread a wake-up for every item.

#include <vorn_client/runtime/notify.hpp>

#include <asio/any_io_executor.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/defer.hpp>
#include <asio/dispatch.hpp>
#include <asio/execution_context.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/strand.hpp>
#include <asio/use_awaitable.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace vorn_client::runtime {

namespace detail {

// Holds the coroutine handlers parked on our channels for one io_context. When the context shuts
// down, the handlers still parked are destroyed while it can still take their clean-up (an
// Asio coroutine handler posts its frame's destruction to its executor); wake-ups that come
// later find nothing to resume.
class AliveService : public asio::execution_context::service {
public:
    using key_type = AliveService;
    static inline asio::execution_context::id id;

    struct Parked {
        std::mutex mutex;
        bool alive = true;
        std::uint64_t last = 0;
        std::map<std::uint64_t, Notify> resume;
    };

    explicit AliveService(asio::execution_context& ctx)
        : asio::execution_context::service(ctx), parked_(std::make_shared<Parked>()) {}

    std::shared_ptr<Parked> parked() const { return parked_; }

private:
    void shutdown() override {
        std::map<std::uint64_t, Notify> gone;
        {
            std::lock_guard lock(parked_->mutex);
            parked_->alive = false;
            gone.swap(parked_->resume);
        }
    }
    std::shared_ptr<Parked> parked_;
};

// The wake-up handed to a source: it refers to a parked handler by number.
class Resume {
public:
    Resume(std::shared_ptr<AliveService::Parked> parked, std::uint64_t id) : parked_(std::move(parked)), id_(id) {}
    Resume(Resume&& o) noexcept : parked_(std::move(o.parked_)), id_(o.id_) {}
    Resume& operator=(Resume&&) = delete;
    ~Resume() {
        if (!parked_) return;
        Notify dropped;  // abandoned without a wake-up: destroyed outside the lock
        std::lock_guard lock(parked_->mutex);
        if (auto it = parked_->resume.find(id_); it != parked_->resume.end()) {
            dropped = std::move(it->second);
            parked_->resume.erase(it);
        }
    }
    void operator()() {
        // Posting under the lock keeps it from racing the context's shutdown.
        std::lock_guard lock(parked_->mutex);
        auto it = parked_->resume.find(id_);
        if (it == parked_->resume.end()) return;
        Notify fn = std::move(it->second);
        parked_->resume.erase(it);
        fn();
    }

private:
    std::shared_ptr<AliveService::Parked> parked_;
    std::uint64_t id_;
};

// Resumes `handler` on its executor `ex`, later than now. Deferred on an io_context, the
// resumption stays on the calling thread when that is one of the context's (else any of its
// threads takes it), then enters the handler's executor (a strand) from there.
template <class Handler, class Executor>
void resume_later(Handler handler, const Executor& ex) {
    using IoExecutor = asio::io_context::executor_type;
    using Tracked = decltype(asio::require(std::declval<IoExecutor>(),
                                           asio::execution::outstanding_work.tracked));
    std::optional<IoExecutor> io;
    if constexpr (std::is_same_v<Executor, asio::any_io_executor>) {
        if (const auto* strand = ex.template target<asio::strand<IoExecutor>>())
            io = strand->get_inner_executor();
        else if (const auto* tracked = ex.template target<asio::strand<Tracked>>())
            io = asio::require(tracked->get_inner_executor(),
                               asio::execution::outstanding_work.untracked);
        else if (const auto* plain = ex.template target<IoExecutor>())
            io = *plain;
        else if (const auto* plain_tracked = ex.template target<Tracked>())
            io = asio::require(*plain_tracked, asio::execution::outstanding_work.untracked);
    }
    if (io) {
        asio::defer(*io, [h = std::move(handler)]() mutable { asio::dispatch(std::move(h)); });
        return;
    }
    asio::post(ex, std::move(handler));
}

}  // namespace detail

template <class Source>
asio::awaitable<void> ready(Source& source) {
    co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
        [&source](auto handler) {
            auto ex = asio::get_associated_executor(handler);
            auto parked = asio::use_service<detail::AliveService>(asio::query(ex, asio::execution::context)).parked();
            std::uint64_t id;
            {
                std::lock_guard lock(parked->mutex);
                id = ++parked->last;
                parked->resume.emplace(id, [h = std::move(handler), ex]() mutable {
                    detail::resume_later(std::move(h), ex);
                });
            }
            source.on_ready(detail::Resume(std::move(parked), id));
        },
        asio::use_awaitable);
}

}  // namespace vorn_client::runtime
