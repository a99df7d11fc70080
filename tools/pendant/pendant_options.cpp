/*
 * Turns the argument list into options in one pass, then checks that the options given go with the
 * chosen command. Trouble is told through the error field rather than thrown, and the first error
 * found is the one kept. File names are stored as typed until makeFileNamesAbsolute() resolves
 * them.
 */
#include "pendant_options.h"

#include <QCoreApplication>
#include <QDir>
#include <utility>

PendantOptions PendantOptions::parse(const QStringList& arguments)
{
    PendantOptions options;
    bool commandSeen = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Takes the next argument as the option's value and moves i onto it, so the loop does not
        // read it again: with "run --program a.json", i goes from 1 to 2 and the loop then ends. A
        // following word that begins with "--" is not taken, so "--program --run" reports that
        // --program needs a file name.
        auto value = [&](QString* target) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).startsWith(QLatin1String("--"))) {
                options.error = QStringLiteral("option %1 needs a file name").arg(argument);
                return;
            }
            *target = arguments.at(++i);
        };
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            // Help ends the parse at once, so whatever follows it is not checked; an error before
            // it has already returned.
            options.command = Command::Help;
            return options;
        } else if (argument == QLatin1String("--bundle")) {
            value(&options.bundlePath);
        } else if (argument == QLatin1String("--installation")) {
            value(&options.installationFile);
        } else if (argument == QLatin1String("--program")) {
            value(&options.programFile);
        } else if (argument == QLatin1String("--path-picture")) {
            value(&options.pathPictureFile);
        } else if (argument == QLatin1String("--run")) {
            options.runAtStart = true;
        } else if (argument.startsWith(QLatin1String("-"))) {
            // This test has to follow the known options, which begin with a dash as well.
            options.error = QStringLiteral("unknown option %1").arg(argument);
        } else if (commandSeen) {
            // Only one bare word is accepted: "run gui" stops at gui.
            options.error = QStringLiteral("unexpected argument %1").arg(argument);
        } else {
            commandSeen = true;
            if (argument == QLatin1String("services"))
                options.command = Command::Services;
            else if (argument == QLatin1String("script"))
                options.command = Command::Script;
            else if (argument == QLatin1String("run"))
                options.command = Command::Run;
            else if (argument == QLatin1String("gui"))
                options.command = Command::Gui;
            else if (argument == QLatin1String("help"))
                options.command = Command::Help;
            else
                options.error = QStringLiteral("unknown command %1").arg(argument);
        }
        if (!options.error.isEmpty())
            return options;
    }
    // The command field starts out as Help, so only commandSeen can tell that no command was
    // given.
    if (!commandSeen) {
        options.error = QStringLiteral("no command given");
    } else if (options.command == Command::Services) {
        // Said rather than ignored: the user may think the listing used the file.
        for (const auto& [name, file] :
            {std::pair{"--installation", options.installationFile}, std::pair{"--program", options.programFile}}) {
            if (!file.isEmpty()) {
                options.error = QStringLiteral("option %1 does not go with the command services").arg(name);
                // With both files given, the message names --installation, the first in the list.
                break;
            }
        }
    }
    // Testing error first keeps an earlier message from being overwritten.
    if (options.error.isEmpty() && !options.pathPictureFile.isEmpty() && options.command != Command::Run)
        options.error = QStringLiteral("option --path-picture only goes with the command run");
    // The option --run and the command run are separate: "gui --run" passes, while "run --run" is
    // refused here.
    if (options.error.isEmpty() && options.runAtStart && options.command != Command::Gui)
        options.error = QStringLiteral("option --run only goes with the command gui");
    return options;
}

QString PendantOptions::usage()
{
    return QStringLiteral("Usage: pendant <command> [options]\n"
                          "\n"
                          "Commands:\n"
                          "  services   list the services the plug-in registers, with their properties\n"
                          "  script     print the robot script of an installation and a program\n"
                          "  run        run the program on the controller, print the run's timeline\n"
                          "             (exit code 0 when the program ended normally)\n"
                          "  gui        open the pendant window\n"
                          "\n"
                          "Options:\n"
                          "  --bundle FILE         the plug-in (default: weld.so beside the pendant)\n"
                          "  --installation FILE   a saved installation (default: a new one)\n"
                          "  --program FILE        a saved program (default: an empty one)\n"
                          "  --path-picture FILE   run: save the run's tool path seen from above (PNG)\n"
                          "  --run                 gui: play the program once the window is up\n");
}

void PendantOptions::makeFileNamesAbsolute(const QString& folder)
{
    const QDir base(folder);
    // Going through pointers lets the loop change the members themselves.
    for (QString* name : {&bundlePath, &installationFile, &programFile, &pathPictureFile}) {
        // An empty name means the option was not given and must stay empty, since resolving it
        // would yield the folder itself. With the folder /work, "a.json" becomes "/work/a.json",
        // and a name that is already absolute is kept.
        if (!name->isEmpty())
            *name = base.absoluteFilePath(*name);
    }
}
