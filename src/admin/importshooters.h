#pragma once

#include <QString>

class Competition;

// The card the import registers shooters through: the desk's, so that every shooter is saved
// as one typed at the desk would be.
class ImportCard {
public:
    struct Shooter {
        QString namn, adress, postadress, telefon, klubb;
        int classPos = 0; // position in the class list ("-" is 0)
    };

    virtual ~ImportCard() = default;
    // Unsaved edits on the card are dealt with first; false when the card stays as it is.
    virtual bool readyForImport() = 0;
    // The card emptied with its change handling off, for filling.
    virtual void beginFilling() = 0;
    // The card cleared, its change handling on again.
    virtual void clearCard() = 0;
    // The shooter onto the card with start number 0, its change handling off on the way.
    virtual void fillCard(const Shooter& shooter) = 0;
    // The shooter as the card holds it now.
    virtual Shooter shownShooter() const = 0;
    // Saves the card's shooter without start number on the competition's current trail.
    virtual void saveWithoutNumber() = 0;
    // The progress line (databaseCaption); paintNow paints it before the next line is read.
    virtual void showProgress(const QString& text, bool paintNow) = 0;
    // The status line.
    virtual void showStatus(const QString& text) = 0;
};

// "Importera skyttar (TXT)...": registers every shooter of a TAB-separated list that is not yet
// in the database, without start number, through the desk's card.
void importShooters(Competition& competition, ImportCard& card);
