// The machine limits file "./config/welding_configuration.txt", read
// relative to the working directory; every test runs in a fresh one.
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "installation/welding_configuration_file.h"
#include "support/message_collector.h"

namespace {

// Every warning must quote this spelling of the path as well: ContentCases searches each message
// for exactly these characters.
const std::string kPath = "./config/welding_configuration.txt";

// The fixture swaps the working directory of the whole process, so the previous one has to be put
// back. TearDown runs before the members are destroyed, so the process has already left the
// temporary directory when m_dir removes it.
class WeldingConfigurationFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        // The code under test creates a missing file but not a missing folder, so the first-start
        // test depends on this one.
        ASSERT_TRUE(QDir().mkdir("config"));
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

    // Writes the bytes as they are, without line-end translation, so they can be compared exactly
    // later. Truncate matters because the cases share one file: a short text would otherwise keep
    // the tail of a longer one. A failed assertion leaves only this helper, not the calling test.
    static void write(const std::string& content)
    {
        QFile file(QString::fromStdString(kPath));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content.data(), qint64(content.size()));
    }

    // A file that cannot be opened reads as an empty string. No case has empty content, so a
    // vanished file still fails the comparison there.
    static std::string read()
    {
        QFile file(QString::fromStdString(kPath));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    QTemporaryDir m_dir;
    QString m_previous;
};

using Limits = std::map<std::string, int>;

} // namespace

TEST_F(WeldingConfigurationFileTest, FirstStartCreatesTheDefaultFile)
{
    EXPECT_EQ(WeldingConfigurationFile::read(kPath),
        (Limits{{"maximum_welding_current", 350}, {"maximum_welding_voltage", 50}}));
    // Compared byte for byte: the order of the keys, no spaces around the equals signs and a final
    // line feed.
    EXPECT_EQ(read(),
        "[[welding_configuration]]\nmaximum_welding_current=350\n"
        "maximum_welding_voltage=50\n");
}

TEST_F(WeldingConfigurationFileTest, WithoutItsFolderNothingIsCreatedAndNoLimitIsRead)
{
    ASSERT_TRUE(QDir("config").removeRecursively());
    // An empty map, unlike the two zero limits that an existing but unusable file gives.
    EXPECT_TRUE(WeldingConfigurationFile::read(kPath).empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(kPath)));
}

namespace {

// Joins `parts` times "k" with dots: dottedKey(3) is "k.k.k", and 1 gives plain "k".
std::string dottedKey(int parts)
{
    std::string key = "k";
    for (int part = 1; part < parts; ++part)
        key += ".k";
    return key;
}

} // namespace

TEST_F(WeldingConfigurationFileTest, ContentCases)
{
    // The limits in front are valid, yet 0 and 0 are expected: a key of 10,000 parts, 19,999
    // characters long, makes the whole file unusable.
    const std::string deepKey = "[[welding_configuration]]\nmaximum_welding_current=300\nmaximum_welding_voltage=50\n"
        + dottedKey(10000) + " = 1\n";
    const std::string hugeKey = dottedKey(50000) + " = 1\n";
    // Two kinds of bad limit differ. A whole number that is zero or negative zeroes only itself,
    // so a current of 300 with a voltage of -5 reads 300 and 0. A missing key, a wrong type, a
    // fraction or 5000000000, above the 32-bit maximum of 2147483647, zeroes both.
    const struct
    {
        const char* what;
        std::string content;
        int current;
        int voltage;
        bool warns;
    } cases[] = {
        {"the last table counts",
            "[[welding_configuration]]\nmaximum_welding_current=350\nmaximum_welding_voltage=50\n"
            "[[welding_configuration]]\nmaximum_welding_current=300\nmaximum_welding_voltage=45\n",
            300, 45, false},
        {"whole floating-point number",
            "[[welding_configuration]]\nmaximum_welding_current=350\n"
            "maximum_welding_voltage = 60.0\n",
            350, 60, false},
        // Every case below is logged; the limits that cannot be used read 0,
        // which the process table takes as its default limits.
        {"a boolean is no limit",
            "[[welding_configuration]]\nmaximum_welding_current=true\n"
            "maximum_welding_voltage=50\n",
            0, 0, true},
        {"zero", "[[welding_configuration]]\nmaximum_welding_current=0\nmaximum_welding_voltage=50\n", 0, 50, true},
        {"negative", "[[welding_configuration]]\nmaximum_welding_current=300\nmaximum_welding_voltage=-5\n", 300, 0,
            true},
        {"empty array", "welding_configuration = []\n", 0, 0, true},
        {"not an array", "welding_configuration = 5\n", 0, 0, true},
        {"not TOML at all", "this is [ not toml\n", 0, 0, true},
        {"array missing", "other = 1\n", 0, 0, true},
        {"element not a table", "welding_configuration = [1, 2]\n", 0, 0, true},
        {"key missing", "[[welding_configuration]]\nmaximum_welding_current=300\n", 0, 0, true},
        {"beyond 32 bits",
            "[[welding_configuration]]\nmaximum_welding_current=5000000000\n"
            "maximum_welding_voltage=50\n",
            0, 0, true},
        {"fraction",
            "[[welding_configuration]]\nmaximum_welding_current=300.5\n"
            "maximum_welding_voltage=50\n",
            0, 0, true},
        {"text",
            "[[welding_configuration]]\nmaximum_welding_current=\"300\"\n"
            "maximum_welding_voltage=50\n",
            0, 0, true},
        // Keys the parser would recurse on for every part.
        {"key of 10,000 parts", deepKey, 0, 0, true},
        {"larger than any such file (a key of 50,000 parts)", hugeKey, 0, 0, true},
    };
    test_support::MessageCollector collector(test_support::MessageCollector::warnings());
    for (const auto& c : cases) {
        write(c.content);
        collector.clear();
        Limits limits;
        ASSERT_NO_THROW(limits = WeldingConfigurationFile::read(kPath)) << c.what;
        // Whole maps are compared, so a further key from the file would fail the case too.
        EXPECT_EQ(limits, (Limits{{"maximum_welding_current", c.current}, {"maximum_welding_voltage", c.voltage}}))
            << c.what;
        const QStringList warnings = collector.messages();
        // Checked both ways: a usable file must stay silent, an unusable one must warn.
        EXPECT_EQ(!warnings.isEmpty(), c.warns) << c.what << ": " << warnings.join('\n').toStdString();
        for (const QString& warning : warnings)
            EXPECT_TRUE(warning.contains(QString::fromStdString(kPath))) << c.what << ": names no file";
        EXPECT_EQ(read(), c.content) << c.what << ": an existing file is never rewritten";
    }
}
