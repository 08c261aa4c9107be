// What the push button and the speed button share: the program's hook into their painting.
#pragma once

#include "platform/classlib/Graphics.h"
#include "platform/runtime/Events.h"

// (Sender, the canvas, the caption's rectangle, drawn down, mouse in, draw the default picture
// and caption).
using TskButtonPaintEvent =
    TEvent<void(TObject* Sender, TCanvas* Cnvs, TRect R, bool ADown, bool AMouseIn, bool& DrawDefault)>;
