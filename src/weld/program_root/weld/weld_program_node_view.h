#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "program_common/node_screen.h"

class QComboBox;
class QTimer;
class Ui_WeldProgramNodeView;
class WeldProgramNodeContribution;

// The screen of the weld program root: TCP and feature of the program, dry
// run and arc detection, the commands that add weld processes and spot-weld
// projects, and the timer of the torch-button teach-in. Every setting edit
// goes through the root, which records it for undo; a refresh from the
// stored settings runs with the widgets' signals blocked, except the feature
// list (see updateCurrentFeatureSelect).
class WeldProgramNodeView : public NodeScreen<Ui_WeldProgramNodeView, WeldProgramNodeContribution>
{
    Q_OBJECT
public:
    explicit WeldProgramNodeView(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~WeldProgramNodeView() override;

    void openView();
    // The host makes the screen with the node but builds its widgets only
    // when it first shows it; until then the refreshes do nothing.
    bool isBuilt() const { return m_built; }

    void updateTcpSelections(const QStringList& names);
    void updateFeatureSelections(const QStringList& names);
    void updateCurrentTcpSelect();
    // Sets the stored feature with the list's signals running, so the root
    // looks the feature up again by name (one "set_feature" step) whenever
    // the stored name is not the list's first entry.
    void updateCurrentFeatureSelect();
    void updateChkImitateRun();
    void updateChkArcDetection();
    void init();
    void allCmbManagerInit();
    void styleHandle();

    // --- torch-button teach-in -------------------------------------------
    void startTeachInTimer(int intervalMs);
    void stopTeachInTimer();
    bool isTeachInTimerActive() const;
    void ordinaryIOProcessing();
    void toolIoProcessing();
    bool arcState() const { return m_arcState; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

public slots:
    void addingWaypointsToPeripherals();
    void openForceControl();

private slots:
    void on_pbn_new_weld_process_clicked();
    void on_pbn_new_spot_process_clicked();
    void on_cmb_tcp_currentTextChanged(const QString& text);
    void on_cmb_feature_currentIndexChanged(const QString& text);
    void on_chk_imitate_run_clicked(bool checked);
    void on_chk_arc_detection_clicked(bool checked);
    void on_pbn_weld_type_clicked(bool checked);

private:
    void buildForm() override;
    void showWeldPicture();

    QTimer* m_teachInTimer = nullptr;
    QList<QComboBox*> m_comboBoxes;
    bool m_built = false;
    bool m_arcState = false;
    bool m_lineButtonLatched = false;
    bool m_arcButtonLatched = false;
    bool m_arcEndPointNext = false;
};
