#include "web/resultsserver.h"

#include "lists/listquery.h"
#include "web/resultspages.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>

static void initWebResources() {
    Q_INIT_RESOURCE(web);
}

namespace {

// Compact JSON with the characters of markup written as escapes: the same strings to a JSON
// reader, and nothing a browser could take for HTML should it ever show the document as a page.
QByteArray jsonBytes(const QJsonDocument& document) {
    QByteArray bytes = document.toJson(QJsonDocument::Compact);
    bytes.replace('<', "\\u003c").replace('>', "\\u003e").replace('&', "\\u0026");
    return bytes;
}

const QByteArray kHtml = "text/html; charset=utf-8";
const QByteArray kJson = "application/json";

// "/stig/2/klass/3" -> trail 2, part "klass", 3.
struct Route {
    bool json = false;
    QString kind; // "index", "klass", "kvar", "tavla", "static", "trails"
    long stig = 0;
    int klass = 0;
    QString file;
};

std::optional<Route> parse(const QString& path) {
    Route r;
    QStringList parts = path.split(QLatin1Char('/'));
    if (parts.value(0) != QString())
        return std::nullopt;
    parts.removeFirst();
    if (parts == QStringList{QString()}) {
        r.kind = QStringLiteral("index");
        return r;
    }
    if (parts.value(0) == QLatin1String("static") && parts.size() == 2) {
        if (parts.at(1) == QLatin1String("trails.css"))
            r.kind = QStringLiteral("trails");
        else if (parts.at(1) == QLatin1String("page.css") ||
                 parts.at(1) == QLatin1String("page.js"))
            r.kind = QStringLiteral("static"), r.file = parts.at(1);
        else
            return std::nullopt;
        return r;
    }
    if (parts.value(0) == QLatin1String("json")) {
        r.json = true;
        parts.removeFirst();
        if (parts == QStringList{QStringLiteral("index")}) {
            r.kind = QStringLiteral("index");
            return r;
        }
    }
    auto number = [](const QString& text, long low, long high) -> long {
        bool ok = false;
        const long n = text.toLong(&ok);
        // Digits only: "+1", " 1" and "01" name no page.
        if (!ok || text.isEmpty() || !text.front().isDigit() || text.startsWith(QLatin1Char('0')))
            return 0;
        return n >= low && n <= high ? n : 0;
    };
    if (parts.value(0) != QLatin1String("stig") || parts.size() < 3)
        return std::nullopt;
    r.stig = number(parts.at(1), 1, 4);
    if (r.stig == 0)
        return std::nullopt;
    if (parts.size() == 3 &&
        (parts.at(2) == QLatin1String("kvar") || parts.at(2) == QLatin1String("tavla"))) {
        r.kind = parts.at(2);
        return r;
    }
    if (parts.size() == 4 && parts.at(2) == QLatin1String("klass")) {
        r.klass = int(number(parts.at(3), 1, ListQuery::kClassCount));
        if (r.klass == 0)
            return std::nullopt;
        r.kind = QStringLiteral("klass");
        return r;
    }
    return std::nullopt;
}

} // namespace

ResultsServer::ResultsServer(std::shared_ptr<ResultsSource> source, QString programDir,
                             const BoundedTcpServer::Limits& limits, QObject* parent)
    : QAbstractHttpServer(parent), m_source(std::move(source)), m_reader(std::move(programDir)),
      m_tcp(new BoundedTcpServer(limits, this)) {
    initWebResources();
}

ResultsServer::~ResultsServer() = default;

bool ResultsServer::start(const QHostAddress& address, quint16 port, QString& errorText) {
    if (!m_tcp->listen(address, port)) {
        errorText = m_tcp->errorString();
        return false;
    }
    bind(m_tcp);
    return true;
}

quint16 ResultsServer::port() const {
    return m_tcp->serverPort();
}

void ResultsServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    send(request, socket, 404, {{"Content-Type", kHtml}},
         ResultsPages::messageHtml(QStringLiteral("Sidan finns inte"),
                                   QStringLiteral("Det finns ingen sådan lista.")));
}

