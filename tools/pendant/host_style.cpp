#include "host_style.h"

#include <QApplication>
#include <QFile>

// The resource lives in a static library: register it explicitly, or the
// linker may leave it out. (Outside any namespace, as the macro requires.)
static void registerResources()
{
    Q_INIT_RESOURCE(pendant);
}

QString HostStyle::styleSheet()
{
    registerResources();
    QFile file(QStringLiteral(":/pendant/pendant_style.qss"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void HostStyle::apply(QApplication& application)
{
    application.setStyleSheet(styleSheet());
}
