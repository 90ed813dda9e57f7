#include "web/httprequest.h"

#include <QList>

#include <algorithm>
#include <cstring>

namespace {

bool isTokenChar(unsigned char c) {
    if (c >= '0' && c <= '9')
        return true;
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')
        return true;
    return c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool isToken(const char* s, qsizetype n) {
    if (n == 0)
        return false;
    for (qsizetype i = 0; i < n; ++i)
        if (!isTokenChar(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

bool sameName(const char* s, qsizetype n, const char* lower) {
    const qsizetype m = qsizetype(std::strlen(lower));
    if (n != m)
        return false;
    for (qsizetype i = 0; i < n; ++i)
        if (char(s[i] | 0x20) != lower[i] && s[i] != lower[i])
            return false;
    return true;
}

QByteArray trimmedValue(const char* s, qsizetype n) {
    while (n > 0 && (*s == ' ' || *s == '\t'))
        ++s, --n;
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t'))
        --n;
    return QByteArray(s, n);
}

// A Content-Length value: digits only, at most 18 of them (no sign, no list, no overflow).
bool lengthValue(const QByteArray& v, qint64& out) {
    if (v.isEmpty() || v.size() > 18)
        return false;
    qint64 n = 0;
    for (const char c : v) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    out = n;
    return true;
}

bool hasToken(const QByteArray& list, const char* lower) {
    for (const QByteArray& part : list.split(',')) {
        const QByteArray t = part.trimmed();
        if (sameName(t.constData(), t.size(), lower))
            return true;
    }
    return false;
}

} // namespace

HttpRequestReader::Result HttpRequestReader::fail(int status) {
    m_error = status;
    m_buffer = QByteArray();
    m_start = m_scanned = 0;
    m_lines = 0;
    return Result::Error;
}

HttpRequestReader::Result HttpRequestReader::next(HttpRequest& request) {
    if (m_error)
        return Result::Error;
    const char* b = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    // A blank line or two before a request is allowed (some clients end a body with one);
    // they count toward the request.
    qsizetype first = m_start;
    while (first < size && (b[first] == '\r' || b[first] == '\n'))
        ++first;
    if (first - m_start > 8)
        return fail(400);
    if (first == size) {
        m_scanned = size - m_start;
        return Result::NeedMore;
    }
    // The blank line that ends the header: "\n\r\n" or "\n\n". Each byte is looked at once,
    // however the request arrives.
    qsizetype end = -1; // first byte after the header
    qsizetype i = std::max(first, m_start + m_scanned);
    for (; i < size; ++i) {
        // The bounds apply byte by byte, so a request is refused the same way however its
        // bytes were split.
        if (i - m_start >= m_limits.maxRequestBytes)
            return fail(413);
        if (b[i] != '\n')
            continue;
        ++m_lines;
        if ((i - 1 >= first && b[i - 1] == '\n') ||
            (i - 2 >= first && b[i - 1] == '\r' && b[i - 2] == '\n')) {
            end = i + 1;
            break;
        }
        // Too many lines already: no need to wait for the end.
        if (m_lines > m_limits.maxHeaderLines + 1)
            return fail(431);
    }
    if (end < 0) {
        m_scanned = size - m_start;
        if (m_scanned > m_limits.maxRequestBytes)
            return fail(413);
        return Result::NeedMore;
    }
    if (end - m_start > m_limits.maxRequestBytes)
        return fail(413);

    request = HttpRequest();
    bool http10 = false;
    int hosts = 0;
    int lines = 0;
    qint64 contentLength = -1;
    bool transferEncoding = false;
    QByteArray connection;
    qsizetype lineStart = first;
    while (lineStart < end) {
        qsizetype lineEnd = lineStart;
        while (b[lineEnd] != '\n')
            ++lineEnd;
        const qsizetype next = lineEnd + 1;
        if (lineEnd > lineStart && b[lineEnd - 1] == '\r')
            --lineEnd;
        const char* line = b + lineStart;
        const qsizetype n = lineEnd - lineStart;
        lineStart = next;
        if (n == 0)
            break; // the blank line
        // No control characters but TAB (a NUL, a lone CR) anywhere in the header.
        for (qsizetype k = 0; k < n; ++k) {
            const auto c = static_cast<unsigned char>(line[k]);
            if ((c < 0x20 && c != '\t') || c == 0x7f)
                return fail(400);
        }
        if (++lines > m_limits.maxHeaderLines + 1)
            return fail(431);
        if (lines == 1) {
            // METHOD SP target SP HTTP/1.x
            const char* sp1 = static_cast<const char*>(std::memchr(line, ' ', size_t(n)));
            if (!sp1)
                return fail(400);
            const qsizetype methodLength = sp1 - line;
            const char* rest = sp1 + 1;
            const qsizetype restLength = n - methodLength - 1;
            const char* sp2 = static_cast<const char*>(std::memchr(rest, ' ', size_t(restLength)));
            if (!sp2 || !isToken(line, methodLength))
                return fail(400);
            const qsizetype targetLength = sp2 - rest;
            const QByteArray version(sp2 + 1, restLength - targetLength - 1);
            if (targetLength == 0 || version.contains(' '))
                return fail(400);
            for (qsizetype k = 0; k < targetLength; ++k)
                if (static_cast<unsigned char>(rest[k]) >= 0x80 || rest[k] == '\t')
                    return fail(400);
            if (version == "HTTP/1.1")
                http10 = false;
            else if (version == "HTTP/1.0")
                http10 = true;
            else if (version.size() == 8 && version.startsWith("HTTP/") && version.at(6) == '.')
                return fail(505);
            else
                return fail(400);
            request.method = QByteArray(line, methodLength);
            request.target = QByteArray(rest, targetLength);
            continue;
        }
        // A header line: name ":" value; a folded line or a blank before the colon is refused.
        const char* colon = static_cast<const char*>(std::memchr(line, ':', size_t(n)));
        if (!colon || !isToken(line, colon - line))
            return fail(400);
        const qsizetype nameLength = colon - line;
        const char* value = colon + 1;
        const qsizetype valueLength = n - nameLength - 1;
        if (sameName(line, nameLength, "host")) {
            ++hosts;
        } else if (sameName(line, nameLength, "content-length")) {
            qint64 length = 0;
            if (!lengthValue(trimmedValue(value, valueLength), length))
                return fail(400);
            if (contentLength >= 0 && contentLength != length)
                return fail(400);
            contentLength = length;
        } else if (sameName(line, nameLength, "transfer-encoding")) {
            transferEncoding = true;
        } else if (sameName(line, nameLength, "connection")) {
            if (!connection.isEmpty())
                connection += ',';
            connection += trimmedValue(value, valueLength);
        } else if (sameName(line, nameLength, "if-none-match")) {
            if (!request.ifNoneMatch.isEmpty())
                request.ifNoneMatch += ", ";
            request.ifNoneMatch += trimmedValue(value, valueLength);
        }
    }
    if (hosts > 1 || (!http10 && hosts == 0))
        return fail(400);
    if (transferEncoding && contentLength >= 0)
        return fail(400);
    // The page takes no body: a request that announces one is refused before it is sent.
    if (transferEncoding || contentLength > 0)
        return fail(413);
    request.http10 = http10;
    if (http10)
        request.keepAlive = hasToken(connection, "keep-alive") && !hasToken(connection, "close");
    else
        request.keepAlive = !hasToken(connection, "close");

    m_start = end;
    m_scanned = 0;
    m_lines = 0;
    // What has been answered is let go of once the buffer is used up, or when it has grown.
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    } else if (m_start > 64 * 1024) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    return Result::Request;
}
