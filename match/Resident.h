// The three kinds of checker stack on the board: a point, a bar and a borne-off tray.
#pragma once

namespace Kestrune {

enum class Resident { HOME = 0, GRAVE = 1, TARGET = 2 };

} // namespace Kestrune
