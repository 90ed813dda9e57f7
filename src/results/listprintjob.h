#pragma once

#include "results/listrows.h"
#include "results/pagelayout.h"

#include <QList>
#include <QString>
#include <QStringList>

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
