/*
 * Passes reads and writes through to a shared DataModel and keeps a list of declared keys, each
 * with its kind and rule. The declarations do not restrict a write: a value outside its rule is
 * found when storedProblems walks the list and compares it with what the store holds, so a key
 * must be declared before that walk to be judged. The set overloads and remove also call
 * m_written, when there is one, after they have called the store.
 */
#include "foundation/node_data_model.h"

#include <algorithm>

#include "foundation/attribute.h"

namespace tesk::velk_scope {

// The store is shared, not copied, and must not be null: the methods use it without a test.
NodeDataModel::NodeDataModel(std::shared_ptr<DataModel> stored)
    : m_stored(std::move(stored))
{ }

void NodeDataModel::declare(DeclaredKey declared)
{
    // A setting a node type leaves out has no key.
    if (declared.key.empty())
        return;
    // Key and kind together identify a declaration. The same key under another kind gets its own
    // entry, and storedProblems then judges the one stored value against both.
    const auto same = std::find_if(m_declared.begin(), m_declared.end(),
        [&declared](const DeclaredKey& known) { return known.key == declared.key && known.kind == declared.kind; });
    if (same == m_declared.end()) {
        m_declared.push_back(std::move(declared));
        return;
    }
    // The order of the declare calls matters here: of two ranges for the same key and kind, the
    // one declared first is kept.
    same->rule = same->rule.joined(declared.rule);
}

bool NodeDataModel::switchedOn(const std::string& key) const
{
    // Only a flag that is held and true counts as on. In any other state it reads as off, so the
    // key that depends on it is not reported as missing.
    const StoredValue<bool> stored = readStored<bool>(*m_stored, key);
    return stored.state == StoredValue<bool>::State::Held && stored.value;
}

std::vector<NodeDataModel::StoredProblem> NodeDataModel::storedProblems() const
{
    std::vector<StoredProblem> problems;
    for (const DeclaredKey& declared : m_declared) {
        // Most keys hold what they should: ask the kinds only of a key that holds something.
        if (!m_stored->isSet(declared.key)) {
            // An unset key is a problem only when its rule names a taught flag and that flag is
            // on. The trailing false is given for this case alone; the push further down leaves it
            // at its default.
            if (const std::string& flag = declared.rule.taughtFlag(); !flag.empty() && switchedOn(flag))
                problems.push_back({declared.key,
                    "key '" + declared.key + "' holds nothing, though key '" + flag + "' marks the point taught",
                    declared.rule.readByScript(), false});
            continue;
        }
        // The rule is asked only when the kind raised no complaint, so each declaration yields at
        // most one problem, and a wrong kind is named before a wrong range.
        std::string held = SettingKind::unreadable(*m_stored, declared.key, declared.kind);
        if (held.empty())
            held = SettingKind::outside(*m_stored, declared.key, declared.kind, declared.rule);
        if (!held.empty())
            problems.push_back(
                {declared.key, "key '" + declared.key + "' holds " + held, declared.rule.readByScript()});
    }
    return problems;
}

std::vector<std::string> NodeDataModel::unreadableValues() const
{
    std::vector<std::string> unreadable;
    // The loop keeps the returned list alive while it runs, so the texts can be moved out of it.
    // Problems not marked as refusing are dropped here, though storedProblems still lists them.
    for (StoredProblem& problem : storedProblems())
        if (problem.refuses)
            unreadable.push_back(std::move(problem.what));
    return unreadable;
}

// The set overloads all go through here, so none can forget the callback. The store is written
// first, so that whoever is called back finds the write already made. T follows the overload that
// was called, which keeps an int from being handed to the store as a double.
template <typename T>
void NodeDataModel::write(const std::string& key, const T& value)
{
    m_stored->set(key, value);
    if (m_written)
        m_written();
}

// The reads go straight to the store: they check no declared rule and do not call m_written.
bool NodeDataModel::get(const std::string& key, bool defaultValue) const
{
    return m_stored->get(key, defaultValue);
}
int NodeDataModel::get(const std::string& key, int defaultValue) const
{
    return m_stored->get(key, defaultValue);
}
double NodeDataModel::get(const std::string& key, double defaultValue) const
{
    return m_stored->get(key, defaultValue);
}
std::string NodeDataModel::get(const std::string& key, const std::string& defaultValue) const
{
    return m_stored->get(key, defaultValue);
}
std::vector<double> NodeDataModel::get(const std::string& key, const std::vector<double>& defaultValue) const
{
    return m_stored->get(key, defaultValue);
}
std::vector<bool> NodeDataModel::get(const std::string& key, const std::vector<bool>& defaultValue) const
{
    return m_stored->get(key, defaultValue);
}
std::vector<int> NodeDataModel::get(const std::string& key, const std::vector<int>& defaultValue) const
{
    return m_stored->get(key, defaultValue);
}
std::vector<std::string> NodeDataModel::get(const std::string& key, const std::vector<std::string>& defaultValue) const
{
    return m_stored->get(key, defaultValue);
}
std::shared_ptr<TCP> NodeDataModel::get(const std::string& key, const std::shared_ptr<TCP>& defaultValue) const
{
    return m_stored->get(key, defaultValue);
}
std::shared_ptr<Feature> NodeDataModel::get(const std::string& key, const std::shared_ptr<Feature>& defaultValue) const
{
    return m_stored->get(key, defaultValue);
}

void NodeDataModel::set(const std::string& key, bool value)
{
    write(key, value);
}
void NodeDataModel::set(const std::string& key, int value)
{
    write(key, value);
}
void NodeDataModel::set(const std::string& key, double value)
{
    write(key, value);
}
void NodeDataModel::set(const std::string& key, const std::string& value)
{
    write(key, value);
}
void NodeDataModel::set(const std::string& key, const std::vector<double>& value)
{
    write(key, value);
}
void NodeDataModel::set(const std::string& key, const std::vector<bool>& value)
{
    write(key, value);
}
void NodeDataModel::set(const std::string& key, const std::vector<int>& value)
{
    write(key, value);
}
void NodeDataModel::set(const std::string& key, const std::vector<std::string>& value)
{
    write(key, value);
}
void NodeDataModel::set(const std::string& key, const std::shared_ptr<TCP>& value)
{
    write(key, value);
}
void NodeDataModel::set(const std::string& key, const std::shared_ptr<Feature>& value)
{
    write(key, value);
}

std::optional<DataModel::StoredHandle> NodeDataModel::storedHandle(const std::string& key) const
{
    return m_stored->storedHandle(key);
}

bool NodeDataModel::isSet(const std::string& key) const
{
    return m_stored->isSet(key);
}

bool NodeDataModel::remove(const std::string& key)
{
    // The result is kept before the callback runs. The callback comes even when nothing was
    // removed, so it is no proof that the store changed.
    const bool removed = m_stored->remove(key);
    if (m_written)
        m_written();
    return removed;
}

// These are the keys the store reports, not the declared ones: a declared key that was never set
// need not be among them.
std::vector<std::string> NodeDataModel::getKeys() const
{
    return m_stored->getKeys();
}

} // namespace tesk::velk_scope
