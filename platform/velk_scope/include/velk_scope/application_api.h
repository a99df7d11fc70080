#pragma once

#include <memory>
#include <string>

#include <velk_scope/feature_model.h>
#include <velk_scope/installation_node_contribution.h>
#include <velk_scope/io_model.h>
#include <velk_scope/payload_model.h>
#include <velk_scope/tcp_model.h>
#include <velk_scope/value_factory.h>
#include <velk_scope/variable_model.h>

namespace tesk::velk_scope {

// What every node can reach of the host's application.
class ApplicationApi
{
public:
    virtual ~ApplicationApi() = default;

    // The installation contribution made by the service registered under
    // `serviceTypeName` ("27WeldInstallationNodeService"); empty when none.
    virtual std::shared_ptr<InstallationNodeContribution> getInstallationNode(const std::string& serviceTypeName) = 0;
    virtual std::shared_ptr<IoModel> getIoModel() = 0;
    virtual std::shared_ptr<FeatureModel> getFeatureModel() = 0;
    virtual std::shared_ptr<TcpModel> getTcpModel() = 0;
    virtual std::shared_ptr<VariableModel> getVariableModel() = 0;
    virtual std::shared_ptr<PayloadModel> getPayloadModel() = 0;
    virtual std::shared_ptr<ValueFactory> getValueFactory() = 0;
};

} // namespace tesk::velk_scope
