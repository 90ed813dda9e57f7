// libFuzzer target for the start-card layout file (Startkort.INI): the file's bytes are read
// into lines within the reader's caps and laid out for a sample card. With a first byte of 0
// the rest is instead a web address written into the default file: its free-text line must
// keep its own position whatever the address holds.

#include "cardlayout/cardlayout.h"
#include "cardlayout/startkortfile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    CardContent card;
    card.startNr = QStringLiteral("17");
    card.namn = QStringLiteral("Anna Berg");
    card.postadress = QStringLiteral("123 45 Östra Byn");
    if (data[0] == 0) {
        const QString address = QString::fromUtf8(rest);
        const QList<CardItem> items = layoutCard(StartkortFile::defaultLines(address), card);
        if (address.isEmpty())
            return 0; // the line is a comment then
        if (items.isEmpty() || items.last().x != 1000 || items.last().y != 7600)
            std::abort();
        return 0;
    }
    const QStringList lines = StartkortFile::linesOf(rest);
    if (lines.size() > StartkortFile::kMaxLines)
        std::abort();
    for (const QString& line : lines)
        if (line.size() > StartkortFile::kMaxLineLength)
            std::abort();
    layoutCard(lines, card);
    return 0;
}
