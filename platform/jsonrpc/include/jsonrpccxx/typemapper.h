#pragma once

// Turns typed C++ callables into handles that take the JSON parameter array,
// check every parameter's JSON type and range, and convert it.

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "jsonrpccxx/json_rpc_exception.h"

namespace jsonrpccxx {

// A method takes its parameters as a JSON array and answers the result.
using MethodHandle = std::function<json(const json& params)>;
// A notification takes its parameters as a JSON array and answers nothing.
using NotificationHandle = std::function<void(const json& params)>;

namespace detail {

[[noreturn]] inline void ThrowTypeMismatch(std::size_t index, const std::string& expected, const json& actual)
{
    throw JsonRpcParameterException(index, "must be " + expected + ", but is " + TypeName(actual.type()));
}

template <typename T>
std::string ExpectedTypeName()
{
    if constexpr (std::is_same_v<T, bool>)
        return "boolean";
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        return "integer";
    else if constexpr (std::is_integral_v<T>)
        return "unsigned integer";
    else if constexpr (std::is_floating_point_v<T>)
        return "float";
    else if constexpr (std::is_convertible_v<T, std::string>)
        return "string";
    else
        return "object";
}

template <typename T>
T IntegerParam(const json& value, std::size_t index)
{
    // A number written with a fraction or an exponent is a float even when its
    // value is whole: it is refused rather than silently rounded.
    if (!value.is_number_integer())
        ThrowTypeMismatch(index, ExpectedTypeName<T>(), value);
    if constexpr (std::is_signed_v<T>) {
        if (value.is_number_unsigned()) {
            if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                throw JsonRpcParameterException(index, "exceeds value range of integer");
        } else {
            const auto v = value.get<std::int64_t>();
            if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min())
                || v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
                throw JsonRpcParameterException(index, "exceeds value range of integer");
        }
    } else {
        if (!value.is_number_unsigned())
            ThrowTypeMismatch(index, "unsigned integer", value);
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            throw JsonRpcParameterException(index, "exceeds value range of unsigned integer");
    }
    return value.get<T>();
}

// How a parameter is held between its conversion and the call: by value,
// except a text the method takes by const reference, which refers to the
// request's own text (a script of many megabytes is not copied for it).
template <typename Arg>
using HeldParam = std::conditional_t<std::is_same_v<Arg, const std::string&>, std::reference_wrapper<const std::string>,
    std::decay_t<Arg>>;

template <typename T>
T ConvertParam(const json& value, std::size_t index)
{
    if constexpr (std::is_same_v<T, json>) {
        return value;
    } else if constexpr (std::is_same_v<T, std::reference_wrapper<const std::string>>) {
        if (!value.is_string())
            ThrowTypeMismatch(index, "string", value);
        return std::cref(value.get_ref<const std::string&>());
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean())
            ThrowTypeMismatch(index, "boolean", value);
        return value.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        return IntegerParam<T>(value, index);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!value.is_number())
            ThrowTypeMismatch(index, "float", value);
        return value.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string())
            ThrowTypeMismatch(index, "string", value);
        return value.get<std::string>();
    } else {
        // Containers and user types with their own from_json.
        try {
            return value.get<T>();
        } catch (const json::exception& e) {
            throw JsonRpcParameterException(index, std::string("cannot be converted: ") + e.what());
        }
    }
}

inline void CheckArgumentCount(const json& params, std::size_t expected)
{
    if (params.size() != expected)
        throw JsonRpcException(invalid_params,
            "invalid parameter: expected " + std::to_string(expected) + " argument(s), but found "
                + std::to_string(params.size()));
}

template <typename... Args, std::size_t... I>
std::tuple<HeldParam<Args>...> ConvertParams(const json& params, std::index_sequence<I...>)
{
    CheckArgumentCount(params, sizeof...(Args));
    // Braced initialisation converts left to right, so the first bad
    // parameter is the one reported.
    return std::tuple<HeldParam<Args>...>{ConvertParam<HeldParam<Args>>(params[I], I)...};
}

template <typename R, typename... Args>
MethodHandle MakeMethodHandle(std::function<R(Args...)> f)
{
    return [f = std::move(f)](const json& params) -> json {
        auto args = ConvertParams<Args...>(params, std::index_sequence_for<Args...>{});
        if constexpr (std::is_void_v<R>) {
            std::apply(f, std::move(args));
            return nullptr;
        } else {
            return json(std::apply(f, std::move(args)));
        }
    };
}

template <typename... Args>
NotificationHandle MakeNotificationHandle(std::function<void(Args...)> f)
{
    return [f = std::move(f)](const json& params) {
        std::apply(f, ConvertParams<Args...>(params, std::index_sequence_for<Args...>{}));
    };
}

} // namespace detail

template <typename R, typename... Args>
MethodHandle GetHandle(std::function<R(Args...)> f)
{
    return detail::MakeMethodHandle(std::move(f));
}

template <typename R, typename... Args>
MethodHandle GetHandle(R (*f)(Args...))
{
    return detail::MakeMethodHandle(std::function<R(Args...)>(f));
}

template <typename T, typename R, typename... Args>
MethodHandle GetHandle(R (T::*method)(Args...), T& object)
{
    return detail::MakeMethodHandle(std::function<R(Args...)>(
        [&object, method](Args... args) -> R { return (object.*method)(std::forward<Args>(args)...); }));
}

template <typename T, typename R, typename... Args>
MethodHandle GetHandle(R (T::*method)(Args...) const, const T& object)
{
    return detail::MakeMethodHandle(std::function<R(Args...)>(
        [&object, method](Args... args) -> R { return (object.*method)(std::forward<Args>(args)...); }));
}

template <typename... Args>
NotificationHandle GetNotificationHandle(std::function<void(Args...)> f)
{
    return detail::MakeNotificationHandle(std::move(f));
}

template <typename... Args>
NotificationHandle GetNotificationHandle(void (*f)(Args...))
{
    return detail::MakeNotificationHandle(std::function<void(Args...)>(f));
}

template <typename T, typename... Args>
NotificationHandle GetNotificationHandle(void (T::*method)(Args...), T& object)
{
    return detail::MakeNotificationHandle(std::function<void(Args...)>(
        [&object, method](Args... args) { (object.*method)(std::forward<Args>(args)...); }));
}

} // namespace jsonrpccxx
