/*
 * Holds the one property stack that the whole parser shares, made once and freed at shutdown.
 */
#include "html/HtmlParser.h"

#include "html/HtmlStyles.h"

TPropStack* PropStack = nullptr;

void TPropStack::RemoveAt(int32_t index) {
  delete PropAt(index);
  Delete(index);
}

void HtmlParserInitialization() {
  if (!PropStack) PropStack = new TPropStack;
}

void HtmlParserFinalization() {
  delete PropStack;
  PropStack = nullptr;
}
