#pragma once

#include "web/resultsreader.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>

// The results page's documents, built from what the reader read. Every text from the database
// is escaped for HTML here, and the JSON the pages poll is made with Qt's JSON classes; the
// page's script puts texts into the page as text only.
namespace ResultsPages {

// The index: every trail with its classes and their number of shooters.
QByteArray indexHtml(const CompetitionInfo& info, const QList<TrailCounts>& counts,
                     const QString& version);
QJsonDocument indexJson(const QList<TrailCounts>& counts, const QString& version);

// One result list (a class, or the shooters still out) of a trail. position: the list
// chooser's position (0 ... 8 a class, 10 still on the trail).
QString listTitle(const CompetitionInfo& info, int position);
QByteArray listHtml(const CompetitionInfo& info, const TrailInfo& trail, int position,
                    const QList<ResultRow>& rows, const QString& jsonPath, const QString& version);
QJsonDocument listJson(const CompetitionInfo& info, int position, const QList<ResultRow>& rows,
                       const QString& version);

// The display for a projector: the classes with shooters one after the other in large type.
struct DisplayClass {
    int position;
    QList<ResultRow> rows;
};
QByteArray displayHtml(const CompetitionInfo& info, const TrailInfo& trail,
                       const QList<DisplayClass>& classes, const QString& jsonPath,
                       const QString& version);
QJsonDocument displayJson(const CompetitionInfo& info, const TrailInfo& trail,
                          const QList<DisplayClass>& classes, const QString& version);

// The trail colours as a style sheet (class "stigN" for trail N).
QByteArray trailStyles(const CompetitionInfo& info);

// A short page for errors (404, 503).
QByteArray messageHtml(const QString& title, const QString& text);

// The text the display shows while no class has shooters.
QString waitingText();

} // namespace ResultsPages
