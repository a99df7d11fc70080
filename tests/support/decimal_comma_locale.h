#pragma once

// A user whose locale writes a comma before the decimals (German), for as
// long as the object lives: the C library's numbers (LC_NUMERIC, which a Qt
// application takes from the environment) and Qt's default locale. Where
// the system has no compiled German locale, one is compiled from the
// system's locale sources into a folder of its own (LOCPATH).

#include <QLocale>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

namespace test_support {

class DecimalCommaLocale
{
public:
    DecimalCommaLocale()
        : m_savedNumeric(std::setlocale(LC_NUMERIC, nullptr))
        , m_savedQtLocale(QLocale())
    {
        if (!std::setlocale(LC_NUMERIC, kName))
            compileLocale();
        m_active = std::setlocale(LC_NUMERIC, kName) && std::string(std::localeconv()->decimal_point) == ",";
        if (!m_active && m_why.isEmpty())
            m_why = QStringLiteral("%1 does not write a decimal comma").arg(QString::fromLatin1(kName));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    ~DecimalCommaLocale()
    {
        std::setlocale(LC_NUMERIC, m_savedNumeric.c_str());
        QLocale::setDefault(m_savedQtLocale);
        if (m_folder)
            ::unsetenv("LOCPATH");
    }

    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // Whether the C library now reads numbers with a decimal comma; why not.
    bool active() const { return m_active; }
    QString why() const { return m_why; }

private:
    static constexpr const char* kName = "de_DE.UTF-8";

    void compileLocale()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        if (!m_folder->isValid()) {
            m_why = QStringLiteral("no folder for the locale");
            return;
        }
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
            {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                m_folder->filePath(QString::fromLatin1(kName))});
        if (!localedef.waitForFinished(120000) || localedef.exitCode() != 0) {
            m_why = QStringLiteral("localedef cannot compile %1: %2")
                        .arg(QString::fromLatin1(kName), QString::fromLocal8Bit(localedef.readAllStandardError()));
            return;
        }
        ::setenv("LOCPATH", m_folder->path().toLocal8Bit().constData(), 1);
    }

    std::string m_savedNumeric;
    QLocale m_savedQtLocale;
    std::unique_ptr<QTemporaryDir> m_folder;
    bool m_active = false;
    QString m_why;
};

} // namespace test_support
