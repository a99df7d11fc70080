/*
 * Gives a welder model its default behaviour: the script hooks write nothing, and the getters
 * return private pointers that are never assigned. A caller therefore gets null from a getter
 * unless the model overrides it, while the two conversions have to come from the model.
 */
#include "foundation/welder_class.h"

WelderClass::~WelderClass() = default;

std::shared_ptr<WelderInformation> WelderClass::getWelderInformation()
{
    return m_welderInformation;
}

std::shared_ptr<WelderArcOnPara> WelderClass::getWelderArcOnPara()
{
    return m_welderArcOnPara;
}

std::shared_ptr<WelderArcOffPara> WelderClass::getWelderArcOffPara()
{
    return m_welderArcOffPara;
}

void WelderClass::writeWelderArcOnScript(
    std::shared_ptr<tesk::velk_scope::ScriptWriter>, std::shared_ptr<WelderScriptPara>)
{ }

void WelderClass::writeWelderArcOffScript(
    std::shared_ptr<tesk::velk_scope::ScriptWriter>, std::shared_ptr<WelderScriptPara>)
{ }

void WelderClass::writeWelderSpotScript(
    std::shared_ptr<tesk::velk_scope::ScriptWriter>, std::shared_ptr<WelderScriptPara>)
{ }

std::shared_ptr<WelderScriptPara> WelderClass::getWelderScriptPara()
{
    return m_welderScriptPara;
}
