#pragma once

#include <array>
#include <optional>

// The proportional layout of the main window, in twips and points. Pure maths: the window
// applies the numbers to its controls. A value left empty keeps the control's design value.
struct ControlGeometry {
    std::optional<double> left, top, width, height;
    std::optional<double> fontPt;
    std::optional<int> tabIndex;
};

struct MainLayoutInput {
    double width = 0;  // W: the window's outer width in twips
    double height = 0; // H: its outer height
    bool hagelstig = true;
    double startedCount = 0;  // the number shown in Stat1
    double lblStatusLeft = 0; // design left edge of lblStatus
    double dbnHeight = 0;     // DBN's current height
};

struct MainLayout {
    // Window sizes below these are laid out as if they were this size (twips), so no control
    // gets a negative or vanishing size.
    static constexpr double minWidth = 9600;  // 640 pixels at 96 dpi
    static constexpr double minHeight = 7200; // 480 pixels at 96 dpi
    static constexpr double minFontPt = 1.0;

    ControlGeometry fraPoint;
    std::array<ControlGeometry, 12> lblS;
    std::array<ControlGeometry, 41>
        pointEdits; // pointEdits(i) in fraPoint; hidden fields keep their numbers
    ControlGeometry totalEdit;
    ControlGeometry fraStat;
    std::array<ControlGeometry, 3> lblA; // lblA1 ... lblA3 in fraStat
    std::array<ControlGeometry, 3> Stat; // Stat1 ... Stat3 in fraStat
    ControlGeometry focusParking;
    ControlGeometry DBN;
    ControlGeometry lblStatus;
    std::array<ControlGeometry, 8> lblM; // lblM1 ... lblM8
    ControlGeometry startNumberEdit;
    ControlGeometry picUpdate;
    std::array<ControlGeometry, 5> identityEdits; // nameEdit ... clubEdit
    ControlGeometry classCombo;
    ControlGeometry lblTid;
    ControlGeometry cmdTimeIn;

    static MainLayout compute(const MainLayoutInput& in);
};
