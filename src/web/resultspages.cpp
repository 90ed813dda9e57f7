/*
 * Builds the results page's HTML documents and the JSON they poll, in pairs: indexHtml with
 * indexJson, listHtml with listJson, and displayHtml with displayJson. Every HTML page except the
 * message page goes through page(). That function wraps a body built here, mostly by table(), in a
 * shared frame. The frame's header carries a stigN class that the trailStyles rules colour, and
 * the body's attributes record the page kind, its JSON path and the data version. Each HTML page
 * and its JSON share element ids and texts (the n-… count ids, title, count, rows), so a JSON key
 * names the element that shows the value. messageHtml stands alone, outside that frame.
 */
#include "web/resultspages.h"

#include "results/listquery.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Qt's escaping replaces <, >, & and the double quote, so the result fits in element text and
// inside a double-quoted attribute alike.
QString esc(const QString& text) {
    return text.toHtmlEscaped();
}

// The columns of a list: "plac", "startnr", "namn", "klubb", "klass", "poang".
QStringList columnsOf(int position) {
    // The on-trail list shows the class column instead of place and points; any position whose
    // kind is not OnTrail gets the five columns of a class list.
    if (ListQuery::kindOf(position) == ListQuery::Kind::OnTrail)
        return {QStringLiteral("startnr"), QStringLiteral("namn"), QStringLiteral("klubb"),
                QStringLiteral("klass")};
    return {QStringLiteral("plac"), QStringLiteral("startnr"), QStringLiteral("namn"),
            QStringLiteral("klubb"), QStringLiteral("poang")};
}

// Any column not matched above, "poang" among them, is captioned as points.
QString captionOf(const QString& column) {
    if (column == QLatin1String("plac"))
        return QStringLiteral("Plac");
    if (column == QLatin1String("startnr"))
        return QStringLiteral("Startnr");
    if (column == QLatin1String("namn"))
        return QStringLiteral("Namn");
    if (column == QLatin1String("klubb"))
        return QStringLiteral("Jaktklubb");
    if (column == QLatin1String("klass"))
        return QStringLiteral("Klass");
    return QStringLiteral("Poäng");
}

// Uses the same order of tests as captionOf: an unmatched column yields the points text, so a new
// column name must be added to both functions to show anything else.
QString cellOf(const ResultRow& row, const QString& column) {
    if (column == QLatin1String("plac"))
        return row.place;
    if (column == QLatin1String("startnr"))
        return row.startNr;
    if (column == QLatin1String("namn"))
        return row.name;
    if (column == QLatin1String("klubb"))
        return row.club;
    if (column == QLatin1String("klass"))
        return row.className;
    return row.points;
}

// Each row object carries all six fields, whatever columns the list shows; the keys equal the
// column names the HTML table lists in data-cols.
QJsonArray rowsJson(const QList<ResultRow>& rows) {
    QJsonArray out;
    for (const ResultRow& r : rows)
        out.append(QJsonObject{{QStringLiteral("plac"), r.place},
                               {QStringLiteral("startnr"), r.startNr},
                               {QStringLiteral("namn"), r.name},
                               {QStringLiteral("klubb"), r.club},
                               {QStringLiteral("klass"), r.className},
                               {QStringLiteral("poang"), r.points}});
    return out;
}

QString countText(long n) {
    return QStringLiteral("Antal i listan: ") + QString::number(n);
}

