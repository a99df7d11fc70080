#include <gtest/gtest.h>

#include "pendant_options.h"

namespace {

using Command = PendantOptions::Command;

TEST(PendantOptions, CommandsAndTheirFiles)
{
    struct Case
    {
        QStringList arguments;
        Command command;
        QString bundle, installation, program;
    };
    const Case cases[] = {
        {{"services"}, Command::Services, {}, {}, {}},
        {{"script"}, Command::Script, {}, {}, {}},
        {{"script", "--installation", "i.json", "--program", "p.json"}, Command::Script, {}, "i.json", "p.json"},
        {{"--bundle", "/x/weld.so", "services"}, Command::Services, "/x/weld.so", {}, {}},
        {{"gui", "--program", "p.json"}, Command::Gui, {}, {}, "p.json"},
        {{"--help"}, Command::Help, {}, {}, {}},
        {{"services", "--help"}, Command::Help, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const PendantOptions options = PendantOptions::parse(c.arguments);
        EXPECT_TRUE(options.error.isEmpty()) << options.error.toStdString();
        EXPECT_EQ(options.command, c.command);
        EXPECT_EQ(options.bundlePath, c.bundle);
        EXPECT_EQ(options.installationFile, c.installation);
        EXPECT_EQ(options.programFile, c.program);
        EXPECT_FALSE(options.runAtStart);
    }
    const PendantOptions playing = PendantOptions::parse({"gui", "--program", "p.json", "--run"});
    EXPECT_TRUE(playing.error.isEmpty()) << playing.error.toStdString();
    EXPECT_TRUE(playing.runAtStart);
}

TEST(PendantOptions, CommandLinesThatCannotBeUnderstood)
{
    struct Case
    {
        QStringList arguments;
        const char* error;
    };
    const Case cases[] = {
        {{}, "no command given"},
        {{"frobnicate"}, "unknown command frobnicate"},
        {{"script", "--program"}, "option --program needs a file name"},
        {{"script", "--program", "--installation", "i.json"}, "option --program needs a file name"},
        {{"services", "--verbose"}, "unknown option --verbose"},
        {{"services", "script"}, "unexpected argument script"},
        {{"services", "--program", "p.json"}, "option --program does not go with the command services"},
        {{"--installation", "i.json", "services"}, "option --installation does not go with the command services"},
        {{"script", "--path-picture", "t.png"}, "option --path-picture only goes with the command run"},
        {{"run", "--path-picture"}, "option --path-picture needs a file name"},
        {{"run", "--run"}, "option --run only goes with the command gui"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(PendantOptions::parse(c.arguments).error, QString::fromLatin1(c.error));
    }
}

TEST(PendantOptions, RunSavesItsToolPathPictureWhereAsked)
{
    const PendantOptions options
        = PendantOptions::parse({"run", "--program", "p.json", "--path-picture", "out/path.png"});
    EXPECT_TRUE(options.error.isEmpty()) << options.error.toStdString();
    EXPECT_EQ(options.command, Command::Run);
    EXPECT_EQ(options.pathPictureFile, QStringLiteral("out/path.png"));
}

} // namespace
