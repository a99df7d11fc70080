/*
 * Puts into words what a key holds when its setting cannot take it. unreadable() covers values of
 * the wrong kind and outside() covers values of the right kind that break the key's rule, and both
 * return an empty string when they have nothing to report. Both read through readStored, so a
 * message follows the same reading as the setting, and both start the message with held(), which
 * tries one type after another until one fits. Nothing here writes to the model.
 */
#include "foundation/setting_kind.h"

#include <QString>
#include <cmath>
#include <limits>

#include "foundation/attribute.h"
#include "foundation/shown_text.h"

namespace tesk::velk_scope {

namespace {

using attribute_kind::heldAs;

// Texts as long as a file may hold are cut in a message.
constexpr std::size_t kShownTextLength = 40;

// Turns the run-time kind into the type that readStored needs.
bool ofOtherKind(const DataModel& model, const std::string& key, SettingKind::Kind kind)
{
    using Kind = SettingKind::Kind;
    switch (kind) {
    case Kind::Switch:
        return readStored<bool>(model, key).ofOtherKind();
    case Kind::WholeNumber:
        return readStored<int>(model, key).ofOtherKind();
    case Kind::Number:
        return readStored<double>(model, key).ofOtherKind();
    case Kind::Text:
        return readStored<std::string>(model, key).ofOtherKind();
    case Kind::Switches:
        return readStored<std::vector<bool>>(model, key).ofOtherKind();
    case Kind::WholeNumbers:
        return readStored<std::vector<int>>(model, key).ofOtherKind();
    case Kind::Numbers:
        return readStored<std::vector<double>>(model, key).ofOtherKind();
    case Kind::Texts:
        return readStored<std::vector<std::string>>(model, key).ofOtherKind();
    // A TCP or feature key is not judged here, so unreadable() is empty for it whatever it holds.
    case Kind::Tcp:
    case Kind::Feature:
        return false;
    }
    return false;
}

// The whole number beyond an int that the key holds, as a number or a
// text spelling one: a whole number all the same, too large (or too small)
// for the key.
std::optional<double> wholeBeyondAnInt(const DataModel& model, const std::string& key)
{
    // A number is tried first and a text only when there is none, so both 3000000000 and
    // "3000000000" are found.
    std::optional<double> number = heldAs<double>(model, key);
    if (!number)
        if (const auto text = heldAs<std::string>(model, key))
            number = attribute_kind::numberInText(*text);
    // A not-a-number never equals itself, so it leaves here along with fractions such as 1.5.
    if (!number || std::trunc(*number) != *number)
        return std::nullopt;
    // Both limits still fit: 2147483647 gives nothing, 2147483648 is returned. A double holds
    // either limit exactly, so the comparison loses nothing.
    if (*number >= std::numeric_limits<int>::min() && *number <= std::numeric_limits<int>::max())
        return std::nullopt;
    return number;
}

} // namespace

// Each phrase carries its article, because unreadable() puts it straight after "not ".
const char* SettingKind::name(Kind kind)
{
    switch (kind) {
    case Kind::Switch:
        return "a true/false value";
    case Kind::WholeNumber:
        return "a whole number";
    case Kind::Number:
        return "a number";
    case Kind::Text:
        return "a text";
    case Kind::Switches:
        return "a list of true/false values";
    case Kind::WholeNumbers:
        return "a list of whole numbers";
    case Kind::Numbers:
        return "a list of numbers";
    case Kind::Texts:
        return "a list of texts";
    case Kind::Tcp:
        return "a TCP";
    case Kind::Feature:
        return "a feature";
    }
    return "";
}

std::string SettingKind::held(const DataModel& model, const std::string& key)
{
    // A double without a fraction is called whole, so 3.0 reads "the whole number 3" and 1.5 "the
    // number 1.5". Infinity equals its own truncation, and only the isfinite test keeps it from
    // being called whole.
    if (const auto number = heldAs<double>(model, key)) {
        const bool whole = std::isfinite(*number) && std::trunc(*number) == *number;
        return (whole ? "the whole number " : "the number ") + QString::number(*number, 'g', 15).toStdString();
    }
    if (const auto whole = heldAs<int>(model, key))
        return "the whole number " + std::to_string(*whole);
    if (const auto value = heldAs<bool>(model, key))
        return std::string("the true/false value ") + (*value ? "true" : "false");
    if (const auto text = heldAs<std::string>(model, key))
        return "the text \"" + ShownText::cut(*text, kShownTextLength) + "\"";
    if (heldAs<std::vector<double>>(model, key))
        return "a list of numbers";
    if (heldAs<std::vector<int>>(model, key))
        return "a list of whole numbers";
    if (heldAs<std::vector<bool>>(model, key))
        return "a list of true/false values";
    if (heldAs<std::vector<std::string>>(model, key))
        return "a list of texts";
    // Asked only after the plain types, for a key that holds a TCP or feature by name.
    if (const auto handle = model.storedHandle(key))
        return std::string(handle->kind == DataModel::StoredHandle::Tcp ? "the TCP '" : "the feature '")
            + ShownText::cut(handle->name, kShownTextLength) + "'";
    return "a value of another type";
}

std::string SettingKind::outside(const DataModel& model, const std::string& key, Kind kind, const KeyRule& rule)
{
    if (!rule.hasRange())
        return std::string();
    // Stays empty for switches, lists, TCPs and features, and for a number that is not stored as
    // its kind. The check below then reports nothing.
    std::optional<double> value;
    if (kind == Kind::WholeNumber) {
        if (const auto stored = readStored<int>(model, key); stored.state == StoredValue<int>::State::Held)
            value = stored.value;
    } else if (kind == Kind::Number) {
        if (const auto stored = readStored<double>(model, key); stored.state == StoredValue<double>::State::Held)
            value = stored.value;
    } else if (kind == Kind::Text) {
        // A text is answered within this branch, since its rule is tested on the string and its
        // message says "not" where a number's says "outside its range".
        const auto stored = readStored<std::string>(model, key);
        if (stored.state != StoredValue<std::string>::State::Held || rule.holds(stored.value))
            return std::string();
        return held(model, key) + ", not " + rule.values();
    }
    if (!value || rule.holds(*value))
        return std::string();
    return held(model, key) + ", outside its range: " + rule.values();
}

std::string SettingKind::unreadable(const DataModel& model, const std::string& key, Kind kind, const std::string& what)
{
    // This test alone decides whether there is a problem. What follows only picks the wording.
    if (!ofOtherKind(model, key, kind))
        return std::string();
    // Saying "not a whole number" of 3000000000 would mislead. With `what` as "a row id", that
    // number gives "the whole number 3000000000, too large for a row id, which is at most
    // 2147483647".
    if (kind == Kind::WholeNumber) {
        if (const auto number = wholeBeyondAnInt(model, key)) {
            const bool large = *number > 0;
            const std::string limit = large ? "most " + std::to_string(std::numeric_limits<int>::max())
                                            : "least " + std::to_string(std::numeric_limits<int>::min());
            return held(model, key) + ", too " + (large ? "large" : "small") + " for " + what + ", which is at "
                + limit;
        }
    }
    return held(model, key) + ", not " + name(kind);
}

} // namespace tesk::velk_scope
