#include "platform/widgets/swedish.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Qt 6 asks for the standard button texts (Ja, Nej, Avbryt, ...) in the context
// "QPlatformTheme". Debian's Swedish catalogue qt_sv predates that context and holds the same
// texts under "QDialogButtonBox" and "QMessageBox"; this translator looks them up there.
class ButtonTextTranslator : public QTranslator {
public:
    ButtonTextTranslator(const QTranslator& catalogue, QObject* parent)
        : QTranslator(parent), m_catalogue(catalogue) {}

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        if (qstrcmp(context, "QPlatformTheme") != 0 || !sourceText)
            return QString();
        const QByteArray source(sourceText);
        const QByteArray withAccel = source.startsWith('&') ? source : '&' + source;
        const QByteArray withoutAccel = source.startsWith('&') ? source.mid(1) : source;
        for (const char* other : {"QDialogButtonBox", "QMessageBox"}) {
            QString t = m_catalogue.translate(other, source.constData(), disambiguation, n);
            if (!t.isEmpty())
                return t;
            // The same text with or without its accelerator: keep the form that was asked for.
            const QByteArray& alt = source.startsWith('&') ? withoutAccel : withAccel;
            t = m_catalogue.translate(other, alt.constData(), disambiguation, n);
            if (!t.isEmpty()) {
                if (source.startsWith('&'))
                    return QLatin1Char('&') + t;
                return t.remove(QLatin1Char('&'));
            }
        }
        return QString();
    }

private:
    const QTranslator& m_catalogue;
};

} // namespace

bool installSwedishTranslations(QCoreApplication& app) {
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    QLocale::setDefault(swedish);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (auto* qtbase = new QTranslator(&app);
        qtbase->load(QStringLiteral("qtbase_sv"), folder) && app.installTranslator(qtbase))
        return true;
    else
        delete qtbase;
    auto* catalogue = new QTranslator(&app);
    if (!catalogue->load(QStringLiteral("qt_sv"), folder) || !app.installTranslator(catalogue)) {
        delete catalogue;
        return false;
    }
    app.installTranslator(new ButtonTextTranslator(*catalogue, &app));
    return true;
}
