/*
 * Fills the job's rows from a snapshot by formatting each cell through ListRows::printCell with
 * the columns already in the job. The columns must therefore be set before setRows is called.
 */
#include "results/listprintjob.h"

#include "data/snapshot.h"

void ListPrintJob::setRows(const Snapshot& result, bool skiljeShown) {
    rows.clear();
    rows.reserve(result.recordCount());
    for (int r = 0; r < result.recordCount(); ++r) {
        QStringList cells;
        cells.reserve(columns.size());
        for (const ListRows::PrintColumn& c : std::as_const(columns))
            cells << ListRows::printCell(c, result, r, r + 1, skiljeShown);
        rows.append(cells);
    }
}
