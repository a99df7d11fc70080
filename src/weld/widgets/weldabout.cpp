/*
 * Fills the about panel from its form, wraps it in a frameless window and shows the version text
 * passed in from outside.
 */
#include "widgets/weldabout.h"

#include "widgets/frameless_widget.h"

#include "ui_weldabout.h"

WeldAbout::WeldAbout(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui_WeldAbout>())
{
    ui->setupUi(this);

    FramelessWidget* frame = FramelessWidget::embed(this, tr("About"));
    frame->setMaximumSize(600, 290);
    frame->adjustSize();

    ui->pbn_close->setStyleSheet(QStringLiteral(
        "QPushButton{background-color: #FF7400;border-radius: 8px;font-size: 16px;font-weight: 500;"
        "color: #FFFFFF;line-height: 22px;padding: 4px 24px;}"
        "QPushButton:pressed{background-color: #FF963E;color: #FFFFFF;}"
        "QPushButton:disabled{background-color: #FFC799;border-radius: 8px;font-size: 16px;font-weight: 500;"
        "color: #FFFFFF;line-height: 22px;padding: 6px 24px;}"));
}

WeldAbout::~WeldAbout() = default;

void WeldAbout::updateData(const std::string& text)
{
    ui->lbl_version_information->setText(QString::fromUtf8(text.c_str()));
}

// Connected by its name: setupUi matches on_pbn_close_clicked to the clicked() signal of
// pbn_close, so renaming either one breaks the link.
void WeldAbout::on_pbn_close_clicked()
{
    hide();
}
