// The recording viewer of the document model's tests.
#include "tests/html/HtmlSections/ModelViewer.h"

#include <algorithm>

#include "platform/runtime/Lists.h"

// Built on first use and kept until the program ends, so records carry over from one test to the
// next until Clear() is called.
TModelViewer& ModelViewer() {
  static TModelViewer viewer;
  return viewer;
}

// The pointer is only a token: the object behind it is a TModelViewer, so it must never be
// dereferenced as a THtmlPageView.
THtmlPageView* TestView() { return reinterpret_cast<THtmlPageView*>(&ModelViewer()); }

TObject* AsSender(THtmlPageView*) { return nullptr; }
void ReportProgress(THtmlPageView*, int32_t percentDone) { ModelViewer().Progress.push_back(percentDone); }
void SetDocumentCodePage(THtmlPageView*, int32_t) {}

// With Folder "pics", "a.gif" becomes "pics/a.gif"; a link starting with '/' stays as it is.
std::string ExpandLinkName(THtmlPageView*, const std::string& link) {
  if (link.empty() || link[0] == '/' || ModelViewer().Folder.empty()) return link;
  return ModelViewer().Folder + "/" + link;
}

// Layout tests count on this margin on both sides: a layout width of 20 + 5 * CharWidth() leaves
// five characters.
int32_t MarginWidth(THtmlPageView*) { return 10; }
int32_t MarginHeight(THtmlPageView*) { return 5; }
TObjectTagEvent OnObjectTag(THtmlPageView*) { return {}; }
TGetStreamEvent OnhtStreamRequest(THtmlPageView*) { return {}; }

void QueueFormSubmit(THtmlPageView*, const std::string& Action, const std::string& Target, const std::string& EncType,
                     const std::string& Method, TStringList* Results) {
  TModelViewer::TSubmit submit{Action, Target, EncType, Method, {}};
  for (int32_t i = 0; i < Results->Count(); ++i) submit.Pairs.push_back(Results->Strings(i));
  // Results belongs to this function once passed in; its strings are copied into Pairs before it
  // goes.
  delete Results;
  ModelViewer().Submits.push_back(submit);
}

void ScrollIntoView(THtmlPageView*, TObject* focused) { ModelViewer().ScrolledTo.push_back(focused); }
void FormControlMouseMove(THtmlPageView*, TFormControlObj*, uint32_t, int32_t, int32_t) {}
void KeyDownHandler(THtmlPageView*, uint16_t& key, uint32_t) { ModelViewer().Keys.push_back(key); }

std::u16string TextBetween(THtmlPageView*, int32_t first, int32_t last) {
  const std::u16string& text = ModelViewer().DocumentText;
  first = std::clamp<int32_t>(first, 0, static_cast<int32_t>(text.size()));
  // Clamping last against the clamped first turns a reversed range into an empty string: on five
  // units, (3, 9) reads two and (4, 2) none.
  last = std::clamp<int32_t>(last, first, static_cast<int32_t>(text.size()));
  return text.substr(static_cast<size_t>(first), static_cast<size_t>(last - first));
}

void PostLinkAction(THtmlPageView*, const std::string& url, const std::string& target, const std::string&,
                    const std::u16string& text) {
  // Each UTF-16 unit is narrowed to one char, so only ASCII text is recorded faithfully.
  std::string plain(text.begin(), text.end());
  ModelViewer().LinkActions.push_back(url + "|" + target + "|" + plain);
}
