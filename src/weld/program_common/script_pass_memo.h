#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

// What the nodes below a node work out from the whole of it (a seam's plan,
// its process row) while it writes its script: worked out at the first ask
// and shared by every child until the node's lines and its children's are
// written, afresh at any other time, since the user may change the tree
// between two asks. The node holds the memo; the node type that asks keeps
// the type of what it remembers, so the holder need not know it.
class ScriptPassMemo
{
public:
    // The node's script is being written while a Pass lives; a Pass opened
    // inside another one changes nothing.
    class Pass
    {
    public:
        explicit Pass(ScriptPassMemo& memo)
            : m_memo(memo)
            , m_opened(!memo.m_open)
        {
            m_memo.m_open = true;
        }
        ~Pass()
        {
            if (!m_opened)
                return;
            m_memo.m_open = false;
            m_memo.m_values.clear();
        }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        ScriptPassMemo& m_memo;
        const bool m_opened;
    };

    // `compute` answers a std::shared_ptr<const T> (or one convertible to
    // it); an empty answer is asked for again.
    template <typename T, typename Compute>
    std::shared_ptr<const T> remember(Compute compute)
    {
        if (!m_open)
            return compute();
        const std::type_index type(typeid(T));
        for (const auto& [kept, value] : m_values) {
            if (kept == type)
                return std::static_pointer_cast<const T>(value);
        }
        std::shared_ptr<const T> value = compute();
        if (value)
            m_values.emplace_back(type, value);
        return value;
    }

    bool isOpen() const { return m_open; }

private:
    bool m_open = false;
    // A few kinds at most: a search in a row beats a map.
    std::vector<std::pair<std::type_index, std::shared_ptr<const void>>> m_values;
};
