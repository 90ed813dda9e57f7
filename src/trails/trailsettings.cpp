/*
 * Holds the values behind the settings dialog and fills them. Fixed lists come from static tables.
 * load reads Stig row 1 for the competition-wide values and one row per further trail for its
 * name, and takes the printer choice from the per-user settings. fillFixedLists should run before
 * load, because load only picks a trail type from a cmbStigtyp that is already filled. The
 * accessors read the loaded lists by 1-based trail number and give empty or -1 past their ends.
 */
#include "trails/trailsettings.h"

#include "data/competitiondatabase.h"
#include "platform/paths.h"
#include "platform/settingsstore.h"
#include "platform/vbtext.h"

#include <QDir>

namespace {

// An invalid or SQL-null field reads as an empty string, so ValLong and the isEmpty checks below
// see no value.
QString textOf(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

} // namespace

const QStringList& TrailSettings::defaultTrailNames() {
    static const QStringList names{QStringLiteral("Gröna Stigen"), QStringLiteral("Gula Stigen"),
                                   QStringLiteral("Blåa Stigen"), QStringLiteral("Röda Stigen")};
    return names;
}

const QStringList& TrailSettings::trailColorLiterals() {
    static const QStringList colors{QStringLiteral("&H40FF40"), QStringLiteral("&H40FFFF"),
                                    QStringLiteral("&HFFA080"), QStringLiteral("&H6060FF")};
    return colors;
}

// The low byte is taken first: 0x123456 gives red 56, green 34 and blue 12, so the result is
// "#563412".
QString TrailSettings::webColor(long bbggrr) {
    return QStringLiteral("#%1%2%3")
        .arg(bbggrr & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bbggrr >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bbggrr >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

const QStringList& TrailSettings::builtInClassNames() {
    static const QStringList names{
        QStringLiteral("Öppen"),         QStringLiteral("Dam"),           QStringLiteral("Junior"),
        QStringLiteral("Yngre Oldboys"), QStringLiteral("Äldre Oldboys"), QStringLiteral("Veteran"),
        QStringLiteral("Elit"),          QStringLiteral("Knatte"),        QStringLiteral("Oldboy")};
    return names;
}

const QStringList& TrailSettings::trailTypes() {
    static const QStringList types{QStringLiteral("Hagelstig"), QStringLiteral("Kulstig")};
    return types;
}

void TrailSettings::fillFixedLists() {
    cmbStigtyp = trailTypes();
    cmbStigtypIndex = 0;
    cmbJaktklass.clear();
    for (int i = 1; i <= 9; ++i)
        cmbJaktklass << QStringLiteral("Klass %1").arg(i);
    cmbJaktklassText = cmbJaktklass.first();
}

void TrailSettings::load(CompetitionDatabase& db, SettingsStore& settings, const QString& dbPath,
                         const QString& localAppData, const QString& klubb,
                         const QStringList& printerNames) {
    txtDBPath = dbPath;
    // When the VirtualStore copy of the program folder exists under localAppData, it replaces
    // dbPath as the shown path.
    if (!localAppData.isEmpty()) {
        const QString store =
            joinPath(joinPath(joinPath(localAppData, QStringLiteral("VirtualStore")),
                              QStringLiteral("Program Files")),
                     QStringLiteral("Vovize Viza"));
        if (QDir(store).exists())
            txtDBPath = store;
    }

    txtStig.clear();
    long trails = 0;
    auto row = db.selectRows(QStringLiteral("SELECT * FROM Stig WHERE StigID=1"));
    const bool haveRow = row && row->recordCount() > 0;
    // A value out of range keeps what the field held before: stations only 6 to 10, trails only 1
    // to 4. AutoPrint is 1 for any nonzero number.
    if (haveRow) {
        txtWWW = textOf(row->field(QStringLiteral("hemsida")));
        const long stations = ValLong(textOf(row->field(QStringLiteral("Stationer"))));
        if (stations >= 6 && stations <= 10)
            scrAntStat = stations;
        trails = ValLong(textOf(row->field(QStringLiteral("Stigar"))));
        if (trails >= 1 && trails <= 4)
            scrAntStigar = trails;
        txtKlubb = klubb;
        txtStig << textOf(row->field(QStringLiteral("Vodorave")));
        txtDatum = textOf(row->field(QStringLiteral("Datum")));
        chkAutoKort = ValLong(textOf(row->field(QStringLiteral("AutoPrint")))) != 0 ? 1 : 0;
    }

    // The built-in names are the base, and each non-empty Klass1 ... Klass9 field replaces the
    // name at its position, so an empty field keeps the built-in name.
    cmbJaktklass = builtInClassNames();
    if (haveRow) {
        for (int n = 1; n <= 9; ++n) {
            const QString name = textOf(row->field(QStringLiteral("Klass%1").arg(n)));
            if (!name.isEmpty())
                cmbJaktklass[n - 1] = name;
        }
        const long type = ValLong(textOf(row->field(QStringLiteral("Stigtyp"))));
        if (type >= 0 && type < cmbStigtyp.size())
            cmbStigtypIndex = int(type);
    }
    cmbJaktklassText = cmbJaktklass.first();

    // The loop runs to the trail count as read from row 1. A row that cannot be read adds no name,
    // so later names sit one position lower.
    for (long i = 2; i <= trails; ++i) {
        auto name =
            db.selectRows(QStringLiteral("SELECT Vodorave FROM Stig WHERE StigID=") + NumText(i));
        if (name && name->recordCount() > 0)
            txtStig << textOf(name->field(QStringLiteral("Vodorave")));
    }

    txtStigText = txtStig.value(0);
    lblStig = QStringLiteral("Namn på stig 1");

    cmbPrinter.clear();
    for (int k = 1; k <= printerNames.size(); ++k)
        cmbPrinter << printerEntry(k, printerNames.at(k - 1));
    // lblStig was just set to end in "1", so this reads trail 1's stored printer. A stored number
    // past the list gives an empty text through value().
    const long chosen = storedPrinter(settings, int(ValLong(lblStig.right(1))));
    cmbPrinterText = chosen < 1 ? QString() : cmbPrinter.value(int(chosen - 1));

    cbColor = trailColorLiterals();
}

QString TrailSettings::printerEntry(int k, const QString& name) {
    return StrNum(k) + QStringLiteral(": ") + name;
}

// Reads key "Stig<n>" of the "Print" group, and any number below 1 becomes 0, meaning no printer
// is chosen.
long TrailSettings::storedPrinter(const SettingsStore& settings, int trail) {
    const long v =
        ValLong(settings.GetSetting(QStringLiteral("Print"), QStringLiteral("Stig%1").arg(trail)));
    return v < 1 ? 0 : v;
}

QString TrailSettings::storedKlubb(const SettingsStore& settings) {
    return settings.GetSetting(QStringLiteral("DB"), QStringLiteral("Klubb"));
}

void TrailSettings::storeKlubb(SettingsStore& settings, const QString& klubb) {
    settings.SaveSetting(QStringLiteral("DB"), QStringLiteral("Klubb"), klubb);
    settings.sync();
}

// Unlike load, this returns the value as read, with no 6-to-10 range check.
std::optional<long> TrailSettings::storedStations(CompetitionDatabase& db) {
    auto row = db.selectRows(QStringLiteral("SELECT Stationer FROM Stig WHERE StigID=1"));
    if (!row || row->recordCount() < 1)
        return std::nullopt;
    return ValLong(row->value(0, 0).toString());
}

QString TrailSettings::trailName(long stigID) const {
    if (stigID < 1 || stigID > txtStig.size())
        return QString();
    return txtStig.at(int(stigID - 1));
}

// The literal must start with "&H" in any case and the rest must parse as hexadecimal: "&H0000FF"
// gives 255, "&HXYZ" gives -1.
long TrailSettings::trailColor(long stigID) const {
    if (stigID < 1 || stigID > cbColor.size())
        return -1;
    QString literal = cbColor.at(int(stigID - 1));
    if (!literal.startsWith(QStringLiteral("&H"), Qt::CaseInsensitive))
        return -1;
    bool ok = false;
    const long value = literal.mid(2).toLong(&ok, 16);
    return ok ? value : -1;
}

// With the default index -1, or before cmbStigtyp is filled, value() gives an empty text, so
// isHagelstig is false.
QString TrailSettings::stigtyp() const {
    return cmbStigtyp.value(cmbStigtypIndex);
}

QStringList TrailSettings::listWindowEntries() const {
    QStringList entries = cmbJaktklass;
    entries << QStringLiteral("Alla deltagare A-Ö") << QStringLiteral("Skyttar kvar på banan");
    // A third list kind is offered only when the club name is exactly "debug".
    if (txtKlubb == QStringLiteral("debug"))
        entries << QStringLiteral("Bästa skytt totalt");
    return entries;
}
