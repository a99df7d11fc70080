#pragma once

#include <QWidget>
#include <memory>
#include <string>

class Ui_WeldAbout;

// The plug-in's about panel. It lives in a frameless window of its own titled
// "About"; hiding the panel closes that window.
class WeldAbout : public QWidget
{
    Q_OBJECT
public:
    explicit WeldAbout(QWidget* parent = nullptr);
    ~WeldAbout() override;

    // `text` is UTF-8; it ends at its first zero byte.
    void updateData(const std::string& text);

private slots:
    void on_pbn_close_clicked();

private:
    std::unique_ptr<Ui_WeldAbout> ui;
};
