// Files replaced whole or not at all, for every save that replaces a document the user or the
// program keeps (INI files, string lists, pictures, memory streams).
#pragma once

#include <functional>
#include <string>

#include "platform/runtime/Streams.h"

// Replaces the file (or makes it) with what `write` puts into the stream it is handed: the bytes
// go to a new file in the same folder, reach the disk and are renamed over the old one, which
// lends the new one its permissions (a symbolic link is followed to its file). A kill at any
// moment leaves the old file or the whole new one. The old file is locked as fmCreate locks it,
// so a file another holder has locked is refused with EFCreateError; when anything fails the
// old file stays as it was, the new one is removed and the error is raised. A new file left
// beside by an earlier save of the same file that was killed is removed once no save writes it
// and it has not changed for five minutes.
void SaveFileWhole(const std::string& fileName, const std::function<void(TStream&)>& write);