bool ResultsServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const auto method = request.method();
    if (method != QHttpServerRequest::Method::Get && method != QHttpServerRequest::Method::Head) {
        // The page has no way to change anything.
        send(request, socket, 405, {{"Allow", "GET, HEAD"}, {"Content-Type", kHtml}},
             ResultsPages::messageHtml(QStringLiteral("Metoden är inte tillåten"),
                                       QStringLiteral("Sidan kan bara läsas.")));
        return true;
    }
    const QString path = request.url().path();
    const auto route = parse(path);
    if (!route) {
        missingHandler(request, socket);
        return true;
    }

    QString version;
    if (route->kind != QLatin1String("static")) {
        m_reader.setDatabase(m_source->database());
        const auto v = m_reader.version();
        if (!v) {
            send(request, socket, 503, {{"Content-Type", kHtml}, {"Retry-After", "5"}},
                 ResultsPages::messageHtml(QStringLiteral("Resultaten kan inte läsas"),
                                           QStringLiteral("Databasen är inte öppen just nu.")));
            return true;
        }
        version = *v;
    }
    if (route->json && beforeJson)
        beforeJson(path);

    const Answer a = answer(path, version);
    const QByteArray etag = '"' +
                            (a.followsDatabase ? QByteArray("d-") + version.toLatin1()
                                               : QByteArray("s-" VIZA_VERSION)) +
                            '"';
    QList<std::pair<QByteArray, QByteArray>> headers{{"Cache-Control", "no-cache"}};
    if (a.status == 200)
        headers.append({"ETag", etag});
    const QByteArray match = request.value("if-none-match");
    if (a.status == 200 && !match.isEmpty()) {
        for (const QByteArray& tag : match.split(',')) {
            if (tag.trimmed() == etag || tag.trimmed() == "W/" + etag) {
                send(request, socket, 304, headers, QByteArray());
                return true;
            }
        }
    }
    headers.append({"Content-Type", a.type});
    send(request, socket, a.status, headers, a.body);
    return true;
}

ResultsServer::Answer ResultsServer::answer(const QString& path, const QString& version) {
    if (version != m_cacheVersion) {
        m_cache.clear();
        m_cacheVersion = version;
    }
    auto cached = m_cache.constFind(path);
    if (cached != m_cache.constEnd())
        return *cached;
    Answer a = build(path, version);
    if (a.status == 200)
        m_cache.insert(path, a);
    return a;
}

ResultsServer::Answer ResultsServer::build(const QString& path, const QString& version) {
    const Route route = *parse(path);
    Answer a;
    a.type = route.json ? kJson : kHtml;
    if (route.kind == QLatin1String("static")) {
        QFile file(QStringLiteral(":/web/") + route.file);
        file.open(QIODevice::ReadOnly);
        a.body = file.readAll();
        a.type = route.file.endsWith(QLatin1String(".js")) ? "text/javascript; charset=utf-8"
                                                           : "text/css; charset=utf-8";
        a.followsDatabase = false;
        return a;
    }
    const CompetitionInfo info = m_reader.competition();
    auto failed = [&] {
        Answer e;
        e.status = 503;
        e.type = kHtml;
        e.body = ResultsPages::messageHtml(QStringLiteral("Resultaten kan inte läsas"),
                                           QStringLiteral("Försök igen om en stund."));
        return e;
    };
    if (route.kind == QLatin1String("trails")) {
        a.type = "text/css; charset=utf-8";
        a.body = ResultsPages::trailStyles(info);
        return a;
    }
    if (route.kind == QLatin1String("index")) {
        QList<TrailCounts> counts;
        for (const TrailInfo& t : info.trails) {
            const auto c = m_reader.counts(t.stigID);
            if (!c)
                return failed();
            counts << *c;
        }
        a.body = route.json ? jsonBytes(ResultsPages::indexJson(counts, version))
                            : ResultsPages::indexHtml(info, counts, version);
        return a;
    }
    const TrailInfo* trail = info.trail(route.stig);
    if (!trail) {
        a.status = 404;
        a.type = kHtml;
        a.body = ResultsPages::messageHtml(QStringLiteral("Sidan finns inte"),
                                           QStringLiteral("Det finns ingen sådan stig."));
        return a;
    }
    const QString jsonPath = QStringLiteral("/json") + path;
    if (route.kind == QLatin1String("tavla")) {
        QList<ResultsPages::DisplayClass> classes;
        for (int position : m_reader.displayClasses(route.stig)) {
            auto rows = m_reader.list(route.stig, position, info);
            if (!rows)
                return failed();
            classes.append({position, *rows});
        }
        a.body = route.json ? jsonBytes(ResultsPages::displayJson(info, *trail, classes, version))
                            : ResultsPages::displayHtml(info, *trail, classes, jsonPath, version);
        return a;
    }
    const int position =
        route.kind == QLatin1String("kvar") ? ListQuery::kOnTrailPosition : route.klass - 1;
    auto rows = m_reader.list(route.stig, position, info);
    if (!rows)
        return failed();
    a.body = route.json ? jsonBytes(ResultsPages::listJson(info, position, *rows, version))
                        : ResultsPages::listHtml(info, *trail, position, *rows, jsonPath, version);
    return a;
}

void ResultsServer::send(const QHttpServerRequest& request, QTcpSocket* socket, int status,
                         const QList<std::pair<QByteArray, QByteArray>>& headers,
                         const QByteArray& body) {
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode(status));
    for (const auto& [key, value] : headers)
        responder.writeHeader(key, value);
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("Referrer-Policy", "no-referrer");
    responder.writeHeader("Content-Security-Policy",
                          "default-src 'self'; frame-ancestors 'none'; form-action 'none'");
    const bool noBody = request.method() == QHttpServerRequest::Method::Head || status == 304;
    if (status != 304)
        responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    responder.writeBody(noBody ? QByteArray() : body);
}
