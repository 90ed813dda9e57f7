/*
 * Writes and strictly parses the line-based reply format laid out in foreignexchange.h. write
 * walks a Reply and emits either one F line or, per table, an M line or a T/C/R block, always
 * ending with E. parse drives the private Reader, a byte cursor whose failing steps record the
 * first failure with its byte offset and return false; readTable and readRefusal chain these
 * steps, and the first false makes parse stop and report Reader::why. Tables must come back in the
 * asked order under exactly the asked names, and nothing may follow the final E line.
 */
#include "data/foreignexchange.h"

#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ForeignExchange {

namespace {

// parse compares the header byte for byte, newline included, so a reply with any other first line
// fails at byte 0.
const QByteArray kHeader = QByteArrayLiteral("VIZA-FOREIGN 1\n");

struct RefusalWord {
    Refusal refusal;
    const char* word;
};
// write and readRefusal both go through this table, so the word written for a reason is the word
// that parses back to it; a word not listed here makes readRefusal fail.
constexpr RefusalWord kRefusalWords[] = {
    {Refusal::TooManyRows, "rows"}, {Refusal::BadDate, "date"}, {Refusal::BadNumber, "number"},
    {Refusal::NotATable, "table"},  {Refusal::TooSlow, "time"}, {Refusal::TooLarge, "size"}};

// The only type codes readTable accepts in a C line; any other code fails the parse even though it
// fits the 0..0xFFFF range read first.
const int kTypes[] = {Snapshot::TypeText, Snapshot::TypeSmallInt, Snapshot::TypeInteger,
                      Snapshot::TypeDouble, Snapshot::TypeBoolean};

// The count is of UTF-8 bytes, not characters, so "Å" is written as "2:" and its two bytes, and a
// text may hold spaces, colons or newlines without breaking the line format.
void putText(QByteArray& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    out += QByteArray::number(utf8.size());
    out += ':';
    out += utf8;
}

void putValue(QByteArray& out, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        out += '-';
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        out += v.toBool() ? "B1" : "B0";
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
        out += 'I';
        out += QByteArray::number(v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        if (std::isfinite(v.toDouble())) {
            out += 'D';
            // Seventeen significant digits are enough for the reading side to get back the same
            // double.
            out += QByteArray::number(v.toDouble(), 'g', 17);
            return;
        }
        break; // written as its text, which the reading side refuses as a number
    default:
        break;
    }
    out += 'S';
    putText(out, v.toString());
}

// A cursor over the reply that fails on the first byte out of place.
class Reader {
public:
    explicit Reader(const QByteArray& data) : m_data(data) {}

    bool atEnd() const { return m_pos >= m_data.size(); }
    // Only the first failure is kept, so later failing steps cannot overwrite the position and
    // reason of the byte actually out of place; it always returns false so callers can return it
    // directly.
    bool fail(const QString& why) {
        if (m_why.isEmpty())
            m_why = QStringLiteral("byte %1: %2").arg(m_pos).arg(why);
        return false;
    }
    const QString& why() const { return m_why; }

    bool literal(const char* text) {
        const qsizetype n = qsizetype(qstrlen(text));
        if (m_data.size() - m_pos < n || std::memcmp(m_data.constData() + m_pos, text, n) != 0)
            return fail(QStringLiteral("expected '%1'").arg(QString::fromLatin1(text).trimmed()));
        m_pos += n;
        return true;
    }
    char peek() const { return atEnd() ? '\0' : m_data.at(m_pos); }
    bool take(char c) {
        if (peek() != c)
            return fail(QStringLiteral("expected '%1'").arg(QLatin1Char(c)));
        ++m_pos;
        return true;
    }

    // A whole number: "0" or digits without a leading zero, optionally negative; within
    // [min, max].
    bool number(qint64 min, qint64 max, qint64& value) {
        const bool negative = peek() == '-';
        if (negative)
            ++m_pos;
        const qsizetype start = m_pos;
        quint64 v = 0;
        while (!atEnd() && peek() >= '0' && peek() <= '9') {
            if (v > (std::numeric_limits<quint64>::max() - 9) / 10)
                return fail(QStringLiteral("number too long"));
            v = v * 10 + quint64(peek() - '0');
            ++m_pos;
        }
        const qsizetype digits = m_pos - start;
        // Refuses an empty digit run, a leading zero as in "007" and the form "-0", so each number
        // has one spelling; "0" alone passes.
        if (digits == 0 || (digits > 1 && m_data.at(start) == '0') || (negative && v == 0))
            return fail(QStringLiteral("malformed number"));
        constexpr quint64 largest = quint64(std::numeric_limits<qint64>::max());
        // A negative value may reach one past qint64's maximum: "-9223372036854775808" gives v =
        // 2^63, which maps to qint64's minimum because negating it as a qint64 would overflow.
        if (v > largest + (negative ? 1 : 0))
            return fail(QStringLiteral("number out of range"));
        value = !negative          ? qint64(v)
                : v == largest + 1 ? std::numeric_limits<qint64>::min()
                                   : -qint64(v);
        if (value < min || value > max)
            return fail(QStringLiteral("number out of range"));
        return true;
    }
    bool count(int max, int& value) {
        qint64 v = 0;
        if (!number(0, max, v))
            return false;
        value = int(v);
        return true;
    }

