// Shared building blocks of the HTML control: the text buffers through which the parser hands
// text to the document model, code-page conversions, UTF-16 helpers, owning lists and attributes,
// links, selections, floats and IDs, the columns row spans hold in a table's rows, the image cache
// and pictures, and the display facts that every drawing part reads. The parts live in
// html/HtmlShared/, one header each, with the .cpp of the same name.
#pragma once

#include "html/HtmlShared/HtmlAttributes.h"
#include "html/HtmlShared/HtmlCodePages.h"
#include "html/HtmlShared/HtmlDisplay.h"
#include "html/HtmlShared/HtmlExtent.h"
#include "html/HtmlShared/HtmlFreeList.h"
#include "html/HtmlShared/HtmlHeldColumns.h"
#include "html/HtmlShared/HtmlIDNames.h"
#include "html/HtmlShared/HtmlImageCache.h"
#include "html/HtmlShared/HtmlImageMap.h"
#include "html/HtmlShared/HtmlIndents.h"
#include "html/HtmlShared/HtmlPictures.h"
#include "html/HtmlShared/HtmlSelText.h"
#include "html/HtmlShared/HtmlTextBuffers.h"
#include "html/HtmlShared/HtmlTextDrawing.h"
#include "html/HtmlShared/HtmlUrlTarget.h"
#include "html/HtmlShared/HtmlWideStrings.h"
