// The machine limits file "./config/welding_configuration.txt", read
// relative to the working directory; every test runs in a fresh one.
#include "installation/welding_configuration_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

const std::string kPath = "./config/welding_configuration.txt";

class WeldingConfigurationFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        ASSERT_TRUE(QDir().mkdir("config"));
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

    static void write(const std::string& content)
    {
        QFile file(QString::fromStdString(kPath));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content.c_str());
    }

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
    EXPECT_EQ(read(), "[[welding_configuration]]\nmaximum_welding_current=350\n"
                      "maximum_welding_voltage=50\n");
}

TEST_F(WeldingConfigurationFileTest, WithoutItsFolderNothingIsCreatedAndNoLimitIsRead)
{
    ASSERT_TRUE(QDir("config").removeRecursively());
    EXPECT_TRUE(WeldingConfigurationFile::read(kPath).empty());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(kPath)));
}

TEST_F(WeldingConfigurationFileTest, ContentCases)
{
    const struct {
        const char* what;
        const char* content;
        int current;
        int voltage;
    } cases[] = {
        {"the last table counts",
         "[[welding_configuration]]\nmaximum_welding_current=350\nmaximum_welding_voltage=50\n"
         "[[welding_configuration]]\nmaximum_welding_current=300\nmaximum_welding_voltage=45\n",
         300, 45},
        {"whole floating-point number", "[[welding_configuration]]\nmaximum_welding_current=350\n"
                                        "maximum_welding_voltage = 60.0\n",
         350, 60},
        {"a boolean reads as 1", "[[welding_configuration]]\nmaximum_welding_current=true\n"
                                 "maximum_welding_voltage=50\n",
         1, 50},
        {"zero stays zero", "[[welding_configuration]]\nmaximum_welding_current=0\n"
                            "maximum_welding_voltage=50\n",
         0, 50},
        {"empty array", "welding_configuration = []\n", 0, 0},
        {"not an array", "welding_configuration = 5\n", 0, 0},
        // Every failure below is logged and falls back to the default limits.
        {"not TOML at all", "this is [ not toml\n", 0, 0},
        {"array missing", "other = 1\n", 0, 0},
        {"element not a table", "welding_configuration = [1, 2]\n", 0, 0},
        {"key missing", "[[welding_configuration]]\nmaximum_welding_current=300\n", 0, 0},
        {"beyond 32 bits", "[[welding_configuration]]\nmaximum_welding_current=5000000000\n"
                           "maximum_welding_voltage=50\n",
         0, 0},
        {"fraction", "[[welding_configuration]]\nmaximum_welding_current=300.5\n"
                     "maximum_welding_voltage=50\n",
         0, 0},
        {"text", "[[welding_configuration]]\nmaximum_welding_current=\"300\"\n"
                 "maximum_welding_voltage=50\n",
         0, 0},
    };
    for (const auto& c : cases) {
        write(c.content);
        Limits limits;
        ASSERT_NO_THROW(limits = WeldingConfigurationFile::read(kPath)) << c.what;
        EXPECT_EQ(limits, (Limits{{"maximum_welding_current", c.current},
                                  {"maximum_welding_voltage", c.voltage}}))
            << c.what;
        EXPECT_EQ(read(), c.content) << c.what << ": an existing file is never rewritten";
    }
}
