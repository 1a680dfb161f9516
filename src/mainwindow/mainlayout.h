#pragma once

#include "twips.h"

// The main window's layout figures, in twips, for the code and its tests.
namespace mainlayout {

// The layout's constants were made for outer sizes with frame, caption and
// menu bar; these are the allowances they assume over the client area.
constexpr double FrameAllowanceWidth = 75;
constexpr double FrameAllowanceHeight = 675;

// The client area when the window opens.
constexpr double ClientWidth = 8520;
constexpr double ClientHeight = 5010;

constexpr double ScrollUnit = 15; // twips per unit of vscroll
constexpr int WheelRows = 3;      // rows per notch of the mouse wheel
constexpr int WheelNotch = 120;   // angle delta of one notch

// A size the toolkit cannot take is skipped: the control keeps its value.
inline void setWidthUnlessNegative(QWidget *widget, double width)
{
    if (width >= 0)
        twips::setWidth(widget, width);
}

inline void setHeightUnlessNegative(QWidget *widget, double height)
{
    if (height >= 0)
        twips::setHeight(widget, height);
}

} // namespace mainlayout
