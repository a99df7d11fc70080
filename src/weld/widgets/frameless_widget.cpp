#include "widgets/frameless_widget.h"

#include <QApplication>
#include <QLayoutItem>
#include <QMouseEvent>
#include <QPainter>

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
        if (event->type() == QEvent::ShowToParent)
            show();
        else if (event->type() == QEvent::HideToParent)
            hide();
    }
    return QWidget::eventFilter(watched, event);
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
