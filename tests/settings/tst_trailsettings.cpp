// The trail-settings store loaded from a competition database and the "Print" settings.

#include "data/competitiondatabase.h"
#include "platform/settingsstore.h"
#include "support/testenvironment.h"
#include "trails/trailsettings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestTrailSettings : public QObject {
    Q_OBJECT
private slots:
    void loadsTrailsClassesAndPrinters();
    void storedPrinterChoice_data();
    void storedPrinterChoice();
    void listWindowEntries();
    void virtualStoreFolder();

private:
    // A fresh competition database with the given changes to its Stig rows.
    QString makeDatabase(const QTemporaryDir& dir, const QList<QStringList>& changes) {
        // An empty return marks a failed create or change. Only the first test checks it before
        // loading.
        const QString path = dir.filePath("Viza.MDB");
        NewDatabaseValues values;
        values.uniqueNumber = 4711;
        values.version = "2.1.150";
        values.programDir = dir.path();
        values.datum = "2024-05-12";
        CompetitionDatabase db;
        if (db.createDatabase(path, values) != 0)
            return QString();
        // A second connection on the new file applies each change in list order, and the first
        // nonzero result stops it.
        CompetitionDatabase local(CompetitionDatabase::connectionString(path));
        for (const QStringList& change : changes)
            if (local.batchUpdate(change) != 0)
                return QString();
        return path;
    }
};

void TestTrailSettings::loadsTrailsClassesAndPrinters() {
    QTemporaryDir dir;
    // The lowercase "hemsida" key still ends up in txtWWW below. Stigar=3 is what keeps the
    // StigID=4 row out of the loaded trails.
    const QString path = makeDatabase(dir, {{"new",       "SELECT * FROM Stig WHERE StigID=1",
                                             "StigID",    "1",
                                             "Stigar",    "3",
                                             "Stationer", "9",
                                             "Stigtyp",   "1",
                                             "Klass1",    "",
                                             "Klass3",    "Ungdom",
                                             "hemsida",   "www.jk.se",
                                             "Datum",     "12 maj",
                                             "AutoPrint", "1",
                                             "*END"},
                                            {"new", "SELECT * FROM Stig WHERE StigID=2", "StigID",
                                             "2", "Vodorave", "Gula Stigen", "*END"},
                                            {"new", "SELECT * FROM Stig WHERE StigID=3", "StigID",
                                             "3", "Vodorave", "Blåa Stigen", "*END"},
                                            // A row beyond the number of trails is not read.
                                            {"new", "SELECT * FROM Stig WHERE StigID=4", "StigID",
                                             "4", "Vodorave", "Extra", "*END"}});
    QVERIFY(!path.isEmpty());
    SettingsStore settings(dir.filePath("settings.ini"));
    // Printer 2 for trail 1 picks the second name passed to load, which is why the shown choice
    // below is " 2: Kiosk".
    settings.SaveSetting("Print", "Stig1", "2");

    TrailSettings info;
    // fillFixedLists alone leaves placeholder class names such as "Klass 1". Load then replaces
    // them with stored or built-in names.
    info.fillFixedLists();
    QCOMPARE(info.cmbJaktklass.at(0), QStringLiteral("Klass 1"));
    CompetitionDatabase db(CompetitionDatabase::connectionString(path));
    // The arguments after the settings are the database path to show, a base folder for the
    // VirtualStore lookup (empty here, so none), the club, and the printer names that become the
    // numbered printer list.
    info.load(db, settings, "/data/JaktDB", QString(), "Jaktklubben", {"Kontor", "Kiosk"});

    QCOMPARE(info.txtStig, QStringList({"Gröna Stigen", "Gula Stigen", "Blåa Stigen"}));
    QCOMPARE(info.txtStigText, QStringLiteral("Gröna Stigen"));
    QCOMPARE(info.lblStig, QStringLiteral("Namn på stig 1"));
    QCOMPARE(info.scrAntStigar, 3L);
    QCOMPARE(info.scrAntStat, 9L);
    // Stigtyp 1 is shown as "Kulstig", so the trail is not a Hagelstig.
    QCOMPARE(info.stigtyp(), QStringLiteral("Kulstig"));
    QVERIFY(!info.isHagelstig());
    // An empty class column keeps the built-in name, not "Klass 1".
    QCOMPARE(info.cmbJaktklass,
             QStringList({"Öppen", "Dam", "Ungdom", "Yngre Oldboys", "Äldre Oldboys", "Veteran",
                          "Elit", "Knatte", "Oldboy"}));
    QCOMPARE(info.txtWWW, QStringLiteral("www.jk.se"));
    QCOMPARE(info.txtDatum, QStringLiteral("12 maj"));
    QCOMPARE(info.chkAutoKort, 1);
    QCOMPARE(info.txtKlubb, QStringLiteral("Jaktklubben"));
    QCOMPARE(info.txtDBPath, QStringLiteral("/data/JaktDB"));
    QCOMPARE(info.cmbPrinter, QStringList({" 1: Kontor", " 2: Kiosk"}));
    QCOMPARE(info.cmbPrinterText, QStringLiteral(" 2: Kiosk"));
    // Colours are kept as "&H" hex strings. trailColor(3) parses the third one, so trail numbers
    // count from 1, and a trail past the loaded count gives an empty name.
    QCOMPARE(info.cbColor, QStringList({"&H40FF40", "&H40FFFF", "&HFFA080", "&H6060FF"}));
    QCOMPARE(info.trailColor(3), 0xFFA080L);
    QCOMPARE(info.trailName(4), QString());

    // Loading again gives the same lists, not doubled ones.
    info.load(db, settings, "/data/JaktDB", QString(), "Jaktklubben", {"Kontor", "Kiosk"});
    QCOMPARE(info.txtStig.size(), 3);
    QCOMPARE(info.cbColor.size(), 4);
}

