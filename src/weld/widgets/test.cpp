/*
 * Builds the dialog's widgets from its generated form at construction.
 */
#include "widgets/test.h"

#include "ui_test.h"

test::test(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::test>())
{
    ui->setupUi(this);
}

test::~test() = default;
