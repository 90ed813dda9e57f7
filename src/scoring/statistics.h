#pragma once

#include <QString>
#include <map>
#include <optional>

class CompetitionDatabase;

// Shooters started (checked in) and finished (with a total) on a trail, or on several.
struct TrailCounts {
    long started = 0;
    long finished = 0;
};

// The counts on one trail; nothing when the database could not be read.
std::optional<TrailCounts> countTrail(CompetitionDatabase& db, long trailId);
// The counts of every trail that has shooters, by trail number.
std::optional<std::map<long, TrailCounts>> countByTrail(CompetitionDatabase& db);

// The three fields of the statistics frame.
struct StatTexts {
    QString stat1; // started
    QString stat2; // finished
    QString stat3; // remaining
};

// The fields after a refresh: the current trail's counts, and with `combined` (and more than
// one trail) the figures over all trails in parentheses, as "12 (30)". A count that cannot be
// read keeps the text it had.
StatTexts refreshStatTexts(CompetitionDatabase& db, long trailId, bool combined, long trailCount,
                           const StatTexts& previous);
