#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include <velk_scope/program_api_provider.h>
#include <velk_scope/program_creation_context.h>
#include <velk_scope/script_writer.h>

#include "foundation/node_data_model.h"
#include "program_common/checked_stored_values.h"
#include "program_common/stored_value_note.h"

// A program node of any type as its service makes it: it reads its stored
// values through a NodeDataModel, and a value there that its setting cannot
// take (1.5 where a whole number belongs, "abc" where a number does, a
// feature where a switch does, -1 where a speed does) under a key the
// script reads makes it not defined, naming the key, and keeps it from
// writing any script, so that neither a run nor a printed script takes the
// setting's default, or a value no robot or welder carries out, for what is
// stored. Such a value under a key no script line reads refuses nothing.
// Its screen names them all while it shows the node, and can store their
// defaults.
template <class Contribution, class View>
class StoredValueCheckedNode final : public Contribution, public CheckedStoredValues
{
public:
    StoredValueCheckedNode(std::shared_ptr<tesk::velk_scope::ProgramApiProvider> api, std::shared_ptr<View> view,
        std::shared_ptr<tesk::velk_scope::NodeDataModel> model,
        std::shared_ptr<tesk::velk_scope::ProgramCreationContext> context)
        : Contribution(std::move(api), view, model, std::move(context))
        , m_model(std::move(model))
        , m_note(view.get())
    {
        m_model->setWriteListener([this] { m_note.follow(this, [this] { return m_model->storedProblems(); }); });
    }
    ~StoredValueCheckedNode() override
    {
        m_model->setWriteListener(nullptr);
        m_note.hide(this);
    }

    const tesk::velk_scope::NodeDataModel& storedValues() const override { return *m_model; }

    std::string whyNotDefined() override
    {
        const std::string unreadable = unreadableValues();
        return unreadable.empty() ? Contribution::whyNotDefined() : unreadable;
    }

    void generateScript(std::shared_ptr<tesk::velk_scope::ScriptWriter> writer) override
    {
        if (const std::string unreadable = unreadableValues(); !unreadable.empty())
            throw std::runtime_error(this->getTitle() + ": " + unreadable);
        Contribution::generateScript(std::move(writer));
    }

    void openView() override
    {
        Contribution::openView();
        m_note.show(this, m_model->storedProblems(), [this] { storeDefaults(); });
    }

    // Stores the default of each key whose stored value its setting cannot
    // take, as one step the user can undo, and shows the node anew. A
    // taught point's pose left out is taught anew instead.
    void storeDefaults()
    {
        const auto problems = m_model->storedProblems();
        if (problems.empty())
            return;
        this->nodeContext().record("store_stored_defaults", [this, problems] {
            for (const auto& problem : problems)
                for (const auto& declared : m_model->declaredKeys())
                    if (problem.defaultMendsIt && declared.key == problem.key)
                        declared.storeDefault(*m_model);
        });
        openView();
    }

    void closeView() override
    {
        m_note.hide(this);
        Contribution::closeView();
    }

private:
    std::string unreadableValues() const
    {
        std::string text;
        for (const std::string& value : m_model->unreadableValues())
            text += (text.empty() ? "" : "; ") + value;
        return text;
    }

    std::shared_ptr<tesk::velk_scope::NodeDataModel> m_model;
    StoredValueNote m_note;
};
