#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "cppmicroservices/interface_id.h"

namespace cppmicroservices {

/// Thrown by any_cast when the held value is not of the requested type.
class BadAnyCastException : public std::bad_cast
{
public:
    BadAnyCastException(std::string held, std::string requested);
    const char* what() const noexcept override;

private:
    std::string message_;
};

/// A value of any copyable type. Property values live in it, so it keeps the
/// exact type: an int stays an int and never turns into its text, and a text
/// given as a string literal is kept as std::string.
class Any
{
public:
    Any() = default;
    Any(const char* text)
        : Any(std::string(text))
    { }
    template <typename T, typename D = std::decay_t<T>,
        typename
        = std::enable_if_t<!std::is_same_v<D, Any> && !std::is_same_v<D, const char*> && !std::is_same_v<D, char*>>>
    Any(T&& value)
        : holder_(std::make_unique<Holder<std::decay_t<T>>>(std::forward<T>(value)))
    { }

    Any(const Any& other)
        : holder_(other.holder_ ? other.holder_->clone() : nullptr)
    { }
    Any(Any&&) noexcept = default;
    Any& operator=(Any other) noexcept
    {
        holder_.swap(other.holder_);
        return *this;
    }
    ~Any() = default;

    bool Empty() const { return !holder_; }
    /// typeid(void) when empty.
    const std::type_info& Type() const { return holder_ ? holder_->type() : typeid(void); }
    /// Readable form for listings: texts as they are, numbers and flags in decimal.
    std::string ToString() const { return holder_ ? holder_->toString() : std::string(); }

    template <typename T>
    friend const T* any_cast(const Any* any) noexcept;

private:
    struct Placeholder
    {
        virtual ~Placeholder() = default;
        virtual const std::type_info& type() const = 0;
        virtual std::unique_ptr<Placeholder> clone() const = 0;
        virtual std::string toString() const = 0;
    };

    template <typename T>
    struct Holder final : Placeholder
    {
        template <typename U>
        explicit Holder(U&& v)
            : value(std::forward<U>(v))
        { }
        const std::type_info& type() const override { return typeid(T); }
        std::unique_ptr<Placeholder> clone() const override { return std::make_unique<Holder>(value); }
        std::string toString() const override
        {
            if constexpr (std::is_same_v<T, std::string>)
                return value;
            else if constexpr (std::is_same_v<T, bool>)
                return value ? "true" : "false";
            else if constexpr (std::is_arithmetic_v<T>)
                return std::to_string(value);
            else
                return std::string("<") + typeid(T).name() + ">";
        }
        T value;
    };

    std::unique_ptr<Placeholder> holder_;
};

/// The held value, or null when the Any is empty or holds another type.
template <typename T>
const T* any_cast(const Any* any) noexcept
{
    if (!any || !any->holder_ || any->holder_->type() != typeid(T))
        return nullptr;
    return &static_cast<const Any::Holder<T>*>(any->holder_.get())->value;
}

/// The held value; throws BadAnyCastException when it is of another type.
template <typename T>
T any_cast(const Any& any)
{
    if (const T* value = any_cast<T>(&any))
        return *value;
    throw BadAnyCastException(DemangledTypeName(any.Type()), DemangledTypeName(typeid(T)));
}

/// Properties of a service registration: text keys to values of any type.
using ServiceProperties = std::map<std::string, Any>;

} // namespace cppmicroservices
