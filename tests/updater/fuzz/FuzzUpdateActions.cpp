// Reads any bytes as the update control file and carries out what it asks of this machine: the
// file list filtered by the installed files' dates, times and versions, the [action] and [custom]
// instructions, and the what's-new or the licence dialog, the same bytes serving as its text.
// Questions are answered in turn Yes and No, programs and addresses are noted, never started, and
// each dialog is closed as soon as it shows; nothing is downloaded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/Forms.h"
#include "platform/runtime/Exceptions.h"
#include "platform/shell/ShellApi.h"
#include "platform/user/User.h"
#include "tests/updater/fuzz/FuzzControlFile.h"
#include "updater/NUpdate.h"

namespace {

class TFuzzHost : public TNetUpdateHost {
 public:
  void ShowMessage(const std::string&, TMessageKind) override {}
  bool Confirm(const std::string&) override { return Yes = !Yes; }
  bool LoginDialog(const std::string&, std::string&, std::string&) override { return false; }
  void ProcessMessages() override {}
  bool ShowHTMLDialog(const std::string&) override { return true; }
  bool Yes = false;
};

bool NoteOnly(const std::vector<std::string>&) { return true; }

// Closes the dialog in front as soon as the modal loop turns.
void CloseDialog(HWND, UINT, UINT_PTR id, DWORD) {
  if (TCustomForm* form = Screen->ActiveForm(); form && form->Visible()) {
    form->SetModalResult(mrCancel);
    KillTimer(nullptr, id);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string control = WriteControlFile(data, size);
  static const bool started = [] {
    InitializeForms();
    NUpdateInitialization();
    SetProgramStarter(NoteOnly);
    return true;
  }();
  (void)started;
  static TFuzzHost host;
  NuSetHost(&host);
  TNetUpdate update(nullptr);
  update.ControlFilePath = control;
  // As the wizard's handlers do: the custom version decides, the user unticks every other file,
  // and custom instructions are taken.
  update.OnFileVersionCheck = [](TObject*, const std::string& wanted, const std::string&, bool& isNew) {
    isNew = wanted.size() % 2 == 0;
  };
  update.OnGetFileList = [](TObject*, TStringList* list) {
    for (int32_t i = 0; i < list->Count(); i += 2) list->SetStrings(i, "");
  };
  update.OnCustomProcess = [](TObject*, const std::string&, const std::string&) {};
  try {
    update.ReadFileList();
    update.FilterFileList();
  } catch (const Exception&) {
  }
  try {
    update.ProcessActions();
  } catch (const Exception&) {
  }
  TStringList text;
  try {
    text.LoadFromFile(control);
  } catch (const Exception&) {
  }
  // One dialog per input, in turn: painting them is most of an input's time.
  static bool licence = false;
  licence = !licence;
  SetTimer(nullptr, 0, 0, CloseDialog);
  licence ? update.ShowEULA(&text) : update.ShowWhatsNew(&text);
  return 0;
}
