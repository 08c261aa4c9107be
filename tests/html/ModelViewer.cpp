// The recording viewer of the document model's tests.
#include "tests/html/ModelViewer.h"

#include <algorithm>

#include "platform/runtime/Lists.h"

// Answers the document model's calls on its viewer by noting them in one shared recorder, built on
// first use and kept until the process ends, so that a test can read them back. The functions
// ignore the view they are given and go straight to that recorder, so records add up across calls.
TModelViewer& ModelViewer() {
  static TModelViewer viewer;
  return viewer;
}

// The cast converts nothing: the address is still a TModelViewer's, a token to pass along, not a
// way to THtmlView's members.
THtmlView* TestView() { return reinterpret_cast<THtmlView*>(&ModelViewer()); }

TObject* AsSender(THtmlView*) { return nullptr; }
void ReportProgress(THtmlView*, int32_t percentDone) { ModelViewer().Progress.push_back(percentDone); }
void SetDocumentCodePage(THtmlView*, int32_t) {}

std::string ExpandLinkName(THtmlView*, const std::string& link) {
  // With Folder "docs", "a.htm" becomes "docs/a.htm"; "/a.htm" stays as it is.
  if (link.empty() || link[0] == '/' || ModelViewer().Folder.empty()) return link;
  return ModelViewer().Folder + "/" + link;
}

int32_t MarginWidth(THtmlView*) { return 10; }
int32_t MarginHeight(THtmlView*) { return 5; }
TObjectTagEvent OnObjectTag(THtmlView*) { return {}; }
TGetStreamEvent OnhtStreamRequest(THtmlView*) { return {}; }

void QueueFormSubmit(THtmlView*, const std::string& Action, const std::string& Target, const std::string& EncType,
                     const std::string& Method, TStringList* Results) {
  TModelViewer::TSubmit submit{Action, Target, EncType, Method, {}};
  for (int32_t i = 0; i < Results->Count(); ++i) submit.Pairs.push_back(Results->Strings(i));
  // The list is owned here, so its strings are copied out before it goes.
  delete Results;
  ModelViewer().Submits.push_back(submit);
}

void ScrollIntoView(THtmlView*, TObject* focused) { ModelViewer().ScrolledTo.push_back(focused); }
void FormControlMouseMove(THtmlView*, TFormControlObj*, uint32_t, int32_t, int32_t) {}
void KeyDownHandler(THtmlView*, uint16_t& key, uint32_t) { ModelViewer().Keys.push_back(key); }

std::u16string TextBetween(THtmlView*, int32_t first, int32_t last) {
  const std::u16string& text = ModelViewer().DocumentText;
  first = std::clamp<int32_t>(first, 0, static_cast<int32_t>(text.size()));
  // Clamped after first, its lower bound: in five characters, (3, 9) gives two and (4, 2) none.
  last = std::clamp<int32_t>(last, first, static_cast<int32_t>(text.size()));
  return text.substr(static_cast<size_t>(first), static_cast<size_t>(last - first));
}

void PostLinkAction(THtmlView*, const std::string& url, const std::string& target, const std::string&,
                    const std::u16string& text) {
  // Keeps one byte of each UTF-16 unit, so only ASCII text is recorded unchanged.
  std::string plain(text.begin(), text.end());
  ModelViewer().LinkActions.push_back(url + "|" + target + "|" + plain);
}
