#pragma once

#include "exchange/exchangeview.h"

#include <QStringList>
#include <functional>

// A window-less view that remembers what the exchange showed, for assertions.
class RecordingView : public ExchangeView {
public:
    QStringList traces;
    QString status;
    QString dbn;
    int startNrInterval = 1000;
    int trailChanges = 0;
    bool contactLost = false;
    long initFormError = 0;
    // Run inside the hooks of the same name, so a test can act at that moment of a tick.
    std::function<void(const QString&)> onDBN;
    std::function<void()> onTrailSettingsChanged;

    void setDatabaseCaption(const QString& caption) override {
        dbn = caption;
        if (onDBN)
            onDBN(caption);
    }
    void setStatus(const QString& text) override { status = text; }
    void trace(const QString& message) override { traces.append(message); }
    void showContact(bool lost) override { contactLost = lost; }
    void setStartNrInterval(int ms) override { startNrInterval = ms; }
    void trailSettingsChanged() override {
        ++trailChanges;
        if (onTrailSettingsChanged)
            onTrailSettingsChanged();
    }
    long loadSettingsAndInitForm() override { return initFormError; }
};
