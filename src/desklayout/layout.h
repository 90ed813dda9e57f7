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
    double startedCount = 0;    // the number shown in startedCountEdit
    double statusLabelLeft = 0; // design left edge of statusLabel
    double dbnHeight = 0;       // databaseCaption's current height
};

struct MainLayout {
    // Window sizes below these are laid out as if they were this size (twips), so no control
    // gets a negative or vanishing size.
    static constexpr double minWidth = 9600;  // 640 pixels at 96 dpi
    static constexpr double minHeight = 7200; // 480 pixels at 96 dpi
    static constexpr double minFontPt = 1.0;

    ControlGeometry pointsBox;
    std::array<ControlGeometry, 12> pointCaptions;
    std::array<ControlGeometry, 41>
        pointEdits; // pointEdits(i) in pointsBox; hidden fields keep their numbers
    ControlGeometry totalEdit;
    ControlGeometry statisticsBox;
    std::array<ControlGeometry, 3>
        countCaptions; // startedCountCaption ... remainingCountCaption in statisticsBox
    std::array<ControlGeometry, 3> Stat; // startedCountEdit ... remainingCountEdit in statisticsBox
    ControlGeometry focusParking;
    ControlGeometry databaseCaption;
    ControlGeometry statusLabel;
    std::array<ControlGeometry, 8> identityCaptions; // startNumberCaption ... timesCaption
    ControlGeometry startNumberEdit;
    ControlGeometry cardMarker;
    std::array<ControlGeometry, 5> identityEdits; // nameEdit ... clubEdit
    ControlGeometry classCombo;
    ControlGeometry timesLabel;
    ControlGeometry checkInButton;

    static MainLayout compute(const MainLayoutInput& in);
};
