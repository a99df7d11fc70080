#include "widgets/frameless_widget.h"

#include <QApplication>
#include <QLayoutItem>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "ui_frameless_widget.h"

FramelessWidget::FramelessWidget(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_FramelessWidget>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    // The layout's 10-pixel margin is the room for the shadow; it must stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
}

FramelessWidget::~FramelessWidget()
{
    if (QWidget* central = centralWidget()) {
        central->removeEventFilter(this);
        ui->gly_central->removeWidget(central);
    }
}

FramelessWidget* FramelessWidget::embed(QWidget* widget)
{
    auto* frame = new FramelessWidget(widget ? widget->parentWidget() : nullptr);
    frame->setCentralWidget(widget);
    return frame;
}

FramelessWidget* FramelessWidget::embed(QWidget* widget, const QString& title)
{
    FramelessWidget* frame = embed(widget);
    frame->setTitle(title);
    return frame;
}

void FramelessWidget::setTitle(const QString& title)
{
    ui->lbl_title->setText(title);
}

QWidget* FramelessWidget::centralWidget() const
{
    QLayoutItem* item = ui->gly_central->itemAtPosition(0, 0);
    return item ? item->widget() : nullptr;
}

void FramelessWidget::setCentralWidget(QWidget* widget)
{
    if (!widget)
        return;

    QWidget* old = centralWidget();
    if (old && old != widget) {
        old->removeEventFilter(this);
        old->hide();
        old->deleteLater();
        ui->gly_central->removeWidget(old);
        old->setParent(nullptr);
    }
    if (old != widget)
        ui->gly_central->addWidget(widget, 0, 0, 1, 1);
    setObjectName(QStringLiteral("frmless_") + widget->objectName());
    widget->installEventFilter(this);
}

bool FramelessWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == centralWidget()) {
        if (event->type() == QEvent::ShowToParent) {
            // Each opening, not a show while open: the user may have dragged it.
            if (!isVisible())
                placeOverParent();
            show();
        } else if (event->type() == QEvent::HideToParent)
            hide();
    }
    return QWidget::eventFilter(watched, event);
}

void FramelessWidget::placeOverParent()
{
    // A window of its own opens where the window system puts a new one, the
    // top left corner of the screen: over the host's tool bar, away from the
    // screen that opened it.
    QWidget* owner = parentWidget();
    if (!owner)
        return;
    adjustSize();
    const QRect area(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    QRect placed(QPoint(0, 0), size());
    placed.moveCenter(area.center());
    // Taller or wider than its owner, it starts at the owner's top left.
    if (placed.top() < area.top())
        placed.moveTop(area.top());
    if (placed.left() < area.left())
        placed.moveLeft(area.left());
    if (const QScreen* screen = owner->screen()) {
        const QRect room = screen->availableGeometry();
        placed.moveRight(std::min(placed.right(), room.right()));
        placed.moveBottom(std::min(placed.bottom(), room.bottom()));
        placed.moveLeft(std::max(placed.left(), room.left()));
        placed.moveTop(std::max(placed.top(), room.top()));
    }
    move(placed.topLeft());
}

void FramelessWidget::paintEvent(QPaintEvent* event)
{
    if (qApp && !qApp->styleSheet().isEmpty()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor shadow(Qt::black);
        for (int n = 10; n >= 1; --n) {
            // Darkest right at the window's edge, fading out towards the margin.
            shadow.setAlphaF(0.15 * (1.0 - (10 - n) / 10.0));
            painter.setPen(shadow);
            painter.drawRoundedRect(n, n, width() - 2 * n, height() - 2 * n, 19, 19);
        }
    }
    QWidget::paintEvent(event);
}

void FramelessWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressX = qRound(event->localPos().x());
        m_pressY = qRound(event->localPos().y());
        m_dragging = true;
    }
    QWidget::mousePressEvent(event);
}

void FramelessWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(pos() + event->pos() - QPoint(m_pressX, m_pressY));
    QWidget::mouseMoveEvent(event);
}

void FramelessWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void FramelessWidget::slotHasTitleBarChanged()
{ }
