#pragma once

// File names are bytes to the system, and nothing makes them valid UTF-8.
// Qt 6 turns every byte it cannot decode into U+FFFD and leaves such names
// out of directory listings, so a log named "bad\xffname.log" could not be
// opened. Here each such byte becomes a lone surrogate, U+DC80 to U+DCFF
// (as Python's "surrogateescape"), which no valid name holds: the text
// shows the rest of the name and gives the very bytes back.

#include <QByteArray>
#include <QString>
#include <QUrl>

// A name from the system (an argument, a URL's path) as text.
QString FileNameFromBytes(const QByteArray& bytes);
// The bytes of a name that FileNameFromBytes made, or any other text.
QByteArray FileNameToBytes(const QString& name);
// The local file a file: URL names, its bytes kept; empty for other URLs.
QString LocalFileFromUrl(const QUrl& url);
