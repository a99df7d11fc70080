/*
 * Shows frameless message boxes and reports which button ended them. Each static shortcut passes
 * its BoxKind to runBox, which logs the text where the kind asks for it, builds a box, opens it
 * and blocks in a nested event loop. A click lands in slotButtonGroupBoxClicked, which remembers
 * the button and calls done(); the finished() signal that follows ends the loop. The text area is
 * measured when the box is shown, so the text has to be set before that. Mouse events that reach
 * the box itself move it.
 */
#include "widgets/message_box.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QtDebug>
#include <algorithm>
#include <iterator>

#include "ui_message_box.h"

namespace {

struct ButtonText
{
    QMessageBox::StandardButton button;
    const char* text;
};

// The box's own button words, translated in the "MessageBox" context so that a
// screen's translation file decides them, not Qt's.
const ButtonText kButtonTexts[] = {
    {QMessageBox::Ok, QT_TRANSLATE_NOOP("MessageBox", "Ok")},
    {QMessageBox::Save, QT_TRANSLATE_NOOP("MessageBox", "Save")},
    {QMessageBox::SaveAll, QT_TRANSLATE_NOOP("MessageBox", "SaveAll")},
    {QMessageBox::Open, QT_TRANSLATE_NOOP("MessageBox", "Open")},
    {QMessageBox::Yes, QT_TRANSLATE_NOOP("MessageBox", "Yes")},
    {QMessageBox::YesToAll, QT_TRANSLATE_NOOP("MessageBox", "YesToAll")},
    {QMessageBox::No, QT_TRANSLATE_NOOP("MessageBox", "No")},
    {QMessageBox::NoToAll, QT_TRANSLATE_NOOP("MessageBox", "NoToAll")},
    {QMessageBox::Abort, QT_TRANSLATE_NOOP("MessageBox", "Abort")},
    {QMessageBox::Retry, QT_TRANSLATE_NOOP("MessageBox", "Retry")},
    {QMessageBox::Ignore, QT_TRANSLATE_NOOP("MessageBox", "Ignore")},
    {QMessageBox::Close, QT_TRANSLATE_NOOP("MessageBox", "Close")},
    {QMessageBox::Cancel, QT_TRANSLATE_NOOP("MessageBox", "Cancel")},
    {QMessageBox::Discard, QT_TRANSLATE_NOOP("MessageBox", "Discard")},
    {QMessageBox::Help, QT_TRANSLATE_NOOP("MessageBox", "Help")},
    {QMessageBox::Apply, QT_TRANSLATE_NOOP("MessageBox", "Apply")},
    {QMessageBox::Reset, QT_TRANSLATE_NOOP("MessageBox", "Reset")},
    {QMessageBox::RestoreDefaults, QT_TRANSLATE_NOOP("MessageBox", "RestoreDefaults")},
};

bool applicationHasStyleSheet()
{
    return qApp && !qApp->styleSheet().isEmpty();
}

// The two answers differ when the clicked button is not a standard one: ClickedStandardButton then
// gives NoButton, while DialogResult gives QDialog::Accepted, which is 1, cast to StandardButton.
enum class Answer { ClickedStandardButton, DialogResult };

// How a kind of box is logged (nothing without a prefix) and answered: an
// information box answers with the clicked button, the others with the
// dialog's result.
struct BoxKind
{
    QMessageBox::Icon icon;
    QtMsgType logType;
    const char* logPrefix;
    Answer answer;
};

const BoxKind kInformation{QMessageBox::Information, QtInfoMsg, "Information", Answer::ClickedStandardButton};
const BoxKind kQuestion{QMessageBox::Question, QtInfoMsg, "Question", Answer::DialogResult};
const BoxKind kWarning{QMessageBox::Warning, QtWarningMsg, "Warning", Answer::DialogResult};
const BoxKind kCritical{QMessageBox::Critical, QtCriticalMsg, "Critical", Answer::DialogResult};
// Shutdown is 5, one past QMessageBox's own icons, so it travels as a cast value; the null prefix
// keeps this kind out of the log.
const BoxKind kShutdown{QMessageBox::Icon(MessageBox::Shutdown), QtInfoMsg, nullptr, Answer::DialogResult};

// Shows a box window-modally and waits in a nested loop until a button ends it.
QMessageBox::StandardButton runBox(const BoxKind& kind, QWidget* parent, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    if (kind.logPrefix)
        qt_message_output(kind.logType, QMessageLogContext(),
            QStringLiteral("MessageBox %1: %2").arg(QLatin1String(kind.logPrefix), text));
    // QPointer turns null by itself when the box is destroyed, which is how the code after the
    // loop learns whether there is still a box to ask.
    QPointer<MessageBox> box = new MessageBox(parent);
    box->setIcon(kind.icon);
    box->setStandardButtons(buttons);
    // Needs the standard buttons to exist already, because it looks the default one up among them.
    box->setDefaultButton(defaultButton);
    box->setWindowTitle(title);
    box->setText(text);

    auto* loop = new QEventLoop;
    // The parent may go away while we wait; its children then go with it.
    QObject::connect(box.data(), &QObject::destroyed, loop, &QEventLoop::quit);
    box->open(loop, SLOT(quit()));
    loop->exec(QEventLoop::DialogExec);

    // Stays NoButton when the box was destroyed during the wait, for instance with its parent.
    QMessageBox::StandardButton result = QMessageBox::NoButton;
    if (kind.answer == Answer::ClickedStandardButton) {
        if (box)
            result = box->standardButton(box->clickedButton());
        delete box.data();
        delete loop;
    } else {
        if (box) {
            result = static_cast<QMessageBox::StandardButton>(box->result());
            box->deleteLater();
        }
        loop->deleteLater();
    }
    return result;
}

} // namespace

