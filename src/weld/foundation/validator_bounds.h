#pragma once

#include <functional>
#include <tuple>
#include <utility>

// The (minimum, maximum) a keyboard's validator checks against. They are
// asked for anew before every check, since a screen's limits follow settings
// that change while the keyboard is open; a pair given the wrong way round is
// put in order rather than refusing every entry.
template <typename T>
class ValidatorBounds
{
public:
    using Pair = std::pair<T, T>;

    explicit ValidatorBounds(std::function<Pair()> source)
        : m_source(std::move(source))
    { }

    void refresh()
    {
        if (m_source)
            std::tie(m_minimum, m_maximum) = m_source();
        if (m_minimum > m_maximum)
            std::swap(m_minimum, m_maximum);
    }

    T minimum() const { return m_minimum; }
    T maximum() const { return m_maximum; }

private:
    std::function<Pair()> m_source;
    T m_minimum{};
    T m_maximum{};
};
