// A recording stand-in for the viewer that the document model talks to (the functions of part 5
// of html/HtmlDocument.h). The model's tests hand the root TestView() as its viewer and read
// back what the model asked for: form submits, link actions, progress, keys and focus scrolls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "html/HtmlDocument.h"

struct TModelViewer {
  struct TSubmit {
    std::string Action, Target, EncType, Method;
    std::vector<std::string> Pairs;
  };
  std::vector<TSubmit> Submits;
  std::vector<std::string> LinkActions;  // "url|target|text"
  std::vector<int32_t> Progress;
  std::vector<uint16_t> Keys;
  std::vector<TObject*> ScrolledTo;
  std::string Folder;           // where relative picture names are found
  std::u16string DocumentText;  // what TextBetween reads from
  void Clear() { *this = TModelViewer{}; }
};

// The one recording viewer, and the same as the opaque viewer of the model.
TModelViewer& ModelViewer();
THtmlPageView* TestView();
