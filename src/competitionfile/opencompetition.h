#pragma once

#include <QString>
#include <functional>

class Exchange;

// What the database commands ask of the main window; every hook may be left empty (an
// instance without a window).
struct AdminHooks {
    std::function<void(bool)> setUpd; // the card's change handling off (true) or on
    std::function<void()> clearCard;  // clearCardFields
    std::function<void(const QString& startNr, const QString& namn)>
        progress; // startNumberEdit, nameEdit
};

// "Öppna databas (MDB)...": on the server, replaces the current competition by the contents of
// a competition database file (ours, also of older layouts, or the old Windows program's
// .MDB). The file's trail settings and shooters become change transactions that go through the
// normal numbering and apply path, so every desk receives them. Writes Debug.TXT.
void openCompetitionFile(Exchange& x, const AdminHooks& hooks);

// The same after the question and the file dialog, for a chosen file.
void rebuildFromFile(Exchange& x, const AdminHooks& hooks, const QString& file);

// "Skapa ny lokal databas": an empty competition on this computer, which becomes the server.
void newLocalDatabase(Exchange& x, const AdminHooks& hooks);

// "Anslut till server...": this computer becomes a desk of the named server, or the server of
// its own folder with the answer "C:".
void connectToServer(Exchange& x);
