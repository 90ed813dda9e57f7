/*
 * Turns the in-memory trail settings into transaction field lists: each list opens with "new" and
 * the statement of its Stig row, carries name/value pairs and closes with "*END". Every free-text
 * value passes through oneLineField on the way.
 */
#include "trails/infotransactions.h"

#include "platform/vbtext.h"
#include "trails/trailsettings.h"

#include <QRegularExpression>

// One static pattern serves all calls, and a whole run is one match, so "a\r\n\tb" becomes "a b"
// and not "a   b".
QString oneLineField(const QString& value) {
    static const QRegularExpression breaks(QStringLiteral("[\\t\\r\\n]+"));
    QString out = value;
    return out.replace(breaks, QStringLiteral(" "));
}

QList<QStringList> infoTransFields(const TrailSettings& info) {
    // The trail type is written as a number: "1" only for "Kulstig", "0" for any other text, an
    // empty one included.
    const QString type =
        info.stigtyp() == QLatin1String("Kulstig") ? QStringLiteral("1") : QStringLiteral("0");
    QStringList first{
        QStringLiteral("new"),       QStringLiteral("SELECT * FROM Stig WHERE StigID=1"),
        QStringLiteral("Hemsida"),   oneLineField(info.txtWWW),
        QStringLiteral("StigID"),    QStringLiteral("1"),
        QStringLiteral("Stationer"), NumText(info.scrAntStat),
        QStringLiteral("Stigar"),    NumText(info.scrAntStigar),
        QStringLiteral("Vodorave"),  oneLineField(info.txtStig.value(0)),
        QStringLiteral("Datum"),     oneLineField(info.txtDatum),
        QStringLiteral("Startkort"), oneLineField(info.txtDBPath),
        QStringLiteral("AutoPrint"), NumText(info.chkAutoKort)};
    for (int n = 1; n <= 9; ++n)
        first << QStringLiteral("Klass%1").arg(n) << oneLineField(info.cmbJaktklass.value(n - 1));
    first << QStringLiteral("Stigtyp") << type << QStringLiteral("*END");

    QList<QStringList> all{first};
    // Trails 2 and up carry only their number and name; a trail with no loaded name gets an empty
    // value.
    for (long t = 2; t <= info.scrAntStigar; ++t)
        all << QStringList{QStringLiteral("new"),
                           QStringLiteral("SELECT * FROM Stig WHERE StigID=") + NumText(t),
                           QStringLiteral("StigID"),
                           NumText(t),
                           QStringLiteral("Vodorave"),
                           oneLineField(info.txtStig.value(int(t - 1))),
                           QStringLiteral("*END")};
    return all;
}
