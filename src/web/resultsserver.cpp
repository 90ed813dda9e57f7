/*
 * Serves the results page over HTTP. Each request target is cut down to a path, parsed into a
 * ResultsRoute and answered from a cache keyed by the route's key. answerFor checks the method and
 * the route, points the reader at the source's current database and reads its version, then calls
 * answer, which looks up or builds the page and attaches its ETag and headers. build reads the
 * competition and its lists through ResultsReader and has ResultsPages turn them into HTML or
 * JSON. The BoundedTcpServer calls respond for each request.
 */
#include "web/resultsserver.h"

#include "platform/files.h"
#include "results/listquery.h"
#include "web/resultspages.h"

#include <QFile>
#include <QScopeGuard>

// Registers the "web" resource collection so that build can open files under ":/web/". The
// constructor calls it.
static void initWebResources() {
    Q_INIT_RESOURCE(web);
}

// "/stig/2/klass/3" -> trail 2, part "klass", 3.
struct ResultsRoute {
    bool json = false;
    QString kind; // "index", "klass", "kvar", "tavla", "static", "trails"
    long stig = 0;
    int klass = 0;
    QString file;
    // The one spelling of the page's path, without "/json": the key of its cached answer.
    QString path() const {
        if (kind == QLatin1String("index"))
            return QStringLiteral("/");
        if (kind == QLatin1String("trails"))
            return QStringLiteral("/static/trails.css");
        if (kind == QLatin1String("static"))
            return QStringLiteral("/static/") + file;
        QString p = QStringLiteral("/stig/") + QString::number(stig) + QLatin1Char('/') + kind;
        if (kind == QLatin1String("klass"))
            p += QLatin1Char('/') + QString::number(klass);
        return p;
    }
    // The HTML and JSON forms of a page get different keys, so they are cached apart. The JSON
    // index is "/json/index" rather than "/json/", the one spelling parse accepts for it.
    QString key() const {
        if (!json)
            return path();
        return kind == QLatin1String("index") ? QStringLiteral("/json/index")
                                              : QStringLiteral("/json") + path();
    }
};

namespace {

// Compact JSON with the characters of markup written as escapes: the same strings to a JSON
// reader, and nothing a browser could take for HTML should it ever show the document as a page.
QByteArray jsonBytes(const QJsonDocument& document) {
    // In JSON these three characters can only occur inside strings, so replacing them across the
    // whole text changes no structure.
    QByteArray bytes = document.toJson(QJsonDocument::Compact);
    bytes.replace('<', "\\u003c").replace('>', "\\u003e").replace('&', "\\u0026");
    return bytes;
}

const QByteArray kHtml = "text/html; charset=utf-8";
const QByteArray kJson = "application/json; charset=utf-8";

// A route number: ASCII digits only, no leading zero, within its range; 0 when not.
long routeNumber(const QString& text, long low, long high) {
    // The four-digit cap keeps n far from overflow before the range test. Rejecting a leading zero
    // gives each number one spelling, so "03" can't make a second cache entry for page 3. A number
    // out of range, such as "12" against 1..4, also gives 0.
    if (text.isEmpty() || text.size() > 4 || text.front() == QLatin1Char('0'))
        return 0;
    long n = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        n = n * 10 + (c.unicode() - '0');
    }
    return n >= low && n <= high ? n : 0;
}

std::optional<ResultsRoute> parse(const QString& path) {
    ResultsRoute r;
    // "/stig/2/klass/3" splits into "", "stig", "2", "klass", "3". The leading empty part shows
    // the path began with '/', and it is then dropped. "/" leaves just one empty part, which is
    // the index.
    QStringList parts = path.split(QLatin1Char('/'));
    if (parts.value(0) != QString())
        return std::nullopt;
    parts.removeFirst();
    if (parts == QStringList{QString()}) {
        r.kind = QStringLiteral("index");
        return r;
    }
    // Only the three named files are served. Any other name under "/static" is a 404.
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
    // The "/json" part is dropped and the rest is parsed like an HTML route. "/json" alone,
    // "/json/" and "/json/static/..." all fall through to the "stig" test and fail.
    if (parts.value(0) == QLatin1String("json")) {
        r.json = true;
        parts.removeFirst();
        if (parts == QStringList{QStringLiteral("index")}) {
            r.kind = QStringLiteral("index");
            return r;
        }
    }
    if (parts.value(0) != QLatin1String("stig") || parts.size() < 3)
        return std::nullopt;
    // Only the range is checked here. build answers 404 when the competition has no trail with
    // that number.
    r.stig = routeNumber(parts.at(1), 1, 4);
    if (r.stig == 0)
        return std::nullopt;
    if (parts.size() == 3 &&
        (parts.at(2) == QLatin1String("kvar") || parts.at(2) == QLatin1String("tavla"))) {
        r.kind = parts.at(2);
        return r;
    }
    if (parts.size() == 4 && parts.at(2) == QLatin1String("klass")) {
        // The class in the path counts from 1. build turns it into list position klass - 1.
        r.klass = int(routeNumber(parts.at(3), 1, ListQuery::kClassCount));
        if (r.klass == 0)
            return std::nullopt;
        r.kind = QStringLiteral("klass");
        return r;
    }
    return std::nullopt;
}

