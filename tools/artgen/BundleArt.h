// The stake tables' downloadable art: one asset bundle per board of the seed
// catalogue (its table, checkers and their edges, and the lobby card's icon, in
// the board's own colours) and the manifest that lists them, written where the
// server serves bundles from by default.
#pragma once

#include <filesystem>

namespace artgen {

// Writes <out>/bundles/Android/Android (the manifest) and one
// <out>/bundles/Android/<boardId>_<hash> per board; the pictures also stay as
// PNG under <out>/bundle-art/<boardId>/. Returns false when a file could not be written.
bool WriteBoardBundles(const std::filesystem::path& out);

} // namespace artgen
