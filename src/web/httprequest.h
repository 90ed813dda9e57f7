#pragma once

#include <QByteArray>

// Reading HTTP/1.x requests from the bytes of one connection, for a server that answers GET and
// HEAD only. Every byte counts toward the bounds, and anything an honest browser would not send
// (a body, a malformed or ambiguous header) ends the connection with an error status: there is
// no body to read past, so nothing after an error could be told apart from a new request.
struct HttpRequest {
    QByteArray method; // as sent: "GET", "HEAD", ...
    QByteArray target; // the path and query as sent ("/stig/1/klass/1?x")
    bool keepAlive = true;
    bool http10 = false; // HTTP/1.0: kept alive only when asked for
    QByteArray ifNoneMatch;
};

class HttpRequestReader {
public:
    struct Limits {
        qsizetype maxRequestBytes = 16 * 1024; // request line and header together
        int maxHeaderLines = 100;
    };
    enum class Result { NeedMore, Request, Error };

    explicit HttpRequestReader(const Limits& limits) : m_limits(limits) {}

    // Adds bytes as they arrive.
    void feed(const char* data, qsizetype size) { m_buffer.append(data, size); }
    // How many bytes wait unparsed.
    qsizetype buffered() const { return m_buffer.size() - m_start; }
    // Takes the next whole request from what has arrived. After Error the status to answer
    // (400, 413, 431, 505) is in errorStatus() and the reader takes nothing more.
    Result next(HttpRequest& request);
    int errorStatus() const { return m_error; }
    // Something of a request has arrived that is not yet whole.
    bool inRequest() const { return buffered() > 0; }

private:
    Result fail(int status);

    Limits m_limits;
    QByteArray m_buffer;
    qsizetype m_start = 0;   // where the next request starts in m_buffer
    qsizetype m_scanned = 0; // how far past m_start no header end was found
    int m_lines = 0;         // line ends seen in that part
    int m_error = 0;
};
