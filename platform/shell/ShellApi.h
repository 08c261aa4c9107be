// Opening documents, addresses and programs, as the shell's ShellExecute serves the code: an
// address, a document or a folder opens with the desktop's opener (xdg-open); a program starts directly
// with its parameters. Nothing is waited for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/user/UserTypes.h"

// What ShellExecute answers for a file or program that does not exist.
constexpr intptr_t SE_ERR_FNF = 2;

// `operation` is "open" (or empty, the same). File is an address ("scheme://..." or "mailto:..."),
// a document, or a program: a path to an executable file, or a bare name looked for along PATH.
// Parameters go to a program, split at blanks outside double quotes; a text of blanks only is
// none. Answers above 32 when something was started, SE_ERR_FNF when the file or program does
// not exist or cannot be started. The window state is the started program's business.
intptr_t ShellExecute(HWND owner, const std::string& operation, const std::string& file, const std::string& parameters,
                      int showCommand);

// What starts a program for ShellExecute: the arguments (the first names the program); true when
// it started. Tests put their own in place so that nothing is launched; nullptr puts back the
// real one. Answers the one that was in place.
using TProgramStarter = bool (*)(const std::vector<std::string>& arguments);
TProgramStarter SetProgramStarter(TProgramStarter starter);
