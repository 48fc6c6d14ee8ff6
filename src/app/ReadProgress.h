#pragma once

// How far the first read of a log has come, as the window writes it.

#include <QString>

// The share of the log read, 0..1, as "42%". Something is always left to
// read while it is shown, so it never claims 100%, which rounding would
// make of 99.7%.
QString ReadPercent(double fraction);
