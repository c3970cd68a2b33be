#pragma once

#include <concepts>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace velmora {

/// An expected failure, in words that can be shown to the person.
struct Failure {
    std::string message;
};

/// An expected failure, thrown where it ends the turn or request. Its message is for the person, so
/// a service shows it, where it hides the message of any other exception as a fault of its own.
class ExpectedFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A value or the reason that there is none. `E` has a `message`.
///
/// Asking a failed result for its value throws `ExpectedFailure` with that message, which is how a
/// caller says that the failure should end the turn or request.
template <class T, class E = Failure>
class [[nodiscard]] Result {
public:
    template <class U = T>
    requires(std::convertible_to<U, T> && !std::same_as<std::remove_cvref_t<U>, E>)
        Result(U&& value)
        : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return require_ok(), std::get<0>(state_); }
    const T& value() const& { return require_ok(), std::get<0>(state_); }
    T value() && { return std::move(value()); }
    T value_or(T fallback) const& { return ok() ? value() : std::move(fallback); }
    T value_or(T fallback) && { return ok() ? std::move(value()) : std::move(fallback); }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T operator*() && { return std::move(value()); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    /// Only for a failed result.
    const E& error() const { return std::get<1>(state_); }

private:
    void require_ok() const {
        if (!ok()) throw ExpectedFailure(error().message);
    }

    std::variant<T, E> state_;
};

/// The outcome of an action that yields nothing: `return {};` is success.
template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }

    void or_throw() const {
        if (error_) throw ExpectedFailure(error_->message);
    }

    /// Only for a failed result.
    const E& error() const { return error_.value(); }

private:
    std::optional<E> error_;
};

using Status = Result<void>;

/// Runs `action` and turns an exception into a failure. Ctrl-C and end of input pass through.
template <class Action>
Result<std::invoke_result_t<Action>> attempt(Action&& action) {
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Action>>) {
            action();
            return {};
        } else {
            return action();
        }
    } catch (const std::exception& error) {
        return Failure{error.what()};
    }
}

}  // namespace velmora
