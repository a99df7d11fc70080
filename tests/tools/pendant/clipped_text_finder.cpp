#include "clipped_text_finder.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

#include "cutting_parent.h"

namespace {

QString describe(const QWidget* widget, const QString& text)
{
    const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                        : widget->objectName();
    return QStringLiteral("%1 \"%2\"").arg(name, text);
}

// What the text needs against the room it has; empty when it fits.
QString lack(const QWidget* widget, const QString& text, QSize need, QSize room)
{
    if (need.width() <= room.width() && need.height() <= room.height())
        return QString();
    return QStringLiteral("%1 needs %2x%3, has %4x%5")
        .arg(describe(widget, text))
        .arg(need.width())
        .arg(need.height())
        .arg(room.width())
        .arg(room.height());
}

QString shownText(const QString& text)
{
    // The mnemonic marker is not drawn.
    QString shown = text;
    return shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
        .remove(QLatin1Char('&'))
        .replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

QSize textSize(const QWidget* widget, const QString& text)
{
    const QFontMetrics metrics = widget->fontMetrics();
    int width = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        width = qMax(width, metrics.horizontalAdvance(line));
    return {width, metrics.height() * int(lines.size())};
}

// The ink of `text` as the widget's font paints it, relative to the start
// of its baseline. Painted rather than taken from the font's metrics, which
// may come from another face than the one the fallback paints with; the
// faint fringe of smoothing does not count.
QRect paintedInk(const QWidget* widget, const QString& text)
{
    const QFontMetrics metrics = widget->fontMetrics();
    const int margin = 2 * metrics.height();
    QImage image(metrics.horizontalAdvance(text) + 2 * margin, 3 * metrics.height() + margin,
        QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QPoint origin(margin, margin + metrics.ascent());
    {
        QPainter painter(&image);
        painter.setFont(widget->font());
        painter.setPen(Qt::black);
        painter.drawText(origin, text);
    }
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) > 64)
                ink |= QRect(x, y, 1, 1);
    }
    return ink.translated(-origin);
}

// A line of text as labels and buttons draw it: a line box of the font's
// height placed in `room` by `alignment` and clipped to `room`. What counts
// is the ink: a descender or an underscore cut off is text lost, the empty
// part of the line box is not.
QString inkOutside(const QWidget* widget, const QString& text, const QRect& room, Qt::Alignment alignment)
{
    const QFontMetrics metrics = widget->fontMetrics();
    const QRect ink = paintedInk(widget, text);
    if (ink.isEmpty())
        return QString();
    int boxTop = room.top() + (room.height() - metrics.height()) / 2;
    if (alignment & Qt::AlignTop)
        boxTop = room.top();
    else if (alignment & Qt::AlignBottom)
        boxTop = room.bottom() + 1 - metrics.height();
    const int baseline = boxTop + metrics.ascent();
    const int inkWidth = ink.width() + qMax(0, ink.left());
    const bool fits
        = inkWidth <= room.width() && baseline + ink.top() >= room.top() && baseline + ink.bottom() <= room.bottom();
    if (fits)
        return QString();
    return QStringLiteral("%1 ink %2x%3 from y %4, room %5x%6 from y %7")
        .arg(describe(widget, text))
        .arg(inkWidth)
        .arg(ink.height())
        .arg(baseline + ink.top())
        .arg(room.width())
        .arg(room.height())
        .arg(room.top());
}

// A word-wrapped line that holds nothing but punctuation: the colon of
// "Welding Machine Type :" on a line of its own reads as a label of its own.
QString strandedPunctuation(const QLabel* label, const QString& text, int width)
{
    QTextOption option(label->alignment());
    option.setWrapMode(QTextOption::WordWrap);
    QTextLayout layout(text, label->font());
    layout.setTextOption(option);
    layout.beginLayout();
    QString stranded;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const QString shown = text.mid(line.textStart(), line.textLength()).trimmed();
        if (!shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [](QChar c) { return c.isPunct(); }))
            stranded = shown;
    }
    layout.endLayout();
    if (stranded.isEmpty())
        return QString();
    return QStringLiteral("%1 leaves \"%2\" on a line of its own at %3 px")
        .arg(describe(label, text), stranded)
        .arg(width);
}

