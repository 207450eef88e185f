#pragma once

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

// The error side of a Result, so that T and E may be the same type.
template <typename E>
struct Failure {
    E error;
};

template <typename E>
Failure<std::decay_t<E>> fail(E&& error)
{
    return {std::forward<E>(error)};
}

// The unit value for operations that succeed with nothing to say.
struct Done {
    bool operator==(const Done&) const = default;
};

// A value or an error, for every operation that can fail.
template <typename T, typename E>
class Result {
public:
    Result(T value) : storage_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure<E> failure) : storage_(std::in_place_index<1>, std::move(failure.error)) {}

    bool ok() const { return storage_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const&
    {
        assert(ok());
        return std::get<0>(storage_);
    }
    T& value() &
    {
        assert(ok());
        return std::get<0>(storage_);
    }
    T&& value() &&
    {
        assert(ok());
        return std::get<0>(std::move(storage_));
    }
    const E& error() const
    {
        assert(!ok());
        return std::get<1>(storage_);
    }

    const T* operator->() const { return &value(); }

private:
    std::variant<T, E> storage_;
};
