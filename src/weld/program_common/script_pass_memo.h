#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>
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
        return rememberFor<T>(nullptr, compute);
    }

    // What one child works out for itself and asks for more than once in a
    // pass (a segment's weave path: once to tell whether the segment is
    // defined, once to write it): kept only for the child that asked last,
    // so that a pass holds one such answer however many children it has.
    template <typename T, typename Compute>
    std::shared_ptr<const T> rememberFor(const void* child, Compute compute)
    {
        if (!m_open)
            return compute();
        const std::type_index type(typeid(T));
        if (const Kept* kept = find(type); kept && kept->child == child)
            return std::static_pointer_cast<const T>(kept->value);
        // Looked for again after `compute`, which may remember kinds of its own.
        std::shared_ptr<const T> value = compute();
        if (!value)
            return value;
        if (Kept* kept = find(type))
            *kept = Kept{type, child, value};
        else
            m_values.push_back(Kept{type, child, value});
        return value;
    }

    bool isOpen() const { return m_open; }

private:
    struct Kept
    {
        std::type_index type;
        const void* child;
        std::shared_ptr<const void> value;
    };

    Kept* find(std::type_index type)
    {
        for (Kept& kept : m_values) {
            if (kept.type == type)
                return &kept;
        }
        return nullptr;
    }

    bool m_open = false;
    // A few kinds at most: a search in a row beats a map.
    std::vector<Kept> m_values;
};
