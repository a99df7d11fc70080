#pragma once

#include <velk_scope/contribution_provider.h>
#include <velk_scope/keyboard_manager.h>
#include <velk_scope/program_node_view.h>
#include <velk_scope/view_api_provider.h>

#include <QWidget>

#include <memory>

class MoveFieldUnits;
class QButtonGroup;
class Ui_WeldPatternsProgramNodeView;
class WeldPatternsProgramNodeContribution;

// The screen of a weld pattern: simple or multi-layer welding, and on the
// multi-layer page the pass commands, the order of the passes and the
// transition speed. Every change goes to the pattern as an undoable edit; a
// refresh from the stored settings changes nothing.
class WeldPatternsProgramNodeView : public QWidget, public tesk::velk_scope::ProgramNodeView
{
    Q_OBJECT
public:
    explicit WeldPatternsProgramNodeView(
        std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent = nullptr);
    ~WeldPatternsProgramNodeView() override;

    void buildUi(long parent,
        std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> provider)
        override;

    WeldPatternsProgramNodeContribution* contribution() const;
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
    // mm/s, or in/s with the host's inch setting.
    MoveFieldUnits units() const;
    void storeTransitionSpeed(const std::string& text);

    Ui_WeldPatternsProgramNodeView* m_ui;
    QButtonGroup* m_functionButtons = nullptr;
    std::shared_ptr<tesk::velk_scope::ViewApiProvider> m_api;
    QButtonGroup* m_orderButtons = nullptr;
    std::shared_ptr<tesk::velk_scope::ContributionProvider<tesk::velk_scope::ProgramNodeContribution>> m_provider;
    std::shared_ptr<tesk::velk_scope::KeyboardManager> m_keyboards;
};
