// The desktop's trash can (the freedesktop.org layout): a file or folder moved to the trash goes
// into <data home>/Trash/files under a name free there, with a <name>.trashinfo in
// <data home>/Trash/info that says where it came from and when it was thrown away, so that the
// desktop's file manager can list it and put it back.
#pragma once

#include <cstdint>
#include <string>

// The text of a .trashinfo file for an absolute path thrown away at `when` (local time, seconds
// since the epoch): the path is escaped as in a URL (bytes other than letters, digits, "/" and
// "-_.~" as %XX).
std::string TrashInfoText(const std::string& path, int64_t when);

// Moves the file or folder at an absolute path into the trash under `dataHome` (folders made as
// needed) and gives the name it has there. False, with nothing left behind, when the path is not
// absolute, does not exist, or cannot be moved (a trash on another file system is not used).
bool MoveToTrash(const std::string& path, const std::string& dataHome, std::string* trashedName = nullptr);
