// The one whole-file read of the engine and the game: every reader of a file by path goes through it.
#pragma once

#include <string>

namespace lune {

// The whole of one regular file at `path`; false for anything else (missing, unreadable, a
// directory, a name holding a NUL byte), leaving `out` as it was. Touches no shared state, so
// loading workers may call it.
bool readWholeFile(const std::string& path, std::string& out);

// Replaces the file at `path` with `data` so that a reader (or the next run, after a crash at any
// point) finds either the old file or the new one, never a part: the bytes go to "<path>.tmp" in
// the same directory, are flushed to the disk, and the temporary file is renamed over `path`.
// False with the reason in `error` when any step fails; the old file is then untouched.
// What a write must survive: a power cut (flushed to the disk, the default) or only a killed process
// (what the kernel already holds is enough; much faster for many files).
enum class Durability { PowerCut, KilledProcess };
bool writeWholeFileAtomically(const std::string& path, const std::string& data, std::string* error = nullptr,
                              Durability durability = Durability::PowerCut);

}  // namespace lune
