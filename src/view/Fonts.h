#pragma once

// The window's one typeface and the character set its texts come in.

#include <QFont>
#include <QString>
#include <string_view>

// Maps "Tahoma" to the closest installed face where Tahoma itself is missing.
// Call once before widgets are created; calling again does nothing.
void InstallFontSubstitutions();

// Tahoma (or its substitute) at a pixel size of 9, 11 or 13.
QFont TahomaFont(int pixelSize, bool bold);

// Log texts are 8-bit Central European (Windows-1250): one character per
// byte. Bytes the code page leaves undefined become U+FFFD.
QString FromLogBytes(std::string_view bytes);
