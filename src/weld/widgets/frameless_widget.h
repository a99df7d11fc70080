#pragma once

#include <QWidget>
#include <memory>

class Ui_FramelessWidget;

// A frameless window of its own around a widget: title bar, soft shadow and
// dragging by the mouse. The wrapped widget stays in charge: showing or
// hiding it shows or hides the whole window, which opens centred over the
// widget that owns it.
class FramelessWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FramelessWidget(QWidget* parent = nullptr);
    ~FramelessWidget() override;

    // Wraps `widget` in a new, hidden frame that takes over the widget's parent.
    static FramelessWidget* embed(QWidget* widget);
    static FramelessWidget* embed(QWidget* widget, const QString& title);

    void setTitle(const QString& title);
    void setCentralWidget(QWidget* widget);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private slots:
    void slotHasTitleBarChanged();

private:
    QWidget* centralWidget() const;
    // Centred over the widget it belongs to (its parent), within the room of
    // that widget's screen.
    void placeOverParent();

    std::unique_ptr<Ui_FramelessWidget> ui;
    bool m_dragging = false;
    int m_pressX = 0;
    int m_pressY = 0;
};
