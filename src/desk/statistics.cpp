#include "desk/statistics.h"

#include "data/clsdb.h"
#include "platform/vbtext.h"

namespace {

// Started: a check-in time that is not the empty text. Finished: a total that compares above
// '0' as text (a shooter without a result has ' '). Counted by the database rather than by
// fetching the rows, so a refresh stays quick with thousands of shooters.
const QString kCounts =
    QStringLiteral("SELECT SUM(CASE WHEN TidIn<>'' THEN 1 ELSE 0 END), "
                   "SUM(CASE WHEN Ptotalt>'0' THEN 1 ELSE 0 END) FROM Viza WHERE ");

std::optional<TrailCounts> counts(clsDB& db, const QString& where, const QVariantList& params) {
    const auto s = db.fncSelect(kCounts + where, params);
    if (!s || !s->isOpen() || s->recordCount() < 1)
        return std::nullopt;
    // SUM over no rows is Null: no shooters.
    return TrailCounts{long(s->value(0, 0).toLongLong()), long(s->value(0, 1).toLongLong())};
}

} // namespace

std::optional<TrailCounts> countTrail(clsDB& db, long lStigID) {
    return counts(db, QStringLiteral("StigID=?"), {qlonglong(lStigID)});
}

std::optional<TrailCounts> countAllTrails(clsDB& db, long trailCount) {
    return counts(db, QStringLiteral("StigID>=1 AND StigID<=?"), {qlonglong(trailCount)});
}

StatTexts refreshStatTexts(clsDB& db, long lStigID, bool combined, long trailCount,
                           const StatTexts& previous) {
    StatTexts t = previous;
    if (const auto c = countTrail(db, lStigID)) {
        t.stat1 = NumText(c->started);
        t.stat2 = NumText(c->finished);
    }
    t.stat3 = NumText(ValLong(t.stat1) - ValLong(t.stat2));
    if (combined && trailCount > 1) {
        const TrailCounts all = countAllTrails(db, trailCount).value_or(TrailCounts{});
        t.stat1 += QStringLiteral(" (") + NumText(all.started) + QStringLiteral(")");
        t.stat2 += QStringLiteral(" (") + NumText(all.finished) + QStringLiteral(")");
        t.stat3 += QStringLiteral(" (") + NumText(all.started - all.finished) + QStringLiteral(")");
    }
    return t;
}
