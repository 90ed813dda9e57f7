/*
 * Works out the geometry of a printed result list in twips from the margin and font texts the user
 * typed. fromTexts turns those texts into Settings, which rowsPerPage and rowHeight then read.
 * pageCount splits the rows into pages, and columnBoxes places the columns across the printable
 * width. shorten cuts a cell text to its box with a measuring function the caller supplies, and
 * dateLine builds the footer from fixed Swedish names.
 */
#include "results/pagelayout.h"

#include "platform/vbtext.h"

#include <QtMath>

double PageLayout::marginTwips(const QString& cm) {
    QString text = cm.trimmed();
    // A decimal comma is turned into the point Val reads, so "0,88" gives 0.88 cm, about 499
    // twips.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return Val(text) * 567.0;
}

double PageLayout::fontPoints(const QString& points) {
    QString text = points.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const double v = Val(text);
    // A size below 1, as from text that is not a number, is raised to 1, so later arithmetic on
    // the font size never works with zero.
    return v < 1 ? 1.0 : v;
}

PageLayout::Settings PageLayout::fromTexts(const QString& margV, const QString& margH,
                                           const QString& margT, const QString& margB,
                                           const QString& fontR, const QString& fontT) {
    Settings s;
    s.left = marginTwips(margV);
    s.right = marginTwips(margH);
    s.top = marginTwips(margT);
    s.bottom = marginTwips(margB);
    s.headingPt = fontPoints(fontR);
    s.listPt = fontPoints(fontT);
    return s;
}

int PageLayout::rowsPerPage(double pageHeight, const Settings& s) {
    const double t = s.listPt < 1 ? 1 : s.listPt;
    const double r = s.headingPt < 1 ? 1 : s.headingPt;
    // Takes off the margins, 20 twips per heading point, a fixed 480, and 60 twips per list point.
    // With height 16838, margins of 500, R 24 and T 10 this gives 16838-1000-480-480-600 = 14278,
    // and 14278/250 floors to 57 rows.
    const double free = pageHeight - s.top - s.bottom - 20 * r - 480 - 60 * t;
    const int rows = int(std::floor(free / (25 * t)));
    return rows < 1 ? 1 : rows;
}

int PageLayout::pageCount(int rows, int perPage) {
    if (perPage < 1)
        perPage = 1;
    if (rows < 1)
        return 1;
    // Rounds up: 120 rows at 57 per page gives (120+56)/57 = 3 pages.
    return (rows + perPage - 1) / perPage;
}

QList<PageLayout::Box> PageLayout::columnBoxes(const QList<bool>& fixed, double left,
                                               double width) {
    int shared = 0;
    double fixedTotal = 0;
    for (bool f : fixed) {
        if (f)
            fixedTotal += kFixedWidth;
        else
            ++shared;
    }
    // With no text columns the share is 0; when the fixed columns are wider than the page, the
    // share turns negative.
    const double share = shared > 0 ? (width - fixedTotal) / shared : 0;
    QList<Box> boxes;
    double x = left;
    for (bool f : fixed) {
        const double w = f ? kFixedWidth : share;
        boxes.append({x, w});
        // A negative share never moves x back, so later columns still start after the earlier
        // ones.
        x += w > 0 ? w : 0;
    }
    return boxes;
}

QString PageLayout::shorten(const QString& text, double width,
                            const std::function<double(const QString&)>& measure) {
    QString t = text;
    // Chops one character per measurement, so the text costs one call to measure for each
    // character removed, plus one.
    while (!t.isEmpty() && measure(t) > width)
        t.chop(1);
    return t;
}

QString PageLayout::dateLine(const QDateTime& at) {
    static const char* const days[] = {"måndag", "tisdag", "onsdag", "torsdag",
                                       "fredag", "lördag", "söndag"};
    static const char* const months[] = {"jan", "feb", "mar", "apr", "maj", "jun",
                                         "jul", "aug", "sep", "okt", "nov", "dec"};
    const QDate d = at.date();
    QString day = QString::fromUtf8(days[d.dayOfWeek() - 1]);
    // QDate::dayOfWeek counts Monday as 1, hence the index minus 1. The first letter is
    // capitalised because the day name opens the line.
    day[0] = day[0].toUpper();
    return day + QStringLiteral(", ") + QString::number(d.day()) + QLatin1Char(' ') +
           QString::fromUtf8(months[d.month() - 1]) + QLatin1Char(' ') + QString::number(d.year()) +
           QStringLiteral("     Kl:") + at.time().toString(QStringLiteral("HH:mm"));
}
