/*
 * Implements the Swedish text order and the LIKE match over UTF-8 bytes. Each decoded character
 * gets a weight: a primary that decides the order, and a secondary that only separates texts that
 * are otherwise equal. Weights below U+0250 are computed once into a table, and the rest on each
 * use. LIKE does not use the weights; it compares characters after case folding only.
 */
#include "data/swedishorder.h"

#include <QChar>
#include <array>
#include <cstdint>
#include <vector>

namespace {

struct Weight {
    uint32_t primary;
    uint32_t secondary;
};

// Decodes one UTF-8 character at s[i] (advancing i); invalid bytes read as themselves.
char32_t nextChar(const unsigned char* s, int n, int& i) {
    const unsigned char c = s[i++];
    if (c < 0x80)
        return c;
    int extra = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return c;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= n || (s[i] & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (s[i++] & 0x3F);
    }
    return cp;
}

// Shifting a letter's code by 8 leaves 255 slots after each letter. So å, ä and ö get 0x7A01 to
// 0x7A03, after z (0x7A00) and before the next code, { at 0x7B00.
constexpr uint32_t letter(char c) {
    return uint32_t(c) << 8;
}
constexpr uint32_t afterZ(uint32_t k) {
    return letter('z') + k;
}

Weight computeWeight(char32_t c) {
    switch (c) {
    case 0xC5:
    case 0xE5:
        return {afterZ(1), 0}; // Å å
    case 0xC4:
    case 0xE4:
        return {afterZ(2), 0}; // Ä ä
    case 0xC6:
    case 0xE6:
        return {afterZ(2), 1}; // Æ æ
    case 0xD6:
    case 0xF6:
        return {afterZ(3), 0}; // Ö ö
    case 0xD8:
    case 0xF8:
        return {afterZ(3), 1}; // Ø ø
    case 0xDC:
    case 0xFC:
        return {letter('y'), 0xFC}; // Ü ü
    default:
        break;
    }
    // Other characters fold their case. An accented Latin letter takes its base letter's primary
    // and its own folded code as secondary, so é ties with e on primary and sorts after it.
    const char32_t folded = QChar::toCaseFolded(c);
    if (folded < 0x80)
        return {uint32_t(folded) << 8, 0};
    const QString decomposition = QChar::decomposition(folded);
    if (!decomposition.isEmpty() && decomposition[0].unicode() < 0x80 &&
        decomposition[0].isLetter()) {
        const char32_t base = QChar::toCaseFolded(char32_t(decomposition[0].unicode()));
        return {uint32_t(base) << 8, uint32_t(folded)};
    }
    return {uint32_t(folded) << 8, 0};
}

// Weights of the Latin letters are looked up; the rest are computed when met.
constexpr char32_t kTableSize = 0x250;

const std::array<Weight, kTableSize>& weightTable() {
    static const std::array<Weight, kTableSize> table = [] {
        std::array<Weight, kTableSize> t{};
        for (char32_t c = 0; c < kTableSize; ++c)
            t[c] = computeWeight(c);
        return t;
    }();
    return table;
}

inline Weight weightOf(char32_t c) {
    if (c < 0x80) {
        // This ASCII path gives the same weights the table would hold, without touching the table.
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        return {uint32_t(c) << 8, 0};
    }
    if (c < kTableSize)
        return weightTable()[c];
    return computeWeight(c);
}

inline char32_t foldForLike(char32_t c) {
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    return QChar::toCaseFolded(c);
}

std::vector<char32_t> decode(const char* s, int n, bool fold) {
    std::vector<char32_t> out;
    out.reserve(size_t(n));
    const auto* u = reinterpret_cast<const unsigned char*>(s);
    int i = 0;
    while (i < n) {
        const char32_t c = nextChar(u, n, i);
        out.push_back(fold ? foldForLike(c) : c);
    }
    return out;
}

} // namespace

namespace SwedishOrder {

int compareUtf8(const char* a, int lengthA, const char* b, int lengthB) {
    const auto* ua = reinterpret_cast<const unsigned char*>(a);
    const auto* ub = reinterpret_cast<const unsigned char*>(b);
    int i = 0, j = 0;
    int secondary = 0; // the first accent difference decides only when the letters are equal
    while (i < lengthA && j < lengthB) {
        const Weight wa = weightOf(nextChar(ua, lengthA, i));
        const Weight wb = weightOf(nextChar(ub, lengthB, j));
        // A primary difference anywhere wins over an earlier accent difference: "ée" against "ef"
        // gives -1 because of f, not é.
        if (wa.primary != wb.primary)
            return wa.primary < wb.primary ? -1 : 1;
        if (secondary == 0 && wa.secondary != wb.secondary)
            secondary = wa.secondary < wb.secondary ? -1 : 1;
    }
    // When one text is a prefix of the other, the longer one is greater whatever the accents: "é"
    // is less than "ea".
    if (i < lengthA)
        return 1;
    if (j < lengthB)
        return -1;
    return secondary;
}

int compare(const QString& a, const QString& b) {
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    return compareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

bool likeUtf8(const char* pattern, int patternLength, const char* text, int textLength,
              char32_t escape) {
    // The text is folded here, while pattern characters are folded only when compared, so escape
    // and wildcard characters are recognised before any folding.
    const std::vector<char32_t> p = decode(pattern, patternLength, false);
    const std::vector<char32_t> t = decode(text, textLength, true);
    // Greedy match with back-tracking to the last star.
    size_t pi = 0, ti = 0;
    size_t starP = SIZE_MAX, starT = 0;
    // Example: pattern "a*c" on "abc". The a matches and the star records its place; c then fails
    // against b, so the star absorbs b and c matches c.
    while (ti < t.size()) {
        bool literal = false;
        char32_t pc = 0;
        size_t width = 1;
        if (pi < p.size()) {
            pc = p[pi];
            // An escape as the last pattern character is compared as an ordinary character.
            if (escape != 0 && pc == escape && pi + 1 < p.size()) {
                pc = p[pi + 1];
                literal = true;
                width = 2;
            }
        }
        if (pi < p.size() && !literal && (pc == U'*' || pc == U'%')) {
            starP = pi++;
            starT = ti;
            continue;
        }
        if (pi < p.size() &&
            ((!literal && (pc == U'?' || pc == U'_')) || foldForLike(pc) == t[ti])) {
            pi += width;
            ++ti;
            continue;
        }
        // Without an earlier star, a mismatch, or text left over after the pattern ends, fails the
        // match.
        if (starP == SIZE_MAX)
            return false;
        pi = starP + 1;
        ti = ++starT;
    }
    // Stars left at the end of the pattern match the empty rest, so "abc*" matches "abc" and "*"
    // matches an empty text.
    while (pi < p.size() && (p[pi] == U'*' || p[pi] == U'%') && !(escape != 0 && p[pi] == escape))
        ++pi;
    return pi == p.size();
}

bool like(const QString& pattern, const QString& text, char32_t escape) {
    const QByteArray up = pattern.toUtf8();
    const QByteArray ut = text.toUtf8();
    return likeUtf8(up.constData(), int(up.size()), ut.constData(), int(ut.size()), escape);
}

} // namespace SwedishOrder
