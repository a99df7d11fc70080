#pragma once

#include <functional>
#include <memory>
#include <string>

#include <velk_scope/application_api.h>

namespace tesk::velk_scope {

// What the reference host's application APIs hand out.
struct ApplicationModels
{
    std::shared_ptr<IoModel> io;
    std::shared_ptr<FeatureModel> features;
    std::shared_ptr<TcpModel> tcps;
    std::shared_ptr<VariableModel> variables;
    std::shared_ptr<PayloadModel> payloads;
    std::shared_ptr<ValueFactory> values;
    // The installation contribution registered under a service type name; empty when none.
    std::function<std::shared_ptr<InstallationNodeContribution>(const std::string&)> installation;
};

// Implements the ApplicationApi part of a program or installation API over
// one set of models.
template <class Api>
class ApplicationApiOver : public Api
{
public:
    explicit ApplicationApiOver(std::shared_ptr<const ApplicationModels> models)
        : m_models(std::move(models))
    { }

    std::shared_ptr<InstallationNodeContribution> getInstallationNode(const std::string& serviceTypeName) override
    {
        return m_models->installation ? m_models->installation(serviceTypeName) : nullptr;
    }
    std::shared_ptr<IoModel> getIoModel() override { return m_models->io; }
    std::shared_ptr<FeatureModel> getFeatureModel() override { return m_models->features; }
    std::shared_ptr<TcpModel> getTcpModel() override { return m_models->tcps; }
    std::shared_ptr<VariableModel> getVariableModel() override { return m_models->variables; }
    std::shared_ptr<PayloadModel> getPayloadModel() override { return m_models->payloads; }
    std::shared_ptr<ValueFactory> getValueFactory() override { return m_models->values; }

protected:
    std::shared_ptr<const ApplicationModels> m_models;
};

} // namespace tesk::velk_scope