    // "<count>:<bytes>", the bytes valid UTF-8.
    bool text(int maxBytes, QString& out) {
        int n = 0;
        if (!count(maxBytes, n) || !take(':'))
            return false;
        if (m_data.size() - m_pos < n)
            return fail(QStringLiteral("text runs past the end"));
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        out = utf8(QByteArrayView(m_data.constData() + m_pos, n));
        if (utf8.hasError())
            return fail(QStringLiteral("text is not UTF-8"));
        m_pos += n;
        return true;
    }

    bool decimal(double& out) {
        const qsizetype start = m_pos;
        // The '\0' test is needed because strchr also matches the string's own terminator, so a
        // zero byte in the data would otherwise count as part of the number.
        while (!atEnd() && std::strchr("0123456789+-.e", peek()) && peek() != '\0')
            ++m_pos;
        bool ok = false;
        out = QByteArray(m_data.constData() + start, m_pos - start).toDouble(&ok);
        if (m_pos == start || !ok || !std::isfinite(out))
            return fail(QStringLiteral("malformed decimal number"));
        return true;
    }

    // The marker byte is passed before dispatching, so each case starts at its payload; for an
    // unknown marker the position steps back first so the failure reports the marker's own offset.
    bool value(QVariant& out) {
        const char kind = peek();
        ++m_pos;
        switch (kind) {
        case '-':
            out = QVariant();
            return true;
        case 'I': {
            qint64 v = 0;
            if (!number(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), v))
                return false;
            // Values that fit in int come back as int and larger ones as qlonglong, so "I5" gives
            // an int and "I5000000000" a qlonglong; write sends both as I.
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                out = QVariant(int(v));
            else
                out = QVariant(qlonglong(v));
            return true;
        }
        case 'D': {
            double v = 0;
            if (!decimal(v))
                return false;
            out = QVariant(v);
            return true;
        }
        case 'B':
            if (peek() != '0' && peek() != '1')
                return fail(QStringLiteral("malformed Yes/No value"));
            out = QVariant(peek() == '1');
            ++m_pos;
            return true;
        case 'S': {
            QString t;
            if (!text(kMaxTextBytes, t))
                return false;
            out = QVariant(t);
            return true;
        }
        default:
            --m_pos;
            return fail(QStringLiteral("unknown value kind"));
        }
    }

private:
    const QByteArray& m_data;
    qsizetype m_pos = 0;
    QString m_why;
};

bool readTable(Reader& in, const QString& asked, int maxRows, Table& table) {
    QString name;
    if (in.peek() == 'M') {
        if (!in.literal("M ") || !in.text(kMaxNameBytes, name) || !in.take('\n'))
            return false;
        // Names are compared exactly, case included, so the reply must echo the caller's spelling;
        // Reply::table later looks them up without regard to case.
        if (name != asked)
            return in.fail(QStringLiteral("table '%1' where '%2' was asked").arg(name, asked));
        table.name = name;
        return true;
    }
    int columnCount = 0, rowCount = 0;
    if (!in.literal("T ") || !in.text(kMaxNameBytes, name) || !in.take(' ') ||
        !in.count(kMaxColumns, columnCount) || !in.take(' ') || !in.count(maxRows, rowCount) ||
        !in.take('\n'))
        return false;
    if (name != asked)
        return in.fail(QStringLiteral("table '%1' where '%2' was asked").arg(name, asked));
    // The vectors are sized from declared counts that count() has already capped, so a reply
    // cannot make room for more than kMaxColumns columns or maxRows rows before any is read.
    std::vector<Snapshot::Column> columns(static_cast<size_t>(columnCount));
    for (Snapshot::Column& c : columns) {
        int type = 0;
        if (!in.literal("C ") || !in.count(0xFFFF, type) || !in.take(' ') ||
            !in.count(0xFFFF, c.definedSize) || !in.take(' ') || !in.text(kMaxNameBytes, c.name) ||
            !in.take('\n'))
            return false;
        if (std::find(std::begin(kTypes), std::end(kTypes), type) == std::end(kTypes))
            return in.fail(QStringLiteral("unknown column type %1").arg(type));
        if (c.name.isEmpty())
            return in.fail(QStringLiteral("column without a name"));
        c.type = type;
    }
    std::vector<std::vector<QVariant>> rows(static_cast<size_t>(rowCount));
    for (std::vector<QVariant>& row : rows) {
        if (!in.take('R'))
            return false;
        // Each R line must carry exactly columnCount values, each after a space: a short row fails
        // at the space expected before the next value, a long one at the newline.
        row.resize(size_t(columnCount));
        for (QVariant& v : row)
            if (!in.take(' ') || !in.value(v))
                return false;
        if (!in.take('\n'))
            return false;
    }
    table.name = name;
    table.found = true;
    table.rows = std::make_shared<Snapshot>(std::move(columns), std::move(rows));
    return true;
}

