// The document model of the HTML control: the classes behind the opaque names of
// html/HtmlDocument.h. A laid-out page is a tree of sections in cells: the root TSectionList (the
// top-level cell, with every list the page shares), blocks with their content cells, tables of
// rows of cells, text sections with their font runs, lines, pictures, panels and form controls,
// rules and page breaks.
//
// What it promises:
// - Layout computes every geometry once (heights, lines, column widths, float records) and
//   painting, hit tests and sizing read it; layout X values are relative to the float manager of
//   the enclosing cell, paint X values are canvas X values, Y values are document Y (canvas Y is
//   document Y minus the root's ScrollY).
// - Document positions count UTF-16 units in reading order (one per embedded object); layout
//   numbers them, and hit tests, finds and selections answer in them.
// - Every section can be cloned into a printing copy of the root, which shares only the image
//   cache, the inline border list and the form-control objects with the shown document, has lists
//   of its own for everything its layout and destructor touch, never animates and never shows a
//   window.
// - Widths, spans, sizes and products of page values are bounded so that no page overflows 32 bits,
//   divides by zero or tiles forever.
// - The window controls of a page (form controls, link tab stops, panels) stand on the viewer's
//   paint panel but belong to the model objects that made them, which free them: the panel may go
//   first.
//
// The classes live in html/HtmlSections/, one header per class or close group. The section base,
// the cells and the root are implemented in the files of their headers' names; the sections by
// concern (blocks, backgrounds, tables, text building, lines, painting, pictures, forms); the
// printer object, page breaks and rules in HtmlPrint.
#pragma once

#include "html/HtmlSections/HtmlBackground.h"
#include "html/HtmlSections/HtmlBlock.h"
#include "html/HtmlSections/HtmlCells.h"
#include "html/HtmlSections/HtmlFloatingObj.h"
#include "html/HtmlSections/HtmlFontObj.h"
#include "html/HtmlSections/HtmlForm.h"
#include "html/HtmlSections/HtmlFormControls.h"
#include "html/HtmlSections/HtmlSection.h"
#include "html/HtmlSections/HtmlSectionBase.h"
#include "html/HtmlSections/HtmlSectionList.h"
#include "html/HtmlSections/HtmlSteps.h"
#include "html/HtmlSections/HtmlTable.h"