MessageBox::MessageBox(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui_MessageBox>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    if (applicationHasStyleSheet())
        setAttribute(Qt::WA_TranslucentBackground);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // A screen of 1920 by 1080 gives 500 for both limits; one of 800 by 600 gives 400 and 450.
        // With no screen the header's defaults of 500 remain.
        const QRect geometry = screen->geometry();
        m_maxTextWidth = std::min(500, int(0.5 * geometry.width()));
        m_maxTextHeight = std::min(500, int(0.75 * geometry.height()));
    }
    m_minTextHeight = 35;

    m_buttonBox = new QDialogButtonBox(this);
    m_buttonBox->setCenterButtons(style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this));
    m_ui->buttonAreaLayout_2->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::clicked, this, &MessageBox::slotButtonGroupBoxClicked);
}

MessageBox::~MessageBox() = default;

// Hides QWidget::setWindowTitle, which is not virtual: a call through a QWidget or QDialog pointer
// sets the system window title and leaves this label alone.
void MessageBox::setWindowTitle(const QString& title)
{
    m_ui->lbl_title_text->setText(title);
}

QString MessageBox::getWindowTitle() const
{
    return m_ui->lbl_title_text->text();
}

void MessageBox::setText(const QString& text)
{
    m_ui->txb_content->setText(text);
}

QString MessageBox::getText() const
{
    return m_ui->txb_content->toPlainText();
}

void MessageBox::setIcon(QMessageBox::Icon icon)
{
    switch (int(icon)) {
    case Information:
    case Warning:
    case Critical:
    case Question:
        m_ui->lbl_pic->setFixedSize(22, 22);
        m_ui->lbl_pic->show();
        break;
    case Shutdown:
        m_ui->lbl_pic->setFixedSize(22, 26);
        m_ui->lbl_pic->show();
        break;
    default:
        m_ui->lbl_pic->hide();
        break;
    }
}

// Does nothing for a null button, which lets setStandardButtons pass in lookups that found none; a
// button without a table entry keeps the text it had.
void MessageBox::applyButtonText(QAbstractButton* button, QMessageBox::StandardButton which)
{
    if (!button)
        return;
    const auto found = std::find_if(std::begin(kButtonTexts), std::end(kButtonTexts),
        [which](const ButtonText& entry) { return entry.button == which; });
    if (found != std::end(kButtonTexts))
        button->setText(tr(found->text));
}

void MessageBox::setStandardButtons(QMessageBox::StandardButtons buttons)
{
    // QMessageBox and QDialogButtonBox give their standard buttons the same numbers, so a cast
    // through int is enough. Earlier standard buttons are replaced, hence the walk through the
    // whole table below to label the new ones.
    m_buttonBox->setStandardButtons(QDialogButtonBox::StandardButtons(int(buttons)));
    for (const ButtonText& entry : kButtonTexts)
        applyButtonText(m_buttonBox->button(QDialogButtonBox::StandardButton(int(entry.button))), entry.button);
}

QPushButton* MessageBox::addButton(QMessageBox::StandardButton button)
{
    QPushButton* added = m_buttonBox->addButton(QDialogButtonBox::StandardButton(int(button)));
    applyButtonText(added, button);
    return added;
}

QPushButton* MessageBox::addButton(const QString& text, QMessageBox::ButtonRole role)
{
    return m_buttonBox->addButton(text, QDialogButtonBox::ButtonRole(int(role)));
}

void MessageBox::addButton(QAbstractButton* button, QMessageBox::ButtonRole role)
{
    m_buttonBox->addButton(button, QDialogButtonBox::ButtonRole(int(role)));
}

// Takes the button out without deleting it and leaves it without a parent, so the caller has to
// dispose of it.
void MessageBox::removeButton(QAbstractButton* button)
{
    m_buttonBox->removeButton(button);
}

