#pragma once

#include <QWidget>
#include <memory>

#include <velk_scope/program_node_view.h>

#include "program_common/node_screen_link.h"

// What every program-node screen does the same way: it holds its form and
// its link to the host, goes into the host's container, builds its form
// there and finds the node it shows. A screen adds what is its own in
// buildForm and its slots.
//
// Form and Node may be incomplete where a screen is declared: a screen
// defines its constructor and destructor next to its form's header.
template <typename Form, typename Node>
class NodeScreen : public QWidget, public tesk::velk_scope::ProgramNodeView
{
public:
    NodeScreen(std::shared_ptr<tesk::velk_scope::ViewApiProvider> api, QWidget* parent)
        : QWidget(parent)
        , m_ui(std::make_unique<Form>())
        , m_link(std::move(api))
        , m_setupForm([](Form& form, QWidget* screen) { form.setupUi(screen); })
    { }

    void buildUi(long parent, NodeScreenLink::Provider provider) override
    {
        m_link.attach(parent, this, std::move(provider));
        m_setupForm(*m_ui, this);
        buildForm();
    }

    // The shown node; null when none is shown (then a screen does nothing).
    Node* contribution() const { return m_link.template node<Node>(); }

protected:
    // Once, after the form is built: keyboards, button groups, styles.
    virtual void buildForm() = 0;

    std::unique_ptr<Form> m_ui;
    NodeScreenLink m_link;

private:
    // Made where the form's header is known (the screen's constructor), so
    // that buildUi can be compiled without it.
    void (*m_setupForm)(Form&, QWidget*);
};
