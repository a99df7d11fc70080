#pragma once

#include <QString>

// The pendant's own working folder. The plug-in keeps its machine limits in
// "./config/welding_configuration.txt", relative to the host's working
// folder as on a teach pendant: the pendant works in its data folder
// (~/.local/share/pendant, below XDG_DATA_HOME when that is set) with a
// config folder in it, both made when missing, rather than wherever it was
// started. Relative file names from the command line must be made absolute
// before it is entered.
class PendantHomeFolder
{
public:
    PendantHomeFolder() = delete;

    static QString path();
    // Makes the folder and its config folder and works there; false, with
    // the reason in `why` and the working folder unchanged, when it cannot.
    static bool enter(QString* why);
};
