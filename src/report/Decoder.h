#pragma once

// The report decodes log texts with the decoder the window uses too.

#include "TextDecoder.h"

namespace fragtally::report {

using fragtally::Decoder;

}  // namespace fragtally::report
