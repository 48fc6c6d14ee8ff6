#pragma once

// The order in which several logs chosen together (in the open dialog, or
// dropped) are read as one season. The dialog and a drop hand over files in
// no useful order: they are sorted by name, except that a rotated set
// (games.log, games.log.1, games.log.2.gz, ...) runs oldest first, as the
// server wrote it: the highest number first and the log without a number
// last.

#include <QStringList>

QStringList SeasonOrder(QStringList paths);
