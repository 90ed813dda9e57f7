#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class CompetitionDatabase;
class SettingsStore;

// The program's in-memory store of the competition's trail settings: trail names and colours,
// the nine class names, the trail type, stations, number of trails, date, web address,
// automatic start-card printing and the printer list. It is loaded from the local database and
// the per-user "Print" settings; every window reads these values from here, and the settings
// dialog shows and edits them.
class TrailSettings {
public:
    static const QStringList& defaultTrailNames();  // "Gröna Stigen" ... "Röda Stigen"
    static const QStringList& trailColorLiterals(); // "&H40FF40" ... "&H6060FF"
    // A colour literal's number (&HBBGGRR: blue, green, red bytes) as a web colour "#rrggbb".
    static QString webColor(long bbggrr);
    static const QStringList& builtInClassNames(); // "Öppen" ... "Oldboy"
    static const QStringList& trailTypes();        // "Hagelstig", "Kulstig"

    // The fixed lists of a fresh program: trail types shown at "Hagelstig", classes
    // "Klass 1" ... "Klass 9".
    void fillFixedLists();

    // Loads everything from the local database (Stig rows 1 ... number of trails) and the
    // "Print" setting of trail 1. Errors leave the values that were read so far or their
    // defaults. printerNames are the system's printers in their system order.
    void load(CompetitionDatabase& db, SettingsStore& settings, const QString& dbPath,
              const QString& localAppData, const QString& klubb, const QStringList& printerNames);

    // The printer entry " k: name" of the printer list.
    static QString printerEntry(int k, const QString& name);
    // The stored start-card printer of a trail (1-based position), 0 when none is chosen.
    static long storedPrinter(const SettingsStore& settings, int trail);
    // The organising club's name: this user's own setting ("DB", "Klubb"), shown on every
    // list and written into a new competition database.
    static QString storedKlubb(const SettingsStore& settings);
    static void storeKlubb(SettingsStore& settings, const QString& klubb);
    // The number of stations stored with trail 1; nothing when the row cannot be read.
    static std::optional<long> storedStations(CompetitionDatabase& db);

    // Trail name of a 1-based trail number; empty when there is no such trail.
    QString trailName(long stigID) const;
    // &HBBGGRR colour of a 1-based trail number; -1 when the colours are not loaded.
    long trailColor(long stigID) const;
    bool isHagelstig() const { return stigtyp() == trailTypes().at(0); }
    // The text of the selected trail type.
    QString stigtyp() const;

    // The list window's class list: the nine names, then its list kinds.
    QStringList listWindowEntries() const;

    // --- Values (names of the settings dialog's controls) ---
    QString txtDBPath;
    QStringList txtStig; // one name per trail
    QString txtStigText; // the text shown in the trail list
    QString lblStig = QStringLiteral("Namn på stig 1");
    QStringList cbColor;      // the four colour literals once loaded
    QStringList cmbJaktklass; // nine class names
    QString cmbJaktklassText;
    QStringList cmbStigtyp;
    int cmbStigtypIndex = -1;
    long scrAntStat = 6;
    long scrAntStigar = 1;
    QString txtKlubb;
    QString txtDatum;
    QString txtWWW;
    int chkAutoKort = 0;
    QStringList cmbPrinter;
    QString cmbPrinterText;
};