void MessageBox::setDefaultButton(QMessageBox::StandardButton button)
{
    if (QPushButton* found = m_buttonBox->button(QDialogButtonBox::StandardButton(int(button)))) {
        found->setDefault(true);
        found->setFocus();
    }
}

QMessageBox::StandardButton MessageBox::standardButton(QAbstractButton* button) const
{
    return QMessageBox::StandardButton(int(m_buttonBox->standardButton(button)));
}

QAbstractButton* MessageBox::clickedButton() const
{
    return m_clickedButton;
}

void MessageBox::open(QObject* receiver, const char* member)
{
    connect(this, SIGNAL(finished(int)), receiver, member);
    QDialog::open();
}

// QDialog sends both Escape and a window close request here. A button with a reject role still
// works, since clicks go to done() directly.
void MessageBox::reject()
{
    // Deliberately empty: the box closes only through one of its buttons.
}

void MessageBox::slotButtonGroupBoxClicked(QAbstractButton* button)
{
    // Stored before the signal, so that a listener can already ask clickedButton(); done() has not
    // been called yet at that point.
    m_clickedButton = button;
    emit buttonClicked(button);
    const int which = standardButton(button);
    // Yes ends the box with 0x4000 and a custom button with 1. Because QDialog emits accepted() or
    // rejected() only for 1 and 0, a standard button reports through finished() alone.
    done(which != QMessageBox::NoButton ? which : QDialog::Accepted);
}

bool MessageBox::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressX = qRound(mouse->localPos().x());
            m_pressY = qRound(mouse->localPos().y());
            m_dragging = true;
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_dragging) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Moves the box by the pointer's distance from the press point: pressed at (10, 10)
            // and now at (15, 12), the box shifts by (5, 2) and the same spot is under the pointer
            // again.
            move(pos() + mouse->pos() - QPoint(m_pressX, m_pressY));
        }
        break;
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

void MessageBox::showEvent(QShowEvent* event)
{
    QTextBrowser* content = m_ui->txb_content;
    QTextDocument* document = content->document();

    // With a limit of 500, a document 300 wide gets 300 and no wrapping; one of 800 gets 500 and
    // wraps.
    const int naturalWidth = int(document->size().width());
    content->setFixedWidth(std::min(naturalWidth, m_maxTextWidth));
    if (naturalWidth >= m_maxTextWidth) {
        content->setLineWrapMode(QTextEdit::WidgetWidth);
    } else {
        content->setLineWrapMode(QTextEdit::NoWrap);
    }

    // Measured after width and wrap mode are set, because wrapping adds lines. With the limits 35
    // and 500, a height of 20 becomes 35, 200 stays, and 600 becomes 500 with a scroll bar.
    const int height = std::max(int(document->size().height()), m_minTextHeight);
    if (height < m_maxTextHeight) {
        content->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        content->setFixedHeight(height);
    } else {
        content->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        content->setFixedHeight(m_maxTextHeight);
    }

    adjustSize();

    // A box without buttons could not be closed by the user, as reject() does nothing, so it gets
    // one.
    if (m_buttonBox->buttons().isEmpty())
        m_buttonBox->addButton(tr("OK"), QDialogButtonBox::AcceptRole);

    QDialog::showEvent(event);
}

void MessageBox::paintEvent(QPaintEvent* event)
{
    if (applicationHasStyleSheet()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        static const int kAlpha[] = {0, 40, 80, 120, 160}; // index n - 1
        // Draws nested outlines from the inside out: n = 5 lies 5 pixels in with alpha 160, n = 1
        // lies 1 pixel in with alpha 0, so the edge fades outwards.
        for (int n = 5; n >= 1; --n) {
            QColor gray(Qt::gray);
            gray.setAlpha(kAlpha[n - 1]);
            painter.setPen(gray);
            painter.drawRoundedRect(n, n, width() - 2 * n, height() - 2 * n, 17, 17);
        }
    }
    QDialog::paintEvent(event);
}

// The five shortcuts differ only in the kind of box they show.
#define MESSAGE_BOX_SHORTCUT(name, kind)                                                                               \
    QMessageBox::StandardButton MessageBox::name(QWidget* parent, const QString& title, const QString& text,           \
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)                               \
    {                                                                                                                  \
        return runBox(kind, parent, title, text, buttons, defaultButton);                                              \
    }

MESSAGE_BOX_SHORTCUT(information, kInformation)
MESSAGE_BOX_SHORTCUT(question, kQuestion)
MESSAGE_BOX_SHORTCUT(warning, kWarning)
MESSAGE_BOX_SHORTCUT(critical, kCritical)
MESSAGE_BOX_SHORTCUT(shutdown, kShutdown)

#undef MESSAGE_BOX_SHORTCUT
