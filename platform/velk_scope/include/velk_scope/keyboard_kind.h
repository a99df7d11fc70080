#pragma once

#include <QString>

namespace tesk::velk_scope {

// The on-screen keyboards a field can be registered for. Each can type only
// some texts: the keypads have no letters, the positive one has no sign.
enum class KeyboardKind { PositiveDouble, Double, Integer, Text };

// Whether the keyboard of `kind` can type `text` at all.
bool keyboardCanType(KeyboardKind kind, const QString& text);

} // namespace tesk::velk_scope
