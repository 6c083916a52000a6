#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

/// The result of an asynchronous asset load: completes once with a value or fails once with a message.
/// Handlers added after that run at once. Main thread only.
template <class T> class AssetFuture : public QdrRefCounted {
public:
    using CompleteHandler = std::function<void(const T&)>;
    using ErrorHandler = std::function<void(const std::string&)>;
    // What serves the load, asked to hand results over on the calling thread until `answered` holds; it
    // returns early when it has nothing more to hand over.
    using Waiter = std::function<void(const std::function<bool()>& answered)>;

    bool get_isComplete() const { return _state == State::Complete; }
    bool get_isError() const { return _state == State::Failed; }
    const T& get_value() const { return _value; }
    const std::string& get_error() const { return _error; }

    AssetFuture& onComplete(CompleteHandler fn) {
        if (_state == State::Complete) {
            fn(_value);
        } else if (_state == State::Pending) {
            _onComplete.push_back(std::move(fn));
        }
        return *this;
    }
    AssetFuture& onError(ErrorHandler fn) {
        if (_state == State::Failed) {
            fn(_error);
        } else if (_state == State::Pending) {
            _onError.push_back(std::move(fn));
        }
        return *this;
    }

    // Set by whoever queued the load; dropped once the future is answered.
    void set_waiter(Waiter waiter) {
        if (_state == State::Pending) {
            _waiter = std::move(waiter);
        }
    }
    // Blocks until the load is answered, the results queued before it handed over first, with their
    // handlers, on this thread; true when it completed. Without a waiter (nothing serves it any more) a
    // pending future stays pending and this returns false at once.
    bool wait() {
        if (_state == State::Pending && _waiter) {
            // A handler run meanwhile may drop the last outside reference, and answering drops the member.
            const auto keep = qdr::keepAlive(this);
            const Waiter waiter = _waiter;
            waiter([this] { return _state != State::Pending; });
        }
        return _state == State::Complete;
    }

    // Only the first of complete/fail counts.
    void complete(T value) {
        if (_state != State::Pending) {
            return;
        }
        _state = State::Complete;
        _value = std::move(value);
        _waiter = nullptr;
        auto handlers = std::exchange(_onComplete, {});
        _onError.clear();
        for (auto& h : handlers) {
            h(_value);
        }
    }
    void fail(std::string error) {
        if (_state != State::Pending) {
            return;
        }
        _state = State::Failed;
        _error = std::move(error);
        _waiter = nullptr;
        auto handlers = std::exchange(_onError, {});
        _onComplete.clear();
        for (auto& h : handlers) {
            h(_error);
        }
    }

private:
    enum class State { Pending, Complete, Failed };
    State _state = State::Pending;
    T _value{};
    std::string _error;
    std::vector<CompleteHandler> _onComplete;
    std::vector<ErrorHandler> _onError;
    Waiter _waiter;
};

} // namespace platform
