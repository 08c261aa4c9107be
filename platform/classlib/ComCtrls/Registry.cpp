// Makes the common controls known by name to the form-data reader.
#include "platform/classlib/ComCtrls.h"

void RegisterComCtrlsClasses() {
  RegisterClasses<TTrackBar, TProgressBar, TUpDown, TTabSheet, TPageControl, TAnimate, TListView, TTreeView>();
}
