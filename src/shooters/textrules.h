#pragma once

#include <QString>

// The text rules of the registration card's identity fields.

// Names, addresses and towns capitalised word by word: the first letter and every letter after
// a blank, a hyphen or a period in upper case, the rest in lower case; outer blanks trimmed.
// A text with an e-mail address in it ("@") is all lower case.
QString capitalizeWords(const QString& sText);

// Removes line breaks a field may have picked up (pasted or typed over two lines). A TAB
// becomes a blank: either would break the one-line transaction file the field is written to.
QString removeLineBreaks(const QString& sText);

// The card's identity fields nameEdit ... clubEdit (name, address, postal address, telephone,
// club).
enum class CardField { Namn = 2, Adress = 3, Postnummer = 4, Telefon = 5, Jaktklubb = 6 };

// What a field holds after it is left: line breaks removed, then name capitalisation for name,
// address and postal address, upper case for the club; the telephone is kept as typed.
QString normaliseCardField(CardField field, const QString& sText);
