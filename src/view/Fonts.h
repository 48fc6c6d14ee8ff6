#pragma once

// The window's one typeface.

#include <QFont>
#include <QString>

// Maps "Tahoma" to the closest installed face where Tahoma itself is missing.
// Call once before widgets are created; calling again does nothing.
void InstallFontSubstitutions();

// Tahoma (or its substitute) at a pixel size of 9, 11 or 13.
QFont TahomaFont(int pixelSize, bool bold);
