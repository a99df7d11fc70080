#ifndef PENDANT_PENDANT_OPTIONS_H
#define PENDANT_PENDANT_OPTIONS_H

#include <QString>
#include <QStringList>

// What the pendant was asked to do on its command line.
struct PendantOptions
{
    enum class Command { Help, Services, Script, Run, Gui };

    Command command = Command::Help;
    // The plug-in file; empty means weld.so beside the pendant program.
    QString bundlePath;
    QString installationFile;
    QString programFile;
    // `run` only: where to save the picture of the run's tool path (PNG).
    QString pathPictureFile;
    // `gui` only: play the program as soon as the window is up.
    bool runAtStart = false;
    // Set when the command line cannot be understood.
    QString error;

    // `arguments` without the program name.
    static PendantOptions parse(const QStringList& arguments);
    // The file names taken relative to `folder` (the pendant's working
    // folder when it starts: it works in a folder of its own afterwards).
    void makeFileNamesAbsolute(const QString& folder);
    static QString usage();
};

#endif
