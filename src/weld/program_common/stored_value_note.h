#pragma once

#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "foundation/node_data_model.h"

class QFrame;
class QPushButton;
class QWidget;

// The note above a node screen that names the stored values of the shown
// node its settings cannot take as stored: of another kind (its fields
// show their defaults in their place, which must not pass for what is
// stored) or outside their range. Those of keys the script reads keep the
// program from running; those of keys no script line reads refuse nothing.
// Each can be set anew on the screen, and where no field writes one the
// note's button stores the defaults of all of them. One screen serves
// every node of its type, so the note is the node's that showed it last,
// and only that node changes it until another is shown.
class StoredValueNote
{
public:
    using Problems = std::vector<tesk::velk_scope::NodeDataModel::StoredProblem>;

    // The note of `screen` (none yet is made when first needed); nothing for
    // a node without a screen.
    explicit StoredValueNote(QWidget* screen);

    // The node is shown: the note names its problems, or goes. The button
    // calls `storeDefaults` of the node shown.
    void show(const void* node, const Problems& problems, std::function<void()> storeDefaults);
    // The node's values changed: the note follows while it is the node's
    // (the problems are asked for only then).
    void follow(const void* node, const std::function<Problems()>& problems);
    // The node's screen closes, or the node goes.
    void hide(const void* node);

private:
    QFrame* note(bool make) const;
    QPushButton* button() const;
    bool shownFor(const void* node) const;
    // Names the problems, or hides the note when there are none.
    void present(QFrame* note, const Problems& problems) const;

    QPointer<QWidget> m_screen;
};
