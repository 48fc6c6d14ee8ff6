#pragma once

// What a screen reader needs of the program's windows that Qt does not give
// plain widgets on its own.

class QLineEdit;

// A top-level window made of a plain QWidget subclass (frmMain, the games
// list, the players window) reads as a window, with its title, instead of a
// nameless filler, so a screen reader announces it when it comes to the
// front. Installed once; every such window's constructor calls it.
void ReadWindowsAsWindows();

// The clear button Qt adds to a line edit has no text; it gets a name.
void NameClearButton(QLineEdit* box);
