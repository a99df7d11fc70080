#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/key_rule.h"

class QString;

// A taught point keeps the inverse of the weld program root's feature pose
// at teaching time as text: six numbers separated by commas, or "0" (or
// nothing) where the feature needs none (the base and the tool). Any other
// text would be passed over, and the point welded where the feature's frame
// does not put it.
class FeatureInverseText
{
public:
    FeatureInverseText() = delete;

    // The six finite numbers the text holds; none for any other text.
    static std::optional<std::vector<double>> numbers(const QString& text);
    // The rule of a key that keeps it.
    static tesk::velk_scope::KeyRule rule();
};