// The path of a request target: the query goes, "%xx" is decoded, and an absolute form
// ("http://host/path") gives its path. Empty when the target is no path.
QString targetPath(const QByteArray& target) {
    QByteArray t = target;
    const qsizetype query = t.indexOf('?');
    if (query >= 0)
        t.truncate(query);
    if (t.startsWith("http://") || t.startsWith("https://")) {
        const qsizetype slash = t.indexOf('/', t.indexOf("//") + 2);
        t = slash < 0 ? QByteArray("/") : t.mid(slash);
    }
    if (!t.startsWith('/'))
        return QString();
    return QString::fromUtf8(QByteArray::fromPercentEncoding(t));
}

// Each pair becomes "Key: value\r\n". The fixed headers go last in every block, including the 304
// block and the error pages.
QByteArray headerLines(const QList<std::pair<QByteArray, QByteArray>>& headers) {
    QByteArray out;
    for (const auto& [key, value] : headers)
        out += key + ": " + value + "\r\n";
    // The same on every answer.
    out += "X-Content-Type-Options: nosniff\r\n"
           "Referrer-Policy: no-referrer\r\n"
           "Content-Security-Policy: default-src 'self'; frame-ancestors 'none'; form-action "
           "'none'\r\n";
    return out;
}

} // namespace

