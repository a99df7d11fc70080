// The pendant host application: loads the welding plug-in through the bundle
// framework and either answers a headless command or opens its window.

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <iostream>

#include "headless_commands.h"
#include "host_style.h"
#include "pendant_home_folder.h"
#include "pendant_line.h"
#include "pendant_options.h"
#include "pendant_session.h"
#include "pendant_window.h"
#include "program_runner.h"
#include "termination_signals.h"

namespace {

int runWindow(const QString& bundle, const PendantOptions& options, const QString& startFolder)
{
    // Ctrl+C or a kill closes the window like its close button does (a run
    // under way is stopped first); a signal that comes while the plug-in
    // loads is acted on once the window runs. Caught until the session has
    // ended, so that a second signal cannot cut its end short.
    TerminationSignals termination;
    // The session outlives the window: closing the window deletes the node
    // screens first, and the nodes then go with the host.
    PendantSession session;
    try {
        session.load(bundle.toStdString());
    } catch (const std::exception& error) {
        PendantLine::write(std::cerr, error.what());
        return 1;
    }
    // A signal while the plug-in loaded would close the window as soon as it
    // is up: nothing is opened for it, as a program of thousands of seams
    // takes its time to open.
    if (termination.caught() != 0)
        return 0;
    // Before the first screen is made: the plug-in's boxes decide their look
    // when they are created.
    HostStyle::apply(*qApp);
    PendantWindow window(session);
    window.setStartFolder(startFolder);
    // An installation file that cannot be opened leaves the user with a new
    // installation, and says so.
    const bool opened = window.openStartFiles(options.installationFile, options.programFile);
    QObject::connect(&termination, &TerminationSignals::received, &window, &QWidget::close, Qt::QueuedConnection);
    window.show();
    // What stands in for a file that could not be opened is not what the
    // user asked to run: the window stays, nothing moves.
    if (options.runAtStart && !opened)
        PendantLine::write(std::cerr, "the program is not run: a file given could not be opened");
    else if (options.runAtStart)
        QTimer::singleShot(0, &window, &PendantWindow::runProgram);
    termination.caught();
    return QApplication::exec();
}

QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    // Ctrl+C or a kill while the pendant starts (a loaded machine takes
    // seconds to load Qt and the plug-in) ends it in order, as later.
    TerminationSignals::catchFromNow();
    PendantOptions options = PendantOptions::parse(argumentsOf(argc, argv));
    if (!options.error.isEmpty()) {
        PendantLine::write(std::cerr, options.error.toStdString() + "\n");
        std::cerr << PendantOptions::usage().toStdString();
        return 2;
    }
    if (options.command == PendantOptions::Command::Help) {
        std::cout << PendantOptions::usage().toStdString();
        return 0;
    }

    // The headless commands still build the plug-in's widgets (a node's view
    // comes with it); they must run where there is no display.
    if (options.command != PendantOptions::Command::Gui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pendant"));
    const QString startFolder = QDir::currentPath();
    options.makeFileNamesAbsolute(startFolder);
    const QString bundle = options.bundlePath.isEmpty()
        ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("weld.so"))
        : options.bundlePath;
    QString why;
    if (!PendantHomeFolder::enter(&why))
        PendantLine::write(std::cerr, why.toStdString() + "; the plug-in's configuration stays in the current folder");

    HeadlessCommands commands(std::cout, std::cerr);
    switch (options.command) {
    case PendantOptions::Command::Services:
        return commands.listServices(bundle);
    case PendantOptions::Command::Script:
        return commands.printScript(bundle, options.installationFile, options.programFile);
    case PendantOptions::Command::Run:
        return ProgramRunner::runHeadless(bundle.toStdString(), options.installationFile.toStdString(),
            options.programFile.toStdString(), options.pathPictureFile, std::cout, std::cerr);
    case PendantOptions::Command::Gui:
        return runWindow(bundle, options, startFolder);
    case PendantOptions::Command::Help:
        break;
    }
    return 0;
}
