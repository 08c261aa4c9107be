// The common controls of the class library over the window manager's track bar, up-down,
// progress bar, list view and tree view classes, and the page control and animation of our own
// drawing. One header per control in platform/classlib/ComCtrls/.
#pragma once

#include "platform/classlib/ComCtrls/Animate.h"
#include "platform/classlib/ComCtrls/ItemView.h"
#include "platform/classlib/ComCtrls/ListView.h"
#include "platform/classlib/ComCtrls/PageControl.h"
#include "platform/classlib/ComCtrls/ProgressBar.h"
#include "platform/classlib/ComCtrls/TrackBar.h"
#include "platform/classlib/ComCtrls/TreeView.h"
#include "platform/classlib/ComCtrls/UpDown.h"

// Makes the common controls known by name to the form-data reader.
void RegisterComCtrlsClasses();
