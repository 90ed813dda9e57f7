#include "scoring/statistics.h"

#include "data/competitiondatabase.h"
#include "platform/vbtext.h"

#include <map>

namespace {

// Started: a check-in time that is not the empty text. Finished: a total that compares above
// '0' as text (a shooter without a result has ' '). Counted by the database rather than by
// fetching the rows, so a refresh stays quick with thousands of shooters.
const QString kCounts =
    QStringLiteral("SELECT SUM(CASE WHEN TidIn<>'' THEN 1 ELSE 0 END), "
                   "SUM(CASE WHEN Ptotalt>'0' THEN 1 ELSE 0 END) FROM Viza WHERE ");

std::optional<TrailCounts> counts(CompetitionDatabase& db, const QString& where,
                                  const QVariantList& params) {
    const auto s = db.selectRows(kCounts + where, params);
    if (!s || !s->isOpen() || s->recordCount() < 1)
        return std::nullopt;
    // SUM over no rows is Null: no shooters.
    return TrailCounts{long(s->value(0, 0).toLongLong()), long(s->value(0, 1).toLongLong())};
}

} // namespace

std::optional<TrailCounts> countTrail(CompetitionDatabase& db, long trailId) {
    return counts(db, QStringLiteral("StigID=?"), {qlonglong(trailId)});
}

std::optional<std::map<long, TrailCounts>> countByTrail(CompetitionDatabase& db) {
    const auto s = db.selectRows(
        QStringLiteral("SELECT StigID, SUM(CASE WHEN TidIn<>'' THEN 1 ELSE 0 END), "
                       "SUM(CASE WHEN Ptotalt>'0' THEN 1 ELSE 0 END) FROM Viza GROUP BY StigID"));
    if (!s || !s->isOpen())
        return std::nullopt;
    std::map<long, TrailCounts> out;
    for (int r = 0; r < s->recordCount(); ++r)
        out[long(s->value(r, 0).toLongLong())] =
            TrailCounts{long(s->value(r, 1).toLongLong()), long(s->value(r, 2).toLongLong())};
    return out;
}

StatTexts refreshStatTexts(CompetitionDatabase& db, long trailId, bool combined, long trailCount,
                           const StatTexts& previous) {
    StatTexts t = previous;
    std::optional<TrailCounts> current;
    TrailCounts all;
    const bool withAll = combined && trailCount > 1;
    if (withAll) {
        // One pass over the table gives the current trail and the sum over all trails.
        if (const auto byTrail = countByTrail(db)) {
            current = byTrail->count(trailId) ? byTrail->at(trailId) : TrailCounts{};
            for (const auto& [stig, c] : *byTrail)
                if (stig >= 1 && stig <= trailCount) {
                    all.started += c.started;
                    all.finished += c.finished;
                }
        }
    } else {
        current = countTrail(db, trailId);
    }
    if (current) {
        t.stat1 = NumText(current->started);
        t.stat2 = NumText(current->finished);
    }
    t.stat3 = NumText(ValLong(t.stat1) - ValLong(t.stat2));
    if (withAll) {
        t.stat1 += QStringLiteral(" (") + NumText(all.started) + QStringLiteral(")");
        t.stat2 += QStringLiteral(" (") + NumText(all.finished) + QStringLiteral(")");
        t.stat3 += QStringLiteral(" (") + NumText(all.started - all.finished) + QStringLiteral(")");
    }
    return t;
}
