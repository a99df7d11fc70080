#pragma once

#include <memory>

namespace tesk {
namespace velk_scope {
class ScriptWriter;
}
} // namespace tesk

// Parameter records a welder model may describe itself with. The built-in
// models convert only, so no record of these kinds is ever made.
struct WelderInformation
{ };
struct WelderArcOnPara
{ };
struct WelderArcOffPara
{ };
struct WelderScriptPara
{ };

// A welding power source driven through the controller's analog outputs:
// the user enters amperes and volts, the script sets analog command values.
class WelderClass
{
public:
    WelderClass() = default;
    virtual ~WelderClass();
    WelderClass(const WelderClass&) = delete;
    WelderClass& operator=(const WelderClass&) = delete;

    // Welding current in A, or voltage in V, to the analog command value.
    virtual double currentConversion(double current) = 0;
    virtual double voltageConversion(double voltage) = 0;

    virtual std::shared_ptr<WelderInformation> getWelderInformation();
    virtual std::shared_ptr<WelderArcOnPara> getWelderArcOnPara();
    virtual std::shared_ptr<WelderArcOffPara> getWelderArcOffPara();

    // Arc and spot scripts are written by the program nodes themselves; a
    // model writes nothing here.
    virtual void writeWelderArcOnScript(
        std::shared_ptr<tesk::velk_scope::ScriptWriter> writer, std::shared_ptr<WelderScriptPara> para);
    virtual void writeWelderArcOffScript(
        std::shared_ptr<tesk::velk_scope::ScriptWriter> writer, std::shared_ptr<WelderScriptPara> para);
    virtual void writeWelderSpotScript(
        std::shared_ptr<tesk::velk_scope::ScriptWriter> writer, std::shared_ptr<WelderScriptPara> para);

    virtual std::shared_ptr<WelderScriptPara> getWelderScriptPara();

private:
    std::shared_ptr<WelderInformation> m_welderInformation;
    std::shared_ptr<WelderArcOnPara> m_welderArcOnPara;
    std::shared_ptr<WelderArcOffPara> m_welderArcOffPara;
    std::shared_ptr<WelderScriptPara> m_welderScriptPara;
};
