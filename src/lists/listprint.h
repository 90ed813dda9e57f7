#pragma once

#include "results/listprintjob.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class PageTarget;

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
