#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What goes on a start card, read from the lines of the layout file: which text at which
// position in which font. No widget and no printer here; the drawing measures the texts.

// A font of the layout file. The name is as read from the upper-cased line ("ARIAL"); font
// names do not depend on case.
struct CardFont {
    QString name = QStringLiteral("ARIAL");
    double pointSize = 10;
    bool bold = false;
    bool operator==(const CardFont& o) const {
        return name == o.name && pointSize == o.pointSize && bold == o.bold;
    }
};

// The shooter on the registration card, as printed.
struct CardContent {
    QString startNr;    // startNumberEdit
    QString namn;       // nameEdit
    QString adress;     // addressEdit
    QString postadress; // postalAddressEdit: postal code and town
    QString klass;      // the class name of classCombo
    QString tel;        // phoneEdit
    QString klubb;      // clubEdit
    QString stig;       // the current trail's name
};

// One print of the card. Positions are twips from the top-left of the printable area, y being
// the top of the text; a missing one continues where the previous print left the position.
struct CardItem {
    QString text;
    CardFont font;
    std::optional<long> x;
    std::optional<long> y;
    bool centred = false; // centred on x
};

// The postal code of "123 45 Byn": everything up to and including the last digit, trimmed.
QString postNrOf(const QString& postadress);
// The town of "123 45 Byn": everything after the last digit, trimmed.
QString ortOf(const QString& postadress);

// The prints of a card, in the order of the lines. Comments and lines without ":" are skipped;
// a line with an unknown key still moves the position and switches the font, printing nothing.
QList<CardItem> layoutCard(const QStringList& lines, const CardContent& card);
