#pragma once

#include "core/QdrRefCounted.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The result of an asynchronous asset load: completes once with a value or fails once with a message.
// Handlers added after that run at once. Main thread only.
template <class T> class AssetFuture : public QdrRefCounted {
public:
    using CompleteHandler = std::function<void(const T&)>;
    using ErrorHandler = std::function<void(const std::string&)>;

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

    // Only the first of complete/fail counts.
    void complete(T value) {
        if (_state != State::Pending) {
            return;
        }
        _state = State::Complete;
        _value = std::move(value);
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
};

} // namespace platform