// Reads up to 16 lowercase letters as the reason word, then the table text and a row number up to
// INT_MAX; the word must be in kRefusalWords and the table one of the asked names, compared
// case-sensitively.
bool readRefusal(Reader& in, const QStringList& tables, Reply& out) {
    QByteArray word;
    if (!in.literal("F "))
        return false;
    while (!in.atEnd() && in.peek() >= 'a' && in.peek() <= 'z' && word.size() < 16) {
        word += in.peek();
        in.take(in.peek());
    }
    out.refusal = Refusal::None;
    for (const RefusalWord& w : kRefusalWords)
        if (word == w.word)
            out.refusal = w.refusal;
    if (out.refusal == Refusal::None)
        return in.fail(QStringLiteral("unknown refusal"));
    if (!in.take(' ') || !in.text(kMaxNameBytes, out.refusedTable) || !in.take(' ') ||
        !in.count(std::numeric_limits<int>::max(), out.refusedRow) || !in.take('\n'))
        return false;
    if (!tables.contains(out.refusedTable))
        return in.fail(QStringLiteral("refusal names a table that was not asked"));
    return true;
}

} // namespace

const Table* Reply::table(const QString& name) const {
    for (const Table& t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QByteArray write(const Reply& reply) {
    QByteArray out = kHeader;
    if (reply.refusal != Refusal::None) {
        for (const RefusalWord& w : kRefusalWords)
            if (w.refusal == reply.refusal)
                out += QByteArray("F ") + w.word + ' ';
        putText(out, reply.refusedTable);
        out += ' ' + QByteArray::number(reply.refusedRow) + '\n';
        return out + "E\n";
    }
    for (const Table& t : reply.tables) {
        if (!t.found || !t.rows) {
            out += "M ";
            putText(out, t.name);
            out += '\n';
            continue;
        }
        const Snapshot& s = *t.rows;
        out += "T ";
        putText(out, t.name);
        out += ' ' + QByteArray::number(s.columnCount()) + ' ' +
               QByteArray::number(s.recordCount()) + '\n';
        for (int c = 0; c < s.columnCount(); ++c) {
            out += "C " + QByteArray::number(s.column(c).type) + ' ' +
                   QByteArray::number(s.column(c).definedSize) + ' ';
            putText(out, s.columnName(c));
            out += '\n';
        }
        for (int r = 0; r < s.recordCount(); ++r) {
            out += 'R';
            for (int c = 0; c < s.columnCount(); ++c) {
                out += ' ';
                putValue(out, s.value(r, c));
            }
            out += '\n';
        }
    }
    return out + "E\n";
}

// The reply is built in a local and moved into out only on success, so a failed parse leaves out
// untouched. An F line right after the header is the whole answer; otherwise one table is read per
// asked name, in order, stopping at the first failure.
bool parse(const QByteArray& data, const QStringList& tables, int maxRows, Reply& out,
           QString& why) {
    Reader in(data);
    Reply reply;
    bool ok = in.literal(kHeader.constData());
    if (ok && in.peek() == 'F') {
        ok = readRefusal(in, tables, reply);
    } else {
        for (const QString& asked : tables) {
            if (!ok)
                break;
            Table t;
            ok = readTable(in, asked, maxRows, t);
            reply.tables.push_back(std::move(t));
        }
    }
    // The reply must end with "E\n" at its last byte; any byte after it fails with "bytes after
    // the end".
    ok = ok && in.literal("E\n");
    if (ok && !in.atEnd())
        ok = in.fail(QStringLiteral("bytes after the end"));
    if (!ok) {
        why = in.why();
        return false;
    }
    out = std::move(reply);
    why.clear();
    return true;
}

} // namespace ForeignExchange
