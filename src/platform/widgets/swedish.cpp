#include "platform/widgets/swedish.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installSwedishTranslations(QCoreApplication& app) {
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    QLocale::setDefault(swedish);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Qt 6.4 on Debian ships the Swedish texts as the one catalogue qt_sv rather than qtbase_sv.
    for (const QString& name : {QStringLiteral("qtbase_sv"), QStringLiteral("qt_sv")}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(name, folder) && app.installTranslator(translator))
            return true;
        delete translator;
    }
    return false;
}