// Column names go into class attributes and data-cols as they are, coming from columnsOf's fixed
// list; only the cell texts from the database pass through esc. Example: columns plac and startnr
// give data-cols="plac,startnr" and the two header cells Plac and Startnr.
QString table(const QStringList& columns, const QList<ResultRow>& rows, const QString& id) {
    QString html = QStringLiteral("<table class=\"list\" id=\"") + id +
                   QStringLiteral("\" data-cols=\"") + columns.join(QLatin1Char(',')) +
                   QStringLiteral("\"><thead><tr>");
    for (const QString& c : columns)
        html += QStringLiteral("<th class=\"") + c + QStringLiteral("\">") + captionOf(c) +
                QStringLiteral("</th>");
    html += QStringLiteral("</tr></thead><tbody>");
    for (const ResultRow& r : rows) {
        html += QStringLiteral("<tr>");
        for (const QString& c : columns)
            html += QStringLiteral("<td class=\"") + c + QStringLiteral("\">") + esc(cellOf(r, c)) +
                    QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</tbody></table>");
}

// The frame of every page: heading in the trail colour with the competition and the date.
QByteArray page(const CompetitionInfo& info, const TrailInfo* trail, const QString& kind,
                const QString& jsonPath, const QString& version, const QString& heading,
                const QString& body) {
    // The title is the club, or Resultat when the club is empty, with the trail's name after a
    // dash on trail pages; a heading goes in front only in the browser title. Example: an empty
    // club, trail Norra and heading Damer give the h1 Resultat – Norra and the browser title Damer
    // – Resultat – Norra.
    QString title = info.club.isEmpty() ? QStringLiteral("Resultat") : info.club;
    if (trail)
        title += QStringLiteral(" – ") + trail->name;
    // kind is written twice, as the body class and as data-kind; on trail pages the header's extra
    // class stigN takes the trail's colour from the rules trailStyles writes.
    QString html =
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"sv\"><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                       "<title>") +
        esc(heading.isEmpty() ? title : heading + QStringLiteral(" – ") + title) +
        QStringLiteral("</title><link rel=\"stylesheet\" href=\"/static/page.css\">"
                       "<link rel=\"stylesheet\" href=\"/static/trails.css\"></head>"
                       "<body class=\"") +
        kind + QStringLiteral("\" data-kind=\"") + kind + QStringLiteral("\" data-json=\"") +
        esc(jsonPath) + QStringLiteral("\" data-version=\"") + esc(version) +
        QStringLiteral("\"><header class=\"head") +
        (trail ? QStringLiteral(" stig") + QString::number(trail->stigID) : QString()) +
        QStringLiteral("\"><h1>") + esc(title) + QStringLiteral("</h1><p class=\"date\">") +
        esc(info.date) + QStringLiteral("</p></header>");
    // Only the index page goes without the link back to the index.
    if (kind != QLatin1String("index"))
        html += QStringLiteral("<nav><a href=\"/\">Alla listor</a></nav>");
    html += QStringLiteral("<main>") + body +
            QStringLiteral("<p class=\"state\" id=\"state\"></p></main>"
                           "<script src=\"/static/page.js\"></script></body></html>\n");
    return html.toUtf8();
}

// The name is uppercased after joining: class Damer on trail Norra gives DAMER - NORRA. A position
// outside classNames gives an empty class name, which leaves " - NORRA".
QString displayTitle(const CompetitionInfo& info, const TrailInfo& trail, int position) {
    return (info.classNames.value(position) + QStringLiteral(" - ") + trail.name).toUpper();
}

} // namespace

QString ResultsPages::waitingText() {
    return QStringLiteral("Väntar på skyttar...");
}

// A class position past the end of classNames yields an empty title rather than failing.
QString ResultsPages::listTitle(const CompetitionInfo& info, int position) {
    if (ListQuery::kindOf(position) == ListQuery::Kind::OnTrail)
        return QStringLiteral("Skyttar kvar på banan");
    return info.classNames.value(position);
}

QByteArray ResultsPages::indexHtml(const CompetitionInfo& info, const QList<TrailCounts>& counts,
                                   const QString& version) {
    QString body;
    for (const TrailCounts& c : counts) {
        const TrailInfo* trail = info.trail(c.stigID);
        // Counts whose trail is not in info are skipped, so only known trails get a section.
        if (!trail)
            continue;
        const QString base = QStringLiteral("/stig/") + QString::number(c.stigID);
        const QString id = QStringLiteral("n-") + QString::number(c.stigID);
        body += QStringLiteral("<section class=\"trail\"><h2 class=\"stig") +
                QString::number(c.stigID) + QStringLiteral("\">") + esc(trail->name) +
                QStringLiteral("</h2><ul class=\"classes\">");
        // Class links are numbered from 1 while the name is read at index k: for k = 0 on trail 2
        // the link is /stig/2/klass/1 and the span id is n-2-1, the same key indexJson writes.
        for (int k = 0; k < c.perClass.size(); ++k)
            body += QStringLiteral("<li><a href=\"") + base + QStringLiteral("/klass/") +
                    QString::number(k + 1) + QStringLiteral("\">") + esc(info.classNames.value(k)) +
                    QStringLiteral("</a> <span class=\"n\" id=\"") + id + QLatin1Char('-') +
                    QString::number(k + 1) + QStringLiteral("\">") +
                    QString::number(c.perClass.at(k)) + QStringLiteral("</span></li>");
        // Each trail ends with its on-trail count under the id n-N-kvar, and with links to
        // /stig/N/kvar and /stig/N/tavla.
        body += QStringLiteral("<li><a href=\"") + base +
                QStringLiteral("/kvar\">Skyttar kvar på banan</a> <span class=\"n\" id=\"") + id +
                QStringLiteral("-kvar\">") + QString::number(c.onTrail) +
                QStringLiteral("</span></li><li><a href=\"") + base +
                QStringLiteral("/tavla\">Resultattavla</a></li></ul></section>");
    }
    // With the index kind and no trail, the page gets no back link, no trail colour in its header
    // and no heading in the browser title.
    return page(info, nullptr, QStringLiteral("index"), QStringLiteral("/json/index"), version,
                QString(), body);
}

