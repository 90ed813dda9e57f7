#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

// The arithmetic of a printed result list, in twips: margins and font sizes from their typed
// texts, rows per page, page count, column positions, shortening of a cell text to its column
// and the Swedish date line of the footer. No painting here.
namespace PageLayout {

// A margin text in centimetres ("0,88" or "0.88") in twips (567 per centimetre).
double marginTwips(const QString& cm);
// A font size text in points, at least 1 ("abc" and "0" give 1).
double fontPoints(const QString& points);

struct Settings {
    double left = 0, right = 0, top = 0, bottom = 0; // twips
    double headingPt = 24, listPt = 10;              // points, at least 1
};
Settings fromTexts(const QString& margV, const QString& margH, const QString& margT,
                   const QString& margB, const QString& fontR, const QString& fontT);

// Rows per page on a page of the given height: the whole part of
// (H - top - bottom - 20 R - 480 - 60 T) / (25 T), at least 1.
int rowsPerPage(double pageHeight, const Settings& s);
// Pages for the rows at that many per page (1 for no rows).
int pageCount(int rows, int perPage);
// Height of one list row in twips (1.25 x the list font).
inline double rowHeight(const Settings& s) {
    return 25.0 * s.listPt;
}

// Where each printed column starts and how wide it is. fixed[i] tells a column of fixed width
// (1000 twips) from a text column; text columns share what the fixed ones leave of the width.
struct Box {
    double x;
    double width;
};
constexpr double kFixedWidth = 1000;
QList<Box> columnBoxes(const QList<bool>& fixed, double left, double width);

// The text shortened from the right, one character at a time, until measure() says it fits;
// the empty text when nothing fits.
QString shorten(const QString& text, double width,
                const std::function<double(const QString&)>& measure);

// "Söndag, 13 dec 2026     Kl:14:05": the same names on every machine.
QString dateLine(const QDateTime& at);

} // namespace PageLayout