void TestTrailSettings::storedPrinterChoice_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // A missing key is not the same as an empty value, so "none" saves nothing at all.
    QTest::newRow("none") << QString() << QString();
    // Zero, and a number past the one printer given ("5"), both leave no printer selected; "1"
    // selects the first.
    QTest::newRow("zero") << QString("0") << QString();
    QTest::newRow("first") << QString("1") << QString(" 1: Kontor");
    QTest::newRow("gone printer") << QString("5") << QString();
}

void TestTrailSettings::storedPrinterChoice() {
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    const QString path = makeDatabase(dir, {});
    SettingsStore settings(dir.filePath("settings.ini"));
    if (!stored.isEmpty())
        settings.SaveSetting("Print", "Stig1", stored);
    TrailSettings info;
    info.fillFixedLists();
    CompetitionDatabase db(CompetitionDatabase::connectionString(path));
    info.load(db, settings, "/x", QString(), QString(), {"Kontor"});
    QCOMPARE(info.cmbPrinterText, shown);
}

void TestTrailSettings::listWindowEntries() {
    TrailSettings info;
    info.fillFixedLists();
    QStringList entries = info.listWindowEntries();
    // Without the "debug" club there are 11 entries. Setting it makes the list end with "Bästa
    // skytt totalt" instead of "Skyttar kvar på banan".
    QCOMPARE(entries.size(), 11);
    QCOMPARE(entries.at(9), QStringLiteral("Alla deltagare A-Ö"));
    QCOMPARE(entries.at(10), QStringLiteral("Skyttar kvar på banan"));
    info.txtKlubb = "debug";
    entries = info.listWindowEntries();
    QCOMPARE(entries.last(), QStringLiteral("Bästa skytt totalt"));
}

void TestTrailSettings::virtualStoreFolder() {
    QTemporaryDir dir;
    const QString path = makeDatabase(dir, {});
    SettingsStore settings(dir.filePath("settings.ini"));
    // The store folder sits under dir, the same folder that load is given as its lookup base.
    const QString store = dir.filePath("VirtualStore/Program Files/Vovize Viza");
    CompetitionDatabase db(CompetitionDatabase::connectionString(path));
    TrailSettings info;
    info.fillFixedLists();
    info.load(db, settings, "/x", dir.path(), QString(), {});
    // While the folder is missing, the given path "/x" is kept. Once it exists, the same call
    // switches to it, and cleanPath makes the comparison ignore separator and trailing-slash
    // differences.
    QCOMPARE(info.txtDBPath, QStringLiteral("/x")); // folder not there
    QVERIFY(QDir().mkpath(store));
    info.load(db, settings, "/x", dir.path(), QString(), {});
    QCOMPARE(QDir::cleanPath(info.txtDBPath), QDir::cleanPath(store));
}

// QTEST_MAIN builds the application and runs each private slot in turn, running
// storedPrinterChoice once for each data row.
QTEST_MAIN(TestTrailSettings)
#include "tst_trailsettings.moc"
