#pragma once

#include <QWidget>
#include <memory>

#include "program_common/node_screen.h"

class FittedPicture;
class QButtonGroup;
class Ui_WeldPatternsProgramNodeView;
class WeldPatternsProgramNodeContribution;

// The screen of a weld pattern: simple or multi-layer welding, and on the
// multi-layer page the pass commands, the order of the passes and the
// transition speed. Every change goes to the pattern as an undoable edit; a
// refresh from the stored settings changes nothing.
class WeldPatternsProgramNodeView
    : public NodeScreen<Ui_WeldPatternsProgramNodeView, WeldPatternsProgramNodeContribution>
{
    Q_OBJECT
public:
    explicit WeldPatternsProgramNodeView(
        std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~WeldPatternsProgramNodeView() override;

    void openView();
    void keyboardHandle();
    void exclusiveComponentsHandle();
    void styleHandle();
    void updateStackedWidgetPatternConfig(int index);
    void updateMultiWeldMotionMethod(int method);
    void updatePbnAddMultiWeldTitle(int layer);
    void updateChkRmoveInitialRunLimitState(bool checked);
    // Shows a speed given in m/s in the host's length unit per second.
    void updateMultiWeldTransitionSpeed(double metresPerSecond);

public slots:
    void slotUpdateMultiWeldMethod(const int& index);
    void slotUpdateCurrentNodeConfigWidgetIndex(const int& index);

private slots:
    void on_pbn_add_multi_weld_clicked();
    void on_chk_remove_initial_run_limit_clicked(bool checked);

private:
    void buildForm() override;
    void storeTransitionSpeed(const std::string& text);
    // The page of the stored choice: index 1 multi-layer welding, else simple.
    void showConfigPage(int index);

    QButtonGroup* m_functionButtons = nullptr;
    QButtonGroup* m_orderButtons = nullptr;
    FittedPicture* m_multiPicture = nullptr; // owned by its label
};