// Keys are built exactly as the element ids in indexHtml: stigID 2 gives n-2-1 and onward, then
// n-2-kvar. Counts are narrowed to int for the JSON values.
QJsonDocument ResultsPages::indexJson(const QList<TrailCounts>& counts, const QString& version) {
    QJsonObject n;
    for (const TrailCounts& c : counts) {
        const QString id = QStringLiteral("n-") + QString::number(c.stigID);
        for (int k = 0; k < c.perClass.size(); ++k)
            n.insert(id + QLatin1Char('-') + QString::number(k + 1), int(c.perClass.at(k)));
        n.insert(id + QStringLiteral("-kvar"), int(c.onTrail));
    }
    return QJsonDocument(
        QJsonObject{{QStringLiteral("version"), version}, {QStringLiteral("counts"), n}});
}

QByteArray ResultsPages::listHtml(const CompetitionInfo& info, const TrailInfo& trail, int position,
                                  const QList<ResultRow>& rows, const QString& jsonPath,
                                  const QString& version) {
    // The list title is both the h2 text and the heading in the browser title; the ids title,
    // count and rows match the keys listJson writes.
    const QString title = listTitle(info, position);
    const QString body = QStringLiteral("<h2 id=\"title\">") + esc(title) +
                         QStringLiteral("</h2><p class=\"count\" id=\"count\">") +
                         countText(rows.size()) + QStringLiteral("</p>") +
                         table(columnsOf(position), rows, QStringLiteral("rows"));
    return page(info, &trail, QStringLiteral("list"), jsonPath, version, title, body);
}

QJsonDocument ResultsPages::listJson(const CompetitionInfo& info, int position,
                                     const QList<ResultRow>& rows, const QString& version) {
    // title and count are the same texts listHtml shows; for example, 12 rows give "Antal i
    // listan: 12".
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), version},
                                     {QStringLiteral("title"), listTitle(info, position)},
                                     {QStringLiteral("count"), countText(rows.size())},
                                     {QStringLiteral("rows"), rowsJson(rows)}});
}

QByteArray ResultsPages::displayHtml(const CompetitionInfo& info, const TrailInfo& trail,
                                     const QList<DisplayClass>& classes, const QString& jsonPath,
                                     const QString& version) {
    // With no class, the page shows the waiting text over an empty table; otherwise only the first
    // class is drawn here, while displayJson carries every class.
    const QString title =
        classes.isEmpty() ? waitingText() : displayTitle(info, trail, classes.first().position);
    QString body =
        QStringLiteral("<h2 id=\"title\" class=\"big\">") + esc(title) + QStringLiteral("</h2>");
    // The header row uses the columns columnsOf gives for position 0, whichever class comes first.
    body += table(columnsOf(0), classes.isEmpty() ? QList<ResultRow>() : classes.first().rows,
                  QStringLiteral("rows"));
    // The empty heading keeps the browser title to the competition and trail alone.
    return page(info, &trail, QStringLiteral("display"), jsonPath, version, QString(), body);
}

QJsonDocument ResultsPages::displayJson(const CompetitionInfo& info, const TrailInfo& trail,
                                        const QList<DisplayClass>& classes,
                                        const QString& version) {
    // Every class is listed, each under its uppercased title, and the waiting text is sent even
    // when classes are present.
    QJsonArray list;
    for (const DisplayClass& c : classes)
        list.append(QJsonObject{{QStringLiteral("title"), displayTitle(info, trail, c.position)},
                                {QStringLiteral("rows"), rowsJson(c.rows)}});
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), version},
                                     {QStringLiteral("waiting"), waitingText()},
                                     {QStringLiteral("classes"), list}});
}

// Writes one rule per trail: trail 2 with colour #ff8000 gives
// .stig2{background:#ff8000;color:#000}. The colour goes in as its Latin-1 text, unchanged.
QByteArray ResultsPages::trailStyles(const CompetitionInfo& info) {
    QByteArray css;
    for (const TrailInfo& t : info.trails)
        css += ".stig" + QByteArray::number(qlonglong(t.stigID)) +
               "{background:" + t.color.toLatin1() + ";color:#000}\n";
    return css;
}

// Built apart from page(): it has no trail header, no body attributes and no script, so nothing on
// it polls. Title and text are both escaped.
QByteArray ResultsPages::messageHtml(const QString& title, const QString& text) {
    return (QStringLiteral("<!DOCTYPE html>\n<html lang=\"sv\"><head><meta charset=\"utf-8\">"
                           "<meta name=\"viewport\" content=\"width=device-width, "
                           "initial-scale=1\"><title>") +
            esc(title) +
            QStringLiteral("</title><link rel=\"stylesheet\" href=\"/static/page.css\"></head>"
                           "<body><main><h2>") +
            esc(title) + QStringLiteral("</h2><p>") + esc(text) +
            QStringLiteral("</p><p><a href=\"/\">Alla listor</a></p></main></body></html>\n"))
        .toUtf8();
}
