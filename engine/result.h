// SPDX-License-Identifier: GPL-3.0-or-later
// A value or the reason there is none: how every operation that reads outside
// input (a stock, a move, a record, an option) reports a fault. Faults are
// values, never exceptions, so a caller sees at the call which ones it handles.
// An operation that fills in a result it is given returns std::optional<E>
// instead, empty on success (as DealFromText does).
#pragma once

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

// The error half of a TResult, tagged so that a result whose value and error
// have the same type (a text and a message) stays unambiguous.
template <typename E>
struct TFailure {
    E Error;
};

template <typename E>
TFailure<std::decay_t<E>> Fail(E&& error)
{
    return {std::forward<E>(error)};
}

template <typename T, typename E = std::string>
class [[nodiscard]] TResult {
public:
    TResult(T value) : Content(std::in_place_index<0>, std::move(value)) {}
    template <typename G>
        requires std::is_constructible_v<E, G&&>
    TResult(TFailure<G> failure) : Content(std::in_place_index<1>, std::move(failure.Error))
    {
    }

    bool HasValue() const { return Content.index() == 0; }
    explicit operator bool() const { return HasValue(); }

    // Require HasValue().
    T& Value() &
    {
        assert(HasValue());
        return std::get<0>(Content);
    }
    const T& Value() const&
    {
        assert(HasValue());
        return std::get<0>(Content);
    }
    T&& Value() &&
    {
        assert(HasValue());
        return std::get<0>(std::move(Content));
    }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }

    // Requires !HasValue().
    const E& Error() const
    {
        assert(!HasValue());
        return std::get<1>(Content);
    }

private:
    std::variant<T, E> Content;
};
