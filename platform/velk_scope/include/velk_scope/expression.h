#pragma once

#include <string>

namespace tesk::velk_scope {

// A script expression, as the value factory makes it. The text is kept
// exactly as given.
class Expression
{
public:
    explicit Expression(std::string text)
        : m_text(std::move(text))
    { }

    const std::string& toString() const { return m_text; }

private:
    std::string m_text;
};

} // namespace tesk::velk_scope
