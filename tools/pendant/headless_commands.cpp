#include "headless_commands.h"

#include <map>
#include <ostream>
#include <stdexcept>

#include <velk_scope/host_file_error.h>
#include <velk_scope/node_definedness.h>

#include "pendant_line.h"
#include "pendant_session.h"
#include "program_runner.h"
#include "termination_signals.h"

HeadlessCommands::HeadlessCommands(std::ostream& out, std::ostream& err)
    : m_out(out)
    , m_err(err)
{ }

bool HeadlessCommands::saidStopped(TerminationSignals& termination)
{
    const int signal = termination.caught();
    if (signal)
        PendantLine::write(m_err, "stopped by signal " + std::to_string(signal));
    return signal != 0;
}

int HeadlessCommands::listServices(const QString& bundlePath)
{
    // A signal that came as the pendant started ends the command too.
    TerminationSignals termination;
    try {
        PendantSession session;
        session.load(bundlePath.toStdString());
        if (saidStopped(termination))
            return 1;
        const auto registrations = session.bundle().registrations();
        std::map<std::string, tesk::velk_scope::ReferenceHost::ProgramNodeType> types;
        for (auto& type : session.programNodeTypes())
            types[type.typeName] = type;

        m_out << "Bundle " << session.bundle().bundleName() << " (" << session.bundle().bundleLocation()
              << "): " << registrations.size() << " services\n";
        int position = 0;
        for (const RegisteredService& service : registrations) {
            m_out << ++position << ". " << service.interfaceId << "\n";
            for (const auto& [key, value] : service.properties)
                m_out << "     " << key << " = " << value << " (" << service.propertyTypes.at(key) << ")\n";
            const auto type = types.find(service.name());
            if (type != types.end()) {
                m_out << "     id: " << type->second.id << ", title: " << type->second.title
                      << ", user-insertable: " << (type->second.configuration->isUserInsertable() ? "yes" : "no")
                      << "\n";
            }
        }
        return 0;
    } catch (const std::exception& error) {
        PendantLine::write(m_err, error.what());
        return 1;
    }
}

int HeadlessCommands::printScript(
    const QString& bundlePath, const QString& installationFile, const QString& programFile)
{
    // The installation starts weld_agent: ended by a signal, the command
    // still ends the session, and weld_agent with it, before it returns.
    TerminationSignals termination;
    const auto stoppedBySignal = [&] { return saidStopped(termination); };
    try {
        PendantSession session;
        session.load(bundlePath.toStdString());
        // A signal while the pendant started: no installation is made, and
        // no weld_agent started, for a command that is to end.
        if (stoppedBySignal())
            return 1;
        auto& host = session.host();
        if (installationFile.isEmpty())
            host.createInstallation();
        else
            host.loadInstallation(installationFile.toStdString());
        if (stoppedBySignal())
            return 1;
        if (!programFile.isEmpty())
            host.loadProgram(programFile.toStdString());
        if (stoppedBySignal())
            return 1;
        if (!host.installationNode())
            PendantLine::write(
                m_err, "note: the installation service made no installation node; the script has no installation part");
        // Each node is asked whether it is defined as it is written: a
        // seam's segments then answer from what their weld start works out
        // once for all of them.
        tesk::velk_scope::NodeDefinedness definedness;
        std::string script;
        try {
            script = host.generateScript(definedness);
        } catch (const std::exception& error) {
            // A node that will not be written says why; the other nodes
            // that keep the program from running say it too.
            PendantLine::write(m_err, error.what());
            const auto undefined = ProgramRunner::undefinedNodesAndWhy(host, definedness);
            if (!undefined.empty())
                PendantLine::write(m_err,
                    "note: these nodes are not defined, so the program cannot run: "
                        + ProgramRunner::namedWithWhy(undefined, error.what()));
            return 1;
        }
        if (stoppedBySignal())
            return 1;
        // The host writes undefined nodes too, from what they store (an
        // untaught point's zero pose): say which they are and that a run
        // refuses them, or the script would look ready to run.
        const auto undefined = ProgramRunner::undefinedNodesAndWhy(host, definedness);
        if (!undefined.empty()) {
            PendantLine::write(m_err,
                "note: these nodes are not defined, so the program cannot run (the script holds their lines as they "
                "are stored): "
                    + ProgramRunner::namedWithWhy(undefined));
        }
        m_out << script;
        m_out.flush();
        return 0;
    } catch (const std::exception& error) {
        PendantLine::write(m_err, error.what());
        return 1;
    }
}