QString checkLabel(const QLabel* label)
{
    const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
    if (!pixmap.isNull()) {
        if (label->hasScaledContents())
            return QString();
        const QSize picture = pixmap.size() / pixmap.devicePixelRatio();
        return lack(label, QStringLiteral("(picture)"), picture, label->contentsRect().size());
    }
    const QString text = label->text();
    if (text.trimmed().isEmpty())
        return QString();
    const bool rich
        = label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (label->wordWrap()) {
        const int height = label->heightForWidth(label->width());
        // The longest word must still fit on a line of its own.
        QSize word;
        if (!rich)
            for (const QString& part : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                word = word.expandedTo(textSize(label, part));
        const int margins = label->width() - label->contentsRect().width() + 2 * label->margin();
        const QString cut = lack(label, text, QSize(word.width() + margins, height), label->size());
        if (!cut.isEmpty() || rich)
            return cut;
        return strandedPunctuation(label, text, label->width() - margins);
    }
    if (rich || text.contains(QLatin1Char('\n')))
        return lack(label, text, label->minimumSizeHint(), label->size());
    const int margin = label->margin();
    const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    return inkOutside(label, text, room, label->alignment());
}

// The pixels of a push button's text that its style draws on or next to
// the edge of its own background: where the button drawn with its text
// differs from it drawn without, on nothing, while the one without leaves
// that pixel or its neighbour in the row bare. A letter that runs into the
// edge of a rounded border (white on an orange pill, on a white frame)
// merges with what lies beyond. None for a button that draws no background.
int inkAtTheEdgeOfItsBackground(const QPushButton* button, const QStyleOptionButton& option)
{
    const auto draw = [&](const QString& text) {
        QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(button->font());
        QStyleOptionButton drawn = option;
        drawn.rect = button->rect();
        drawn.text = text;
        button->style()->drawControl(QStyle::CE_PushButton, &drawn, &painter, button);
        return image;
    };
    const QImage with = draw(option.text);
    const QImage without = draw(QString());
    const int width = with.width();
    int covered = 0;
    int atTheEdge = 0;
    for (int y = 0; y < with.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(with.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(without.constScanLine(y));
        const auto bare = [b, width](int x) { return x < 0 || x >= width || qAlpha(b[x]) < 255; };
        for (int x = 0; x < width; ++x) {
            covered += bare(x) ? 0 : 1;
            const int difference = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
            if (difference > 64 && (bare(x - 1) || bare(x) || bare(x + 1)))
                ++atTheEdge;
        }
    }
    return covered > width * with.height() / 2 ? atTheEdge : 0;
}

QString checkButton(const QAbstractButton* button)
{
    const QString text = shownText(button->text());
    if (text.trimmed().isEmpty())
        return QString();
    // The state the button is drawn in: a checked or pressed button's style
    // (a ":checked" rule's border) may leave its text less room.
    QStyleOptionButton option;
    option.initFrom(button);
    if (button->isChecked())
        option.state |= QStyle::State_On;
    else if (button->isCheckable())
        option.state |= QStyle::State_Off;
    if (button->isDown())
        option.state |= QStyle::State_Sunken;
    option.text = text;
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    Qt::Alignment alignment = Qt::AlignCenter;
    if (qobject_cast<const QRadioButton*>(button)) {
        contents = QStyle::SE_RadioButtonContents;
        alignment = Qt::AlignLeft | Qt::AlignVCenter;
    } else if (qobject_cast<const QCheckBox*>(button)) {
        contents = QStyle::SE_CheckBoxContents;
        alignment = Qt::AlignLeft | Qt::AlignVCenter;
    } else if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (push->autoDefault() || push->isDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (!push->isFlat() && !push->isDown())
            option.state |= QStyle::State_Raised;
    } else {
        return QString();
    }
    QRect room = button->style()->subElementRect(contents, &option, button);
    if (!option.icon.isNull() && contents == QStyle::SE_PushButtonContents)
        room.setWidth(room.width() - option.iconSize.width() - 4);
    if (QString outside = inkOutside(button, text, room, alignment); !outside.isEmpty())
        return outside;
    const auto* push = qobject_cast<const QPushButton*>(button);
    if (!push || !option.icon.isNull())
        return QString();
    // Within its room, the text must stand clear of the edge of the
    // button's own background, a rounded one's corners included.
    const int atTheEdge = inkAtTheEdgeOfItsBackground(push, option);
    if (atTheEdge == 0)
        return QString();
    return QStringLiteral("%1 draws %2 px of its text at the edge of its background")
        .arg(describe(button, text))
        .arg(atTheEdge);
}

QString checkLineEdit(const QLineEdit* edit)
{
    const QString text = edit->displayText();
    if (text.isEmpty())
        return QString();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (edit->isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    room = room.marginsRemoved(edit->textMargins());
    // The field scrolls its text, hiding its start, once the text with its
    // cursor is wider than the room left of two pixels on either side.
    const int advance = edit->fontMetrics().horizontalAdvance(text) + 1;
    if (advance > room.width() - 4)
        return lack(edit, text, QSize(advance, 0), QSize(room.width() - 4, room.height()));
    const Qt::Alignment vertical = edit->alignment() & Qt::AlignVertical_Mask;
    return inkOutside(edit, text, room, vertical ? vertical : Qt::AlignVCenter);
}

QString checkComboBox(const QComboBox* box)
{
    // An editable box shows its text in its own entry field.
    const QString text = box->currentText();
    if (box->isEditable() || text.trimmed().isEmpty())
        return QString();
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = false;
    option.frame = box->hasFrame();
    option.currentText = text;
    option.currentIcon = box->itemIcon(box->currentIndex());
    option.iconSize = box->iconSize();
    QRect room = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    if (!option.currentIcon.isNull())
        room.setLeft(room.left() + option.iconSize.width() + 4);
    return inkOutside(box, text, room, Qt::AlignLeft | Qt::AlignVCenter);
}

// A table shows each cell's whole text, and every column unless it is made
// to scroll sideways (a table that never does says so by its policy).
QString checkTable(const QTableView* table)
{
    QStringList found;
    const QHeaderView* columns = table->horizontalHeader();
    if (table->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && columns->length() > table->viewport()->width())
        found << QStringLiteral("%1: columns need %2 px, the table shows %3")
                     .arg(describe(table, QString()))
                     .arg(columns->length())
                     .arg(table->viewport()->width());
    const QAbstractItemModel* model = table->model();
    if (!model)
        return found.join(QStringLiteral("; "));
    const QFontMetrics metrics = table->fontMetrics();
    const int textMargin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    for (int column = 0; column < model->columnCount() && column < 50; ++column) {
        if (table->isColumnHidden(column))
            continue;
        for (int row = 0; row < model->rowCount() && row < 50; ++row) {
            if (table->isRowHidden(row))
                continue;
            const QString text = model->index(row, column).data(Qt::DisplayRole).toString();
            const QSize need(metrics.horizontalAdvance(text) + 2 * textMargin, metrics.height());
            const QSize room(table->columnWidth(column), table->rowHeight(row));
            if (!text.isEmpty() && (need.width() > room.width() || need.height() > room.height()))
                found << QStringLiteral("cell %1,%2 \"%3\" needs %4x%5, has %6x%7")
                             .arg(row)
                             .arg(column)
                             .arg(text)
                             .arg(need.width())
                             .arg(need.height())
                             .arg(room.width())
                             .arg(room.height());
        }
    }
    return found.join(QStringLiteral("; "));
}

// A parent that cuts the widget off, until a scrolling viewport (whose
// content may lie outside).
QString checkParents(const QWidget* widget, const QWidget* top, const QString& text)
{
    const CuttingParent cut = CuttingParent::of(widget, top, false);
    return cut.parent ? cut.describe(describe(widget, text), "reaches past") : QString();
}

} // namespace

QStringList ClippedTextFinder::find(const QWidget* top)
{
    QStringList found;
    const QList<QWidget*> widgets = top->findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        if (!widget->isVisibleTo(top) || widget->window() != top->window())
            continue;
        QString finding;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            const bool picture = !label->pixmap(Qt::ReturnByValue).isNull();
            if (!picture && label->text().trimmed().isEmpty())
                continue;
            text = picture ? QStringLiteral("(picture)") : label->text();
            finding = checkLabel(label);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            text = shownText(button->text());
            if (text.trimmed().isEmpty())
                continue;
            finding = checkButton(button);
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
            text = edit->displayText();
            finding = checkLineEdit(edit);
        } else if (const auto* box = qobject_cast<const QComboBox*>(widget)) {
            text = box->currentText();
            finding = checkComboBox(box);
        } else if (const auto* table = qobject_cast<const QTableView*>(widget)) {
            finding = checkTable(table);
        } else {
            continue;
        }
        if (finding.isEmpty())
            finding = checkParents(widget, top, text);
        if (!finding.isEmpty())
            found << finding;
    }
    return found;
}
