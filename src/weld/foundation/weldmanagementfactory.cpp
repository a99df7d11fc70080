/*
 * Creates the single factory on first request and makes new node-record holders and
 * weave-calculator factories for its callers. The static pointer keeps a reference of its own, so
 * the factory outlasts callers that drop theirs.
 */
#include "foundation/weldmanagementfactory.h"

#include <QDebug>
#include <QThread>

#include "foundation/weld_log.h"
#include "foundation/weld_node_manage.h"
#include "weave/weldmathfactoryconcrete.h"

std::shared_ptr<WeldManagementFactory> WeldManagementFactory::m_instance_;
std::mutex WeldManagementFactory::m_mutex_;

WeldManagementFactory::WeldManagementFactory()
{
    qCDebug(weldLog) << "WeldManageFactory()"
                     << "--QThreadId" << QThread::currentThreadId();
}

WeldManagementFactory::~WeldManagementFactory()
{
    qCDebug(weldLog) << "~WeldManageFactory()";
}

std::shared_ptr<WeldManagementFactory> WeldManagementFactory::getWeldManageInstance()
{
    // The lock spans both the test and the creation, so two threads asking at once cannot each
    // make a factory.
    std::lock_guard<std::mutex> lock(m_mutex_);
    // Uses new because std::make_shared cannot reach the private constructor.
    if (!m_instance_)
        m_instance_.reset(new WeldManagementFactory);
    return m_instance_;
}

std::shared_ptr<weld_common_datatype::weld_node_management::WeldNodeManage>
WeldManagementFactory::createWeldNodeManage()
{
    return std::make_shared<weld_common_datatype::weld_node_management::WeldNodeManage>();
}

std::shared_ptr<WeldMathFactory> WeldManagementFactory::getWeldMathFactory()
{
    return std::make_shared<WeldMathFactoryConcrete>();
}

void WeldManagementFactory::createWelder(weld_common_datatype::welder::WelderType)
{ }
