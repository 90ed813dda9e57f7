#pragma once

#include "results/listrows.h"
#include "results/pagelayout.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class PageTarget;
class Snapshot;

// One result list ready to print: every text of every page is decided before the first page,
// so results applied while the job runs cannot change it half way.
struct ListPrintJob {
    QString title; // "Placeringar Öppen", "Deltagare A - Ö", ...
    QString club;  // organising club, top left
    QString trail; // trail name, top right
    QString web;   // organiser's web address, under the club in grey
    QString dateLine;
    PageLayout::Settings settings;
    QList<ListRows::PrintColumn> columns;
    QList<QStringList> rows; // printed cells, the place first

    // The cells of every row of a list query's result.
    void setRows(const Snapshot& result, bool skiljeShown);
};

namespace ListPrint {

// The product's line in the footer.
QString productLine();
// The printed lists' typeface (the lists were designed for "Trebuchet MS", which Debian lacks;
// its humanist, narrow bold twin here is DejaVu Sans Condensed).
QString fontFamily();
QFont font(double points);

// Pages of the job at the target's page height.
int pageCount(const ListPrintJob& job, double pageHeightTwips);

// Draws the job's pages. Before each page progress(page, pages) is called; when it returns
// false the job stops before that page. maxPages limits the pages drawn (the preview draws
// one). The pages drawn.
int draw(PageTarget& target, const ListPrintJob& job, int maxPages = -1,
         const std::function<bool(int, int)>& progress = {});

} // namespace ListPrint
