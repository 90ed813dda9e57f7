/*
 * Computes the main window's layout from its outer size, clamped to minWidth and minHeight. The
 * point frame is computed first, and its row height h, row pitch p and fonts f and F are reused
 * for the statistics, status and registration controls. So every control scales with the window,
 * and the whole layout shifts when the point frame does. hagelstig chooses between two grids of
 * point fields. Any ControlGeometry member left empty keeps its design value.
 */
#include "desklayout/layout.h"

#include <algorithm>

namespace {

// Keeps every computed font at or above minFontPt.
double font(double pt) {
    return std::max(pt, MainLayout::minFontPt);
}

} // namespace

// At the minimum 9600 by 7200 twips, the point frame is 6060 high, 2649.6 wide and 6590.4 from the
// left. That gives f = 6060 * 0.061 / 40 ≈ 9.24 pt and F ≈ 10.56 pt.
MainLayout MainLayout::compute(const MainLayoutInput& in) {
    MainLayout L;
    const double W = std::max(in.width, minWidth);
    const double H = std::max(in.height, minHeight);

    // Point frame and the values derived from it.
    L.pointsBox.height = H - 1140;
    L.pointsBox.width = W * 0.276;
    L.pointsBox.left = W - *L.pointsBox.width - 360;
    const double PH = *L.pointsBox.height;
    const double PW = *L.pointsBox.width;
    const double h = PH * 0.051;
    const double lw = PW * 0.367;
    const double f = font(PH * 0.061 / 40);
    const double F = font(PH * 0.061 / 35);
    const double x0 = PW * 0.452;
    const double p = PH * 0.07;
    const double w = PW * 0.198;
    L.pointsBox.fontPt = f;

    // Captions 0 to 10 sit on rows 1 to 11, 60 twips lower than their fields. Caption 11 sits at
    // 12.7 p, near the total field at 0.881 PH, which is about 12.6 p.
    for (int i = 0; i <= 10; ++i) {
        auto& g = L.pointCaptions[size_t(i)];
        g.height = h;
        g.width = lw;
        g.fontPt = f;
        g.top = (i + 1) * p + 60;
    }
    L.pointCaptions[11].height = h;
    L.pointCaptions[11].width = lw;
    L.pointCaptions[11].fontPt = f;
    L.pointCaptions[11].top = 12.7 * p;

    // Two columns of ten fields, indexes 0 to 19, followed by the wide field 20. Indexes 21 to 40
    // are left empty, so those fields keep their design geometry.
    if (in.hagelstig) {
        for (int i = 0; i <= 19; ++i) {
            auto& g = L.pointEdits[size_t(i)];
            g.width = w;
            g.height = h;
            g.fontPt = f;
            g.tabIndex = 30 + i;
        }
        // This loop runs to i = 20, so the wide field 20 also gets left x0 and top 11 p here. The
        // block below sets only its size, font and tab order.
        for (int i = 0; i <= 20; i += 2) {
            L.pointEdits[size_t(i)].left = x0;
            L.pointEdits[size_t(i)].top = (i / 2 + 1) * p;
        }
        // Each odd field sits in the right column on the same row as the even field before it. For
        // example, i = 3 gets top 2 p, the same as field 2.
        for (int i = 1; i <= 19; i += 2) {
            L.pointEdits[size_t(i)].left = x0 + w + 45;
            L.pointEdits[size_t(i)].top = ((i - 1) / 2 + 1) * p;
        }
        auto& skilje = L.pointEdits[20];
        skilje.width = 2 * w + 45;
        skilje.height = h;
        skilje.fontPt = f;
        skilje.tabIndex = 50;
        L.totalEdit.left = x0;
        L.totalEdit.width = 2 * w + 45;
    } else {
        // Ten rows of four half-width fields, where field 4r + k is row r + 1, column k. For
        // example, field 39 is row 10, column 3. Tab order runs 30 to 69, then 70 for field 40.
        for (int i = 0; i <= 39; ++i) {
            auto& g = L.pointEdits[size_t(i)];
            g.width = w / 2;
            g.height = h;
            g.fontPt = f;
            g.tabIndex = 30 + i;
        }
        const double lefts[4] = {0.9 * x0, x0 + 0.4 * w, x0 + w, x0 + 1.6 * w};
        for (int r = 0; r <= 9; ++r) {
            for (int k = 0; k < 4; ++k) {
                auto& g = L.pointEdits[size_t(4 * r + k)];
                g.left = lefts[k];
                g.top = (r + 1) * p;
            }
        }
        auto& skilje = L.pointEdits[40];
        skilje.left = 0.9 * x0;
        skilje.top = 11 * p;
        skilje.width = 2.35 * w;
        skilje.height = h;
        skilje.fontPt = f;
        skilje.tabIndex = 70;
        L.totalEdit.left = 0.9 * x0;
        L.totalEdit.width = 2.35 * w;
    }
    L.totalEdit.height = h;
    L.totalEdit.top = PH * 0.881;
    L.totalEdit.fontPt = F;

    // Statistics frame.
    L.statisticsBox.height = H * 0.23;
    L.statisticsBox.top = H - *L.statisticsBox.height - 900;
    L.statisticsBox.left = W * 0.399;
    L.statisticsBox.width = W * 0.28;
    const double SW = *L.statisticsBox.width;
    const double aw = SW * 0.614;
    const double vw = SW * 0.371;
    const double vx = SW * 0.555;
    L.statisticsBox.fontPt = f;
    // Each count caption is at k p + h. Its value field is at k p + h / 1.2, which is h / 6
    // higher.
    for (int k = 0; k < 3; ++k) {
        auto& a = L.countCaptions[size_t(k)];
        a.fontPt = f;
        a.height = h;
        a.width = aw;
        a.top = k * p + h;
        auto& s = L.Stat[size_t(k)];
        s.top = h / 1.2 + k * p;
        s.height = h;
        s.width = vw;
        s.left = vx;
        s.fontPt = f;
    }

    L.focusParking.top = H - 1755;

    // The width depends on statusLabelLeft, so the caption ends 180 twips before the statistics
    // frame at 0.399 W.
    L.databaseCaption.width = W * 0.399 - in.statusLabelLeft - 180;
    L.databaseCaption.top = H - in.dbnHeight - 1000;
    L.databaseCaption.height = H * 0.05;
    // The font follows this caption's own height, not f. At H = 7200 it is 360 / 27 ≈ 13.3 pt.
    L.databaseCaption.fontPt = font(*L.databaseCaption.height / 27);

    // This depends on databaseCaption.top being set above, placing the label 495 twips over it.
    L.statusLabel.top = *L.databaseCaption.top - 495;
    L.statusLabel.width = W * 0.399 - in.statusLabelLeft - 60;
    L.statusLabel.fontPt = f;

    // Registration card.
    const double mw = W * 0.101;
    const double q = H * 0.095;
    const double tw = W * 0.542;
    const double x1 = W * 0.137;
    for (int k = 0; k < 8; ++k) {
        auto& m = L.identityCaptions[size_t(k)];
        // Caption 0 keeps its design font.
        if (k > 0)
            m.fontPt = f;
        m.height = h;
        m.width = mw;
        // Captions 0 and 1 share the first row q. Caption 1 is moved right below, next to
        // classCombo on the same row.
        m.top = (k == 0 ? 1 : k) * q;
    }

    // A larger font is used while fewer than 1000 have started. At H = 7200 this is 20.6 pt
    // against 16 pt.
    L.startNumberEdit.fontPt = font(in.startedCount < 1000 ? H / 350 : H / 450);
    L.startNumberEdit.top = q - 240;
    L.startNumberEdit.left = x1;
    L.startNumberEdit.height = H * 0.076;
    L.startNumberEdit.width = W * 0.12;

    L.cardMarker.top = q - 240;
    // The marker starts 2% of the edit's width past its right edge and is one tenth as wide.
    L.cardMarker.left = *L.startNumberEdit.width * 1.02 + x1;
    L.cardMarker.height = *L.startNumberEdit.height;
    L.cardMarker.width = *L.startNumberEdit.width * 0.1;

    // Edits fill rows 2 q to 6 q, and timesLabel takes row 7 q.
    for (int k = 0; k < 5; ++k) {
        auto& t = L.identityEdits[size_t(k)];
        t.height = h;
        t.width = tw;
        t.fontPt = f;
        t.left = x1;
        t.top = (k + 2) * q;
    }
    L.classCombo.top = q;

    L.timesLabel.top = 7 * q;
    L.timesLabel.left = x1;
    L.timesLabel.width = W * 0.239;
    L.timesLabel.height = h;
    L.timesLabel.fontPt = f;
    L.classCombo.fontPt = f;

    L.identityCaptions[1].left = W * 0.287;
    L.identityCaptions[1].width = W * 0.064;
    L.classCombo.left = W * 0.362;
    L.classCombo.width = W * 0.318;

    L.checkInButton.left = W * 0.137;
    L.checkInButton.top = H * 0.656;
    L.checkInButton.height = H * 0.0498;
    L.checkInButton.width = W * 0.189;
    L.checkInButton.fontPt = f;
    return L;
}
