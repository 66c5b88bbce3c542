#pragma once
// The screen scale the program sizes its widgets by.

// The smaller of the primary screen's logical horizontal and vertical DPI, each over 96.
double dpiScale();
// The same rule for given DPI values.
double dpiScale(double dpiX, double dpiY);
