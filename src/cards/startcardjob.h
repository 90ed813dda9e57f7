#pragma once

#include "cardlayout/cardlayout.h"

#include <QString>
#include <optional>

class Exchange;
class Prompts;
class SettingsStore;
class TrailSettings;

// Printing the start card of one shooter: the printer of the current trail, the layout file
// of the database folder (written with its defaults when missing) and the page.
class StartCardJob {
public:
    StartCardJob(Exchange& exchange, Prompts& prompts, SettingsStore& settings,
                 const TrailSettings& info);

    // The printer the current trail's cards go to; empty when there is none.
    QString printerName() const;

    // The prints of the card from the layout file in `folder`. A missing file is written with
    // its defaults (and logged); nothing when it cannot be made (the user is told).
    std::optional<QList<CardItem>> prints(const CardContent& card, const QString& folder);

    // Prints the card: one portrait page. False when nothing was printed (the user is told
    // why: no printer, or no layout file).
    bool print(const CardContent& card, const QString& folder);

private:
    Exchange& m_exchange;
    Prompts& m_prompts;
    SettingsStore& m_settings;
    const TrailSettings& m_info;
};
