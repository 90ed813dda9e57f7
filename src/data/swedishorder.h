#pragma once

#include <QString>

// Text order of the competition database: case-insensitive, Swedish alphabet (å, ä, ö after z).
// Equal texts differ at most in letter case. Accented letters sort next to their base letter
// but are not equal to it; æ and ø sort with ä and ö, ü with y, as Swedish dictionaries do.
namespace SwedishOrder {

// Compares two UTF-8 texts: < 0, 0 or > 0.
int compareUtf8(const char* a, int lengthA, const char* b, int lengthB);
int compare(const QString& a, const QString& b);

// The engine's LIKE: `*` and `%` match any run of characters, `?` and `_` any one character,
// letters match without regard to case (å = Å). `escape` (0 for none) makes the next pattern
// character literal.
bool likeUtf8(const char* pattern, int patternLength, const char* text, int textLength,
              char32_t escape = 0);
bool like(const QString& pattern, const QString& text, char32_t escape = 0);

} // namespace SwedishOrder
