/*
 * Offers a message box in two ways. The static calls block until the box ends and return its
 * answer, while an instance is filled through its setters and shown with open(), after which
 * finished(), buttonClicked() and clickedButton() tell the outcome. The drag state, the text
 * limits and the clicked button are kept in the object between events, and the widgets of the form
 * are reached through m_ui.
 */
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <memory>

class QAbstractButton;
class QDialogButtonBox;
class Ui_MessageBox;

// Frameless, draggable message box in the plug-in's own look. Only a button
// ends it: Escape and other reject requests leave it open, so the user always
// gives an explicit answer.
class MessageBox : public QDialog
{
    Q_OBJECT
public:
    // The values 0 to 4 equal those of QMessageBox::Icon, so the two can be cast into each other;
    // Shutdown is an addition.
    enum Icon {
        NoIcon = 0,
        Information = 1,
        Warning = 2,
        Critical = 3,
        Question = 4,
        Shutdown = 5,
    };
    Q_ENUM(Icon)

    explicit MessageBox(QWidget* parent = nullptr);
    // Defined in the .cpp, since unique_ptr needs the complete Ui_MessageBox to delete it and only
    // a forward declaration stands here.
    ~MessageBox() override;

    void setWindowTitle(const QString& title);
    QString getWindowTitle() const;
    void setText(const QString& text);
    QString getText() const;
    void setIcon(QMessageBox::Icon icon);

    void setStandardButtons(QMessageBox::StandardButtons buttons);
    QPushButton* addButton(QMessageBox::StandardButton button);
    QPushButton* addButton(const QString& text, QMessageBox::ButtonRole role);
    void addButton(QAbstractButton* button, QMessageBox::ButtonRole role);
    void removeButton(QAbstractButton* button);
    void setDefaultButton(QMessageBox::StandardButton button);
    QMessageBox::StandardButton standardButton(QAbstractButton* button) const;
    QAbstractButton* clickedButton() const;

    using QDialog::open;
    // `member` is a SLOT() string of the receiver and gets connected to finished(int). The using
    // line above keeps QDialog::open() callable, which this overload would otherwise hide.
    void open(QObject* receiver, const char* member);

    static QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton critical(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton shutdown(QWidget* parent, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

public slots:
    void reject() override;

signals:
    void buttonClicked(QAbstractButton* button);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void slotButtonGroupBoxClicked(QAbstractButton* button);

private:
    void applyButtonText(QAbstractButton* button, QMessageBox::StandardButton which);

    std::unique_ptr<Ui_MessageBox> m_ui;
    bool m_dragging = false;
    int m_pressX = 0;
    int m_pressY = 0;
    QDialogButtonBox* m_buttonBox = nullptr;
    // Pixel limits that showEvent applies to the text area; the constructor lowers the two maxima
    // on a small screen.
    int m_maxTextWidth = 500;
    int m_maxTextHeight = 500;
    int m_minTextHeight = 35;
    // Null until the first click; the button is not owned through this pointer.
    QAbstractButton* m_clickedButton = nullptr;
};
