#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

// Runs `call` on a thread of its own and waits for its result at most
// `bound`, or until `stop` is requested: none when it did not come by then.
// A call into a drive that stopped answering may never return; its thread
// is left to end on its own, or with the process. `call` must own whatever
// it touches.
template <typename Call>
auto callWithin(std::chrono::milliseconds bound, std::stop_token stop, Call call) -> std::optional<decltype(call())>
{
    using Result = decltype(call());
    struct Shared {
        std::mutex mutex;
        std::condition_variable_any done;
        std::optional<Result> result;
    };
    const auto shared = std::make_shared<Shared>();
    std::thread([shared, call = std::move(call)]() mutable {
        Result result = call();
        const std::lock_guard lock(shared->mutex);
        shared->result.emplace(std::move(result));
        shared->done.notify_all();
    }).detach();
    std::unique_lock lock(shared->mutex);
    if (!shared->done.wait_for(lock, stop, bound, [&shared] { return shared->result.has_value(); })) {
        return std::nullopt;
    }
    return std::move(shared->result);
}
