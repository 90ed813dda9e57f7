/*
 * Lays out and paints printed lists. Each page has a header with club, trail and web line, a
 * title, column captions above a rule, one page's slice of rows, and a footer with page number,
 * date line and product line. Rows per page come from PageLayout for the page height, so pageCount
 * and draw agree when given the same height. Positions are worked out in twips and converted to
 * device units through the PageTarget. draw stops early on maxPages, on a false progress answer,
 * or when the target cannot start a new page.
 */
#include "lists/listprint.h"

#include "platform/widgets/colors.h"
#include "platform/widgets/paging.h"

QString ListPrint::productLine() {
    return QStringLiteral("Vovize Viza - www.vovizeviza.se");
}

QString ListPrint::fontFamily() {
    return QStringLiteral("DejaVu Sans Condensed");
}

QFont ListPrint::font(double points) {
    QFont f(fontFamily());
    // Sizes below one point are raised to 1, so a setting of 0 or 0.5 still gives a drawable font;
    // every list font is bold.
    f.setPointSizeF(points < 1 ? 1 : points);
    f.setBold(true);
    return f;
}

// Uses the same rowsPerPage and pageCount calls as draw, so the number matches the pages draw
// would produce for this height.
int ListPrint::pageCount(const ListPrintJob& job, double pageHeightTwips) {
    return PageLayout::pageCount(int(job.rows.size()),
                                 PageLayout::rowsPerPage(pageHeightTwips, job.settings));
}

int ListPrint::draw(PageTarget& target, const ListPrintJob& job, int maxPages,
                    const std::function<bool(int, int)>& progress) {
    const PageLayout::Settings& s = job.settings;
    const QRectF area = target.area();
    const double pageW = target.toTwips(area.width());
    const double pageH = target.toTwips(area.height());
    const int perPage = PageLayout::rowsPerPage(pageH, s);
    const int pages = PageLayout::pageCount(int(job.rows.size()), perPage);
    // X and Y turn a twips offset from the printable area's top-left corner into device
    // coordinates inside that area.
    auto X = [&](double twips) { return area.left() + target.fromTwips(twips); };
    auto Y = [&](double twips) { return area.top() + target.fromTwips(twips); };
    const double left = s.left;
    const double right = pageW - s.right;

    QList<bool> fixed;
    for (const ListRows::PrintColumn& c : job.columns)
        fixed << c.fixed;
    // Each column gets a box between the left and right margins; columnBoxes receives only the
    // per-column fixed flags and the span to share.
    const QList<PageLayout::Box> boxes = PageLayout::columnBoxes(fixed, left, right - left);

    const QFont heading = font(s.headingPt);
    const QFont list = font(s.listPt);
    const QFont header = font(9);
    const QFont footer = font(8);
    const QColor grey = bgrColor(0x888888);

    // Vertical positions: header, web address 1.5 list-font heights lower, title, captions
    // with their rule, then the rows; the footer ends at the bottom margin.
    const double headerTop = s.top;
    // Example: with a 10-point list font the web line starts 300 twips below the header.
    const double webTop = headerTop + 30 * s.listPt;
    const double titleTop = webTop + 200;
    // The title takes 20 twips per heading point plus a 40-twip gap; a 16-point heading puts the
    // captions 360 twips below the title's top.
    const double captionTop = titleTop + 20 * s.headingPt + 40;
    const double ruleY = captionTop + PageLayout::rowHeight(s) + 20;
    const double rowsTop = ruleY + 20;
    const double footerTop = pageH - s.bottom - 200;

    QPainter& p = target.painter();
    int drawn = 0;
    for (int n = 1; n <= pages; ++n) {
        // A negative maxPages means no limit; 0 draws nothing and returns 0.
        if (maxPages >= 0 && drawn >= maxPages)
            break;
        // Progress is asked before anything is drawn for page n, so a false answer leaves that
        // page untouched.
        if (progress && !progress(n, pages))
            break;
        // The first page uses the target's current page; newPage is called only between pages. If
        // it fails, the pages already drawn are still counted.
        if (drawn > 0 && !target.newPage())
            break;
        ++drawn;
        p.setPen(Qt::black);
        p.setFont(header);
        drawTextTop(p, QPointF(X(left), Y(headerTop)), job.club);
        drawTextTopRight(p, X(right), Y(headerTop), job.trail);
        p.setPen(grey);
        drawTextTop(p, QPointF(X(left), Y(webTop)), job.web);
        p.setPen(Qt::black);
        p.setFont(heading);
        drawTextTop(p, QPointF(X(left), Y(titleTop)), job.title);

        p.setFont(list);
        // Text is shortened to the box width as measured with the painter's current font, so
        // captions and rows are fitted in the list font; text that shortens to nothing is not
        // drawn.
        auto cell = [&](int col, double top, const QString& text) {
            const PageLayout::Box& b = boxes.at(col);
            const double width = target.fromTwips(b.width);
            const QString fitted =
                PageLayout::shorten(text, width, [&](const QString& t) { return textWidth(p, t); });
            if (!fitted.isEmpty())
                drawTextTop(p, QPointF(X(b.x), Y(top)), fitted);
        };
        for (int c = 0; c < job.columns.size(); ++c)
            cell(c, captionTop, job.columns.at(c).caption);
        QPen rule(Qt::black);
        // The rule under the captions is 15 twips wide, converted to device units like every other
        // measure.
        rule.setWidthF(target.fromTwips(15));
        p.setPen(rule);
        p.drawLine(QPointF(X(left), Y(ruleY)), QPointF(X(right), Y(ruleY)));
        p.setPen(Qt::black);

        // Example: with 40 rows per page, page 2 covers rows 40 to 79, and last is clamped to the
        // row count on the final page.
        const int first = (n - 1) * perPage;
        const int last = std::min<int>(first + perPage, int(job.rows.size()));
        for (int r = first; r < last; ++r) {
            const double top = rowsTop + (r - first) * PageLayout::rowHeight(s);
            const QStringList& cells = job.rows.at(r);
            // Cells beyond the number of column boxes are ignored, and a row with fewer cells
            // leaves its remaining columns blank.
            for (int c = 0; c < cells.size() && c < boxes.size(); ++c)
                cell(c, top, cells.at(c));
        }

        p.setFont(footer);
        const QString pageText = QStringLiteral("Sida ") + QString::number(n) +
                                 QStringLiteral(" av ") + QString::number(pages);
        drawTextTop(p, QPointF(X(left), Y(footerTop)), pageText);
        drawTextTopRight(p, X(right), Y(footerTop), job.dateLine);
        p.setPen(grey);
        // The product line is centred between the margins in grey; the pen goes back to black for
        // the next page.
        drawTextTopCentred(p, X((left + right) / 2), Y(footerTop), productLine());
        p.setPen(Qt::black);
    }
    // This can be fewer than the job's page count when maxPages, progress or newPage stopped the
    // loop.
    return drawn;
}
