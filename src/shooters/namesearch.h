#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// The name search's query and list lines, without the window.
namespace NameSearch {

// The words of a typed search text: trimmed, split at blanks (runs of blanks are one
// separator). A text of blanks alone is one empty word, which matches every name.
QStringList words(const QString& typed);

// A LIKE pattern that finds the word anywhere in a name, the engine's wildcard characters
// (and the escape character itself) made plain text with the escape character "\".
QString containsPattern(const QString& word);

struct Query {
    QString sql;
    QVariantList params; // one pattern per word, bound
};
// Every word must occur in Namn, in any order; rows in name order.
Query query(const QString& typed);

// One Viza row as the list shows it.
struct Row {
    QVariant startNr; // invalid when Null
    QString namn, adress, postnummer;
    long klass = 0;
    long stigID = 0;
    long id = 0;
};

// The visible text of a row's line: start number (four blanks without one), " - ", the name,
// the class in brackets, address and postal address, and the trail when there are several.
// classEntries are the main window's class list ("-" first); trailNames one name per trail.
QString line(const Row& row, const QStringList& classEntries, const QStringList& trailNames,
             long trailCount);

// The start number a line shows: the numeric value of the text before its first " - ".
long lineStartNr(const QString& line);

} // namespace NameSearch
