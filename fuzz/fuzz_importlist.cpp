// libFuzzer target for the import list reader: the file's bytes are decoded, read as
// TAB-separated rows with spreadsheet quoting, and every row taken as a shooter under the first
// row's headings. Besides crashes and sanitizer reports it stops on a field that could break
// the one-line transaction it goes into (TAB, CR or LF), and on an unclosed quote reported on a
// line the file does not have.

#include "shooters/importlist.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = ImportList::decode(bytes);
    const ImportList::Table table = ImportList::table(text);
    const qsizetype lineBreaks = text.count(QLatin1Char('\n')) + text.count(QLatin1Char('\r'));
    if (table.unclosedQuoteLine < 0 || table.unclosedQuoteLine > lineBreaks + 1)
        std::abort();
    if (table.rows.isEmpty())
        return 0;
    const ImportList::Columns columns = ImportList::header(table.rows.first());
    for (const QStringList& row : table.rows) {
        const ImportList::Record r = ImportList::record(row, columns);
        for (const QString* field : {&r.namn, &r.adress, &r.postadress, &r.telefon, &r.klubb}) {
            if (field->contains(QLatin1Char('\t')) || field->contains(QLatin1Char('\r')) ||
                field->contains(QLatin1Char('\n')))
                std::abort();
        }
        if (r.classPos < 0 || r.classPos > 9)
            std::abort();
    }
    return 0;
}
