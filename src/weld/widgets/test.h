#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class test;
}

// An empty application-modal dialog form kept for layout experiments.
class test : public QDialog
{
    Q_OBJECT
public:
    explicit test(QWidget* parent = nullptr);
    ~test() override;

private:
    std::unique_ptr<Ui::test> ui;
};
