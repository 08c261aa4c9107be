// The manual window: "Manual.htm" from the program folder, shown on the right half of the
// screen above the other windows; and what the page windows (the manual and the activity window)
// ask of the main window.
#pragma once

#include <string>

#include "platform/classlib/Forms.h"

class THtmlPageView;

// What a page window asks of the main window, which is the application's main form.
class TPageHost {
 public:
  // Loads a page into a viewer; a file missing or unreadable is reported as "Error loading " +
  // shownName in the main window's message box, and the answer is false.
  virtual bool LoadPage(THtmlPageView* viewer, const std::string& fileName, const std::string& shownName) = 0;
  // The manual window is about to open, or has not opened or has closed: Manual is off while
  // it is open.
  virtual void ManualWindowShown(bool shown) = 0;
  // The activity window has opened or closed: Open Activity is off and Print and Close are on
  // while it is open.
  virtual void ActivityWindowShown(bool shown) = 0;

  // The application's main form as a page host; null when the main form is none.
  static TPageHost* Of(const TApplication* application);

 protected:
  ~TPageHost() = default;
};

class THjelpform : public TForm {
 public:
  CLASS_INFO(THjelpform, TForm)
  using TForm::TForm;

  THtmlPageView* HjelpHTML = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void RegisterHandlers(THandlerTable& table) override;

  // Loads the manual from the program folder and shows the window; while it is open the Manual
  // action stays off. A manual that cannot be loaded is reported and the action comes back on.
  void OpenManual(const std::string& programFolder);
};

extern THjelpform* Hjelpform;
void RegisterHjelpClasses();
