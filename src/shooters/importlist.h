#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>

// Reading a TAB-separated list of shooters with a heading line, as a spreadsheet saves it.
namespace ImportList {

// The file's text: UTF-8 or UTF-16 when a byte-order mark says so, UTF-8 when the bytes are
// valid UTF-8, else Windows-1252 (what spreadsheets on Windows save).
QString decode(const QByteArray& bytes);
// The rows of TAB-separated text as spreadsheets save it: lines end in CR LF, LF or CR (a last
// empty line is not a row); a cell that starts with a double quote runs to its closing quote
// and may hold TABs, line breaks (each becomes a blank) and "" for a quote.
struct Table {
    QList<QStringList> rows;
    // The file's line (from 1) where a quoted cell opens that is never closed; 0 when none.
    // The rows end before the row of that line.
    int unclosedQuoteLine = 0;
};
Table table(const QString& text);

// What a column is for, in the order the report names them.
enum Role { Namn, Efternamn, Klubb, Telefon, Klass, Adress, Postnr, Ort, StigID, RoleCount };

// The recognised columns of a heading line: 1-based column number per role, 0 when missing.
// Two headings of one role: the later column wins.
struct Columns {
    std::array<int, RoleCount> column{};
    bool any() const;
    bool has(Role r) const { return column[size_t(r)] > 0; }
    // "Hittade följande fält i importfil:" and a line break, then the words of the recognised
    // roles joined by ", ".
    QString report() const;
};
Columns header(const QStringList& cells);

// The stored class number (1 = no class, 2 ... 10 the class slots) of a class field: its
// leading number when it is 2 to 10, else 1; the letter codes O, Ö, D, J, YO, AO, ÄO and V win.
long classNumber(const QString& field);

// One shooter as the card gets it.
struct Record {
    QString namn;         // first name and surname
    QString adress;       // addressEdit
    QString postadress;   // postal code and town, postalAddressEdit
    QString telefon;      // phoneEdit
    QString klubb;        // clubEdit
    int classPos = 0;     // entry of the class list; 0 is "-"
    long stigID = 1;      // the STIGID column's number (1 when there is none)
    bool hasName = false; // a first name or surname was given
};
Record record(const QStringList& cells, const Columns& columns);

// The statement that finds a shooter already in the database: same name, and the same address
// and postal address where they are given, and the same class. The texts are bound.
struct DuplicateQuery {
    QString sql;
    QVariantList params;
};
DuplicateQuery duplicateQuery(const QString& namn, const QString& adress, const QString& postadress,
                              long klass);

} // namespace ImportList