ResultsServer::ResultsServer(std::shared_ptr<ResultsSource> source, QString programDir,
                             const BoundedTcpServer::Limits& limits, QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_reader(std::move(programDir)),
      m_tcp(new BoundedTcpServer(
          limits, [this](const HttpRequest& request) { return respond(request); }, this)) {
    initWebResources();
}

ResultsServer::~ResultsServer() = default;

bool ResultsServer::start(const QHostAddress& address, quint16 port, QString& errorText) {
    // errorText is only written when listening fails.
    if (!m_tcp->listen(address, port)) {
        errorText = m_tcp->errorString();
        return false;
    }
    return true;
}

quint16 ResultsServer::port() const {
    return m_tcp->serverPort();
}

HttpReply ResultsServer::message(int status, const QString& title, const QString& text,
                                 const QList<std::pair<QByteArray, QByteArray>>& extra) {
    QList<std::pair<QByteArray, QByteArray>> headers = extra;
    headers.append({"Content-Type", kHtml});
    return {status, headerLines(headers), ResultsPages::messageHtml(title, text)};
}

HttpReply ResultsServer::respond(const HttpRequest& request) {
    // GET and HEAD build the same answer, so both carry the same status and headers. Only the head
    // flag of the reply differs.
    HttpReply a = answerFor(request);
    a.head = request.method == "HEAD";
    return a;
}

HttpReply ResultsServer::answerFor(const HttpRequest& request) {
    // Any other method gets 405 with an Allow header, before the target is looked at.
    if (request.method != "GET" && request.method != "HEAD") {
        // The page has no way to change anything.
        return message(405, QStringLiteral("Metoden är inte tillåten"),
                       QStringLiteral("Sidan kan bara läsas."), {{"Allow", "GET, HEAD"}});
    }
    const auto route = parse(targetPath(request.target));
    if (!route)
        return message(404, QStringLiteral("Sidan finns inte"),
                       QStringLiteral("Det finns ingen sådan lista."));

    // Where an open database file cannot be moved, the page holds it only while it answers, so
    // the program can set its local database aside (a rebuild, a new competition) at any time.
    const auto letGo = qScopeGuard([this] {
        // The guard runs on every return after it is made, including the 503 and 304 returns.
        if (!PlatformFiles::kOpenFilesCanMove)
            m_reader.letGo();
    });
    QString version;
    // Static files come from the resources, so they are answered without reading the database,
    // even when none is open.
    if (route->kind != QLatin1String("static")) {
        // The path is set again on each request, so the reader follows whatever the window side
        // last stored in the source.
        m_reader.setDatabase(m_source->database());
        const auto v = m_reader.version();
        if (!v)
            return message(503, QStringLiteral("Resultaten kan inte läsas"),
                           QStringLiteral("Databasen är inte öppen just nu."),
                           {{"Retry-After", "5"}});
        version = *v;
    }
    const QString key = route->key();
    if (route->json && beforeJson)
        beforeJson(key);

    const Answer& a = answer(*route, version);
    // Only 200 answers can become 304. If-None-Match may list several comma-separated tags. Each
    // tag is trimmed and matched either as is or with the weak "W/" prefix, so W/"d-<version>"
    // matches the ETag "d-<version>".
    if (a.status == 200 && !request.ifNoneMatch.isEmpty()) {
        for (const QByteArray& tag : request.ifNoneMatch.split(',')) {
            const QByteArray t = tag.trimmed();
            if (t == a.etag || t == "W/" + a.etag)
                return {304, a.notModifiedHeaders, QByteArray()};
        }
    }
    return {a.status, a.headers, a.body};
}

const ResultsServer::Answer& ResultsServer::answer(const ResultsRoute& route,
                                                   const QString& version) {
    // A change of version drops every cached page, so the cache only ever holds pages of one
    // database state.
    if (version != m_cacheVersion) {
        m_cache.clear();
        m_cacheVersion = version;
    }
    const QString key = route.key();
    auto cached = m_cache.constFind(key);
    if (cached != m_cache.constEnd())
        return *cached;
    Answer a = build(route, version);
    // Pages read from the database are tagged "d-" plus the version. Static files are tagged "s-"
    // plus VIZA_VERSION, so their tag changes only with the program build.
    a.etag = '"' +
             (a.followsDatabase ? QByteArray("d-") + version.toLatin1()
                                : QByteArray("s-" VIZA_VERSION)) +
             '"';
    // "no-cache" makes the browser ask again each time, and the ETag lets an unchanged page come
    // back as 304.
    QList<std::pair<QByteArray, QByteArray>> headers{{"Cache-Control", "no-cache"}};
    if (a.status == 200)
        headers.append({"ETag", a.etag});
    // This block is taken before Content-Type is added, so a 304 carries only Cache-Control, ETag
    // and the fixed headers.
    a.notModifiedHeaders = headerLines(headers);
    headers.append({"Content-Type", a.type});
    a.headers = headerLines(headers);
    // Only pages that exist are kept: a miss costs a build, never memory.
    if (a.status != 200) {
        // m_miss is overwritten by the next miss. answerFor copies from it before returning.
        m_miss = a;
        return m_miss;
    }
    // The reference into the hash stays valid until the cache is next changed.
    return *m_cache.insert(key, a);
}

ResultsServer::Answer ResultsServer::build(const ResultsRoute& route, const QString& version) {
    Answer a;
    a.type = route.json ? kJson : kHtml;
    // The content type follows the file's extension: ".js" is JavaScript, anything else CSS.
    if (route.kind == QLatin1String("static")) {
        QFile file(QStringLiteral(":/web/") + route.file);
        file.open(QIODevice::ReadOnly);
        a.body = file.readAll();
        a.type = route.file.endsWith(QLatin1String(".js")) ? "text/javascript; charset=utf-8"
                                                           : "text/css; charset=utf-8";
        a.followsDatabase = false;
        return a;
    }
    // The competition is read once per build and shared by every list of the page.
    const CompetitionInfo info = m_reader.competition();
    auto failed = [&] {
        // A failed read gives 503. Since it isn't 200, answer doesn't cache it, and the next
        // request tries again.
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
        // The index counts each trail of the competition. If any one count fails, the whole page
        // is a 503.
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
    // For example, "/json/stig/2/klass/3". The HTML builders are given the path of the page's JSON
    // form.
    const QString jsonPath = QStringLiteral("/json") + route.path();
    if (route.kind == QLatin1String("tavla")) {
        QList<ResultsPages::DisplayClass> classes;
        // The display holds one list per class that displayClasses returns, in its order. One
        // failed list fails the page.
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
    // "kvar" asks for the list of shooters still out. A class route maps class 3 in the path to
    // position 2.
    const int position =
        route.kind == QLatin1String("kvar") ? ListQuery::kOnTrailPosition : route.klass - 1;
    auto rows = m_reader.list(route.stig, position, info);
    if (!rows)
        return failed();
    a.body = route.json ? jsonBytes(ResultsPages::listJson(info, position, *rows, version))
                        : ResultsPages::listHtml(info, *trail, position, *rows, jsonPath, version);
    return a;
}
