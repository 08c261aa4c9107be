// Actions: one command (caption, hint, shortcut, enabled, checked, visible, image) that menu items
// and buttons show and run. Linked clients follow every change of the action.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/Classes.h"
#include "platform/classlib/Filer.h"
#include "platform/runtime/Events.h"

class TBasicAction;

// A key with its modifiers: the virtual key in the low byte, scShift, scCtrl and scAlt above it.
using TShortCut = uint16_t;
enum : TShortCut { scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0 };

// What shows an action (a menu item, a button): told whenever the action changes.
class TActionClient {
 public:
  virtual ~TActionClient() = default;
  virtual void ActionChanged(TBasicAction* action) = 0;
};

// Moves a client's link (`link`, held by `component`) to `action`: the client hears every change
// and the component hears when the action is freed.
void LinkAction(TActionClient* client, TComponent* component, TBasicAction*& link, TBasicAction* action);
// What a click on a client linked to `action` runs: the client's own OnClick when it is not the
// action's OnExecute, else the action (which a disabled action refuses), else OnClick.
void ClickThroughAction(TBasicAction* action, const TNotifyEvent& onClick, TObject* sender);
// A client without a click handler of its own takes the action's OnExecute.
void TakeOnExecute(TNotifyEvent& onClick, const TBasicAction* action);

class TBasicAction : public TComponent {
 public:
  CLASS_INFO(TBasicAction, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TBasicAction(TComponent* owner);
  ~TBasicAction() override;

  // Runs OnExecute; false when there is none or the action may not run.
  virtual bool Execute();
  // Asks OnUpdate to bring the state up to date; true when it did.
  virtual bool Update();
  TNotifyEvent OnExecute, OnUpdate;

  void AddClient(TActionClient* client);
  void RemoveClient(TActionClient* client);

 protected:
  void Change();

 private:
  std::vector<TActionClient*> FClients;
};

class TActionList;

class TCustomAction : public TBasicAction {
 public:
  CLASS_INFO(TCustomAction, TBasicAction)
  PUBLISHED_PROPERTIES()
  using TBasicAction::TBasicAction;
  ~TCustomAction() override;

  TActionList* ActionList() const { return FActionList; }
  void SetActionList(TActionList* list);
  void SetParentComponent(TComponent* parent) override;
  TComponent* GetParentComponent() const override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& v);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut v);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  bool Checked() const { return FChecked; }
  void SetChecked(bool v);
  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  int32_t ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int32_t v);
  std::string Category;

  // A disabled action does not run.
  bool Execute() override;

 private:
  TActionList* FActionList = nullptr;
  std::string FCaption, FHint;
  TShortCut FShortCut = 0;
  bool FEnabled = true, FChecked = false, FVisible = true;
  int32_t FImageIndex = -1;
};

class TAction : public TCustomAction {
 public:
  CLASS_INFO(TAction, TCustomAction)
  using TCustomAction::TCustomAction;
};

class TActionList : public TComponent {
 public:
  CLASS_INFO(TActionList, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TActionList(TComponent* owner);
  ~TActionList() override;

  int32_t ActionCount() const { return static_cast<int32_t>(FActions.size()); }
  TCustomAction* Actions(int32_t index) const { return FActions.at(static_cast<size_t>(index)); }
  TCustomAction* FindShortCut(TShortCut shortCut) const;
  // Runs the enabled action with this shortcut after bringing it up to date; false when none took it.
  bool IsShortCut(TShortCut shortCut) const;
  // Asks every action's OnUpdate, as the application does when it is idle.
  void UpdateActions() const;

 private:
  friend class TCustomAction;
  std::vector<TCustomAction*> FActions;
};

// The shortcut of a key with modifiers, and the text forms "Ctrl+S", "Shift+Alt+F4", "Del".
TShortCut ShortCut(uint16_t key, uint32_t shift);
std::string ShortCutToText(TShortCut shortCut);
// 0 when the text names no key.
TShortCut TextToShortCut(const std::string& text);

// Every action list alive, for shortcut dispatch and idle updates.
const std::vector<TActionList*>& ActionLists();
void RegisterActionClasses();
