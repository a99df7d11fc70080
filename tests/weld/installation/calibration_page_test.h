#pragma once

// The calibration page of the installation screen in a small host: a box
// answerer for its message boxes, a fixture with its lists and tables, and
// the five stored keys of the calibrated machines, to compare before and
// after.

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "test_view_host.h"
#include "widgets/message_box.h"

namespace calibration_page_test {

using namespace view_test;

// Answers every message box the screen opens with the button of the given
// text, and remembers what the boxes said.
class BoxAnswerer
{
public:
    BoxAnswerer(QWidget* screen, QString answer)
        : m_screen(screen)
        , m_answer(std::move(answer))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this]() { answerOpenBoxes(); });
        m_timer.start(10);
    }
    QStringList texts;
    std::function<void()> beforeAnswer;

private:
    void answerOpenBoxes()
    {
        if (!m_screen)
            return;
        for (MessageBox* box : m_screen->findChildren<MessageBox*>()) {
            if (!box->isVisible() || m_answered.contains(box))
                continue;
            m_answered << box;
            texts << box->getText();
            if (beforeAnswer) {
                beforeAnswer();
                return;
            }
            for (QPushButton* button : box->findChildren<QPushButton*>()) {
                if (m_answer.isEmpty() || button->text() == m_answer) {
                    button->click();
                    break;
                }
            }
        }
    }

    QPointer<QWidget> m_screen;
    QString m_answer;
    QTimer m_timer;
    QList<QPointer<MessageBox>> m_answered;
};

class CalibrationPageTest : public ::testing::Test
{
protected:
    void SetUp() override { host.open(); }
    QComboBox* machines() const { return host.combo("cmb_list_of_arc_welding_machines"); }
    QTableWidget* voltage() const { return host.w<QTableWidget>("tbw_voltage_fitting"); }
    QTableWidget* current() const { return host.w<QTableWidget>("tbw_current_fitting"); }
    QLineEdit* cell(QTableWidget* table, int row, int column) const
    {
        return table->cellWidget(row, column)->findChild<QLineEdit*>();
    }
    std::vector<std::string> names() const
    {
        return host.model->get("allWeldingMachineNames", std::vector<std::string>{});
    }
    QStringList listed() const
    {
        QStringList items;
        for (int i = 0; i < machines()->count(); ++i)
            items << machines()->itemText(i);
        return items;
    }
    // Types the points into a table of the machine shown, adding rows as
    // needed; the first simulated value is always 0 and is not typed.
    using Points = std::vector<std::pair<std::string, std::string>>;
    void typePoints(QTableWidget* table, const Points& points)
    {
        const char* add = table == voltage() ? "pbn_voltage_curve_fitting_add" : "pbn_current_fitting_add";
        while (table->rowCount() < int(points.size()))
            host.button(add)->click();
        for (int row = 0; row < int(points.size()); ++row) {
            if (row > 0) {
                ASSERT_TRUE(host.enter(cell(table, row, 0), QString::fromStdString(points[row].first)));
            }
            ASSERT_TRUE(host.enter(cell(table, row, 1), QString::fromStdString(points[row].second)));
        }
    }
    // The points a table shows, row by row.
    Points shownPoints(QTableWidget* table) const
    {
        Points points;
        for (int row = 0; row < table->rowCount(); ++row)
            points.emplace_back(cell(table, row, 0)->text().toStdString(), cell(table, row, 1)->text().toStdString());
        return points;
    }
    // Adds a machine with a two-point voltage table and a three-point current table, and saves it.
    void addMachine(BoxAnswerer& boxes)
    {
        host.button("pbn_curve_adaptation_add")->click();
        ASSERT_TRUE(host.enter(cell(voltage(), 0, 1), "10"));
        ASSERT_TRUE(host.enter(cell(voltage(), 1, 0), "10"));
        ASSERT_TRUE(host.enter(cell(voltage(), 1, 1), "50"));
        host.button("pbn_current_fitting_add")->click();
        using Point = std::tuple<int, const char*, const char*>;
        for (auto [row, simulated, real] : {Point{0, "0", "20"}, Point{1, "5", "120"}, Point{2, "10", "300"}}) {
            if (row > 0) {
                ASSERT_TRUE(host.enter(cell(current(), row, 0), simulated));
            }
            ASSERT_TRUE(host.enter(cell(current(), row, 1), real));
        }
        host.button("pbn_curve_adaptation_save")->click();
        (void)boxes;
    }

    ViewHost host;
};

using Records = std::map<std::string, std::vector<std::string>>;

inline const char* const kMachineKeys[] = {"allWeldingMachineNames", "voltageTableData", "currentTableData",
    "weldingMachineVoltageMatching", "weldingMachineCurrentMatching"};

inline Records storedMachines(const ViewHost& host)
{
    Records records;
    for (const char* key : kMachineKeys)
        records[key] = host.model->get(key, std::vector<std::string>{"unset"});
    return records;
}

// Everything the host would save but the calibrated machines' own keys: a
// change of the machines leaves the rest as stored.
inline nlohmann::json storedBesideMachines(const ViewHost& host)
{
    nlohmann::json data = host.model->toJson();
    for (const char* key : kMachineKeys)
        data.erase(key);
    return data;
}

// Saves the calibration list's machine (new or revised) with a voltage curve
// (0, 0)-(10, 50) and a current curve (0, 0)-(10, highest).
inline void saveMachineWithCurrentUpTo(ViewHost& host, const char* highest)
{
    const auto cell = [&host](const char* table, int row, int column) {
        return host.w<QTableWidget>(table)->cellWidget(row, column)->findChild<QLineEdit*>();
    };
    ASSERT_TRUE(host.enter(cell("tbw_voltage_fitting", 1, 0), "10"));
    ASSERT_TRUE(host.enter(cell("tbw_voltage_fitting", 1, 1), "50"));
    ASSERT_TRUE(host.enter(cell("tbw_current_fitting", 1, 0), "10"));
    ASSERT_TRUE(host.enter(cell("tbw_current_fitting", 1, 1), highest));
    host.button("pbn_curve_adaptation_save")->click();
}

// Every record of machine `from` renamed to `to`, the others as they are.
inline Records renamed(Records records, const std::string& from, const std::string& to)
{
    const std::string prefix = "Welding_machine_name:";
    for (auto& [key, list] : records) {
        for (std::string& entry : list) {
            if (entry == from)
                entry = to;
            else if (entry.rfind(prefix + from + "/", 0) == 0)
                entry = prefix + to + entry.substr(prefix.size() + from.size());
        }
    }
    return records;
}

} // namespace calibration_page_test
