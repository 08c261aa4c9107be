// The plain file dialogs TOpenDialog and TSaveDialog, and the base of every common dialog. A
// dialog is a modal form of standard controls: the folder's entries in a list, the file name in
// an edit, the filter in a combo box, OK and Cancel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum TOpenOption { ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofFileMustExist };
using TOpenOptions = uint32_t;  // bit i = TOpenOption i
constexpr TOpenOptions OpenOptionBit(TOpenOption o) { return 1u << o; }

// One choice of a dialog's filter: "Text files" with the masks {"*.txt", "*.text"}.
struct TFileFilter {
  std::string Description;
  std::vector<std::string> Masks;
};
// "Text|*.txt;*.text|All|*" gives two choices; an empty filter gives none. A description
// without masks matches every file.
std::vector<TFileFilter> ParseFilter(const std::string& filter);
// Whether a file name matches one of the masks (letter case ignored; "*" and "*.*" match all).
bool MatchesFilter(const std::string& name, const TFileFilter& filter);

// What OK does with the name typed in a file dialog.
enum class TFileAction {
  Ignore,    // nothing typed
  Navigate,  // a folder: show it (Path)
  Filter,    // a mask such as "*.txt": list by it (Path)
  Refuse,    // show Message and stay
  Confirm,   // ask Message (Yes/No); Yes accepts Path
  Accept     // done: Path is the chosen file
};
struct TFileDecision {
  TFileAction Action = TFileAction::Ignore;
  std::string Path;
  std::string Message;
};
// `typed` is taken relative to `folder`; a name without an extension gets `defaultExt`.
TFileDecision DecideFileName(const std::string& folder, const std::string& typed, const std::string& defaultExt,
                             TOpenOptions options, bool save);
