// The text form of the program's dialog templates (resources/dialogs/*.dlg), compiled at build
// time into the binary templates that RT_DIALOG resources hold. One dialog per file, one
// statement per line, "#" starts a comment line:
//   dialog NAME X Y CX CY
//   style NAME...          (window and dialog styles, or numbers such as 0x40)
//   exstyle NAME...
//   font POINTS WEIGHT "FACE"
//   caption "TEXT"
//   control ID CLASS "TEXT" X Y CX CY [STYLE...] [/ EXSTYLE...]
// Controls are child windows and visible unless "-WS_VISIBLE" is among their styles; a style
// name with "-" in front is taken away. Texts stand in double quotes; "\"" and "\\" escape.
#pragma once

#include <string>

#include "platform/user/DialogTemplate.h"

struct TCompiledDialog {
  std::string Name;
  TDialogTemplate Dialog;
};

// Raises std::runtime_error naming the line for anything it does not understand.
TCompiledDialog CompileDialogText(const std::string& text);
