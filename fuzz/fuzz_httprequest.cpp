// libFuzzer target for the results page's request reader and its bounds. The first byte sets
// how many bytes arrive at a time; the rest is what a client sends. It stops on a reader that
// holds more than its bound while waiting, a request without method or target, or a reading
// that depends on how the bytes were split (the same bytes at once must give the same
// requests and the same end).

#include "web/httprequest.h"

#include <QList>
#include <cstdlib>

namespace {

struct Outcome {
    QList<QByteArray> requests; // method, target and flags of each, in turn
    int error = 0;
};

Outcome readAll(const QByteArray& bytes, qsizetype chunk) {
    const HttpRequestReader::Limits limits{2048, 20};
    HttpRequestReader reader(limits);
    Outcome out;
    for (qsizetype at = 0; at <= bytes.size() && out.error == 0; at += chunk) {
        reader.feed(bytes.constData() + at, std::min(chunk, bytes.size() - at));
        for (;;) {
            HttpRequest r;
            const auto result = reader.next(r);
            if (result == HttpRequestReader::Result::Error) {
                out.error = reader.errorStatus();
                break;
            }
            if (result == HttpRequestReader::Result::NeedMore) {
                if (reader.buffered() > limits.maxRequestBytes)
                    std::abort();
                break;
            }
            if (r.method.isEmpty() || r.target.isEmpty() || r.target.contains('\0') ||
                r.target.contains('\r') || r.target.contains('\n') || r.target.contains(' '))
                std::abort();
            out.requests << r.method + ' ' + r.target + ' ' + char('0' + r.keepAlive) +
                                char('0' + r.http10) + ' ' + r.ifNoneMatch;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const qsizetype chunk = 1 + data[0] % 64;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const Outcome split = readAll(bytes, chunk);
    const Outcome whole = readAll(bytes, bytes.size() + 1);
    if (split.requests != whole.requests || split.error != whole.error)
        std::abort();
    return 0;
}
