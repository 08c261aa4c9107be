/*
 * Actions pass their state to the clients that show them, and shortcuts find their action through
 * the action lists. LinkAction ties a client to an action; from then on each setter of
 * TCustomAction stores its value and calls Change, which calls ActionChanged on the linked
 * clients. A key press packed by ShortCut goes to TActionList::IsShortCut, which finds the action,
 * updates it and runs it if enabled. Live lists stand in one shared vector, and an action and its
 * list point at each other, so membership changes only through SetActionList.
 */
#include "platform/classlib/ActnList.h"

#include <algorithm>
#include <cctype>

#include "platform/classlib/Controls.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Being a local static, the vector exists before the first list registers, even one built during
// static initialisation. It holds plain pointers and owns nothing.
std::vector<TActionList*>& LiveActionLists() {
  static std::vector<TActionList*> lists;
  return lists;
}

struct TKeyName {
  uint16_t Key;
  const char* Name;
};

// Keys whose names are not their character.
constexpr TKeyName kKeyNames[] = {
    {VK_BACK, "BkSp"},  {VK_TAB, "Tab"},     {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"}, {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},   {VK_END, "End"},      {VK_HOME, "Home"},  {VK_LEFT, "Left"},
    {VK_UP, "Up"},      {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},    {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};

// An empty result means the key has no name; both text conversions rely on that. VK_F1 + 4 gives
// "F5".
std::string KeyName(uint16_t key) {
  for (const TKeyName& k : kKeyNames)
    if (k.Key == key) return k.Name;
  if (key >= VK_F1 && key <= VK_F24) return "F" + std::to_string(key - VK_F1 + 1);
  // Virtual key codes of digits and capital letters equal their ASCII codes, so the code itself is
  // the name.
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
  return "";
}

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // toupper is undefined for negative values, hence the casts for bytes above 127.
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

TShortCut ShortCut(uint16_t key, uint32_t shift) {
  // A larger code would run into the modifier bits. 'S' (0x53) with ssCtrl gives 0x4053.
  if (key & 0xFF00) return 0;
  auto sc = static_cast<TShortCut>(key);
  if (shift & ssShift) sc |= scShift;
  if (shift & ssCtrl) sc |= scCtrl;
  if (shift & ssAlt) sc |= scAlt;
  return sc;
}

std::string ShortCutToText(TShortCut shortCut) {
  std::string name = KeyName(shortCut & 0xFF);
  if (name.empty()) return "";
  std::string prefix;
  if (shortCut & scShift) prefix += "Shift+";
  if (shortCut & scCtrl) prefix += "Ctrl+";
  if (shortCut & scAlt) prefix += "Alt+";
  return prefix + name;
}

TShortCut TextToShortCut(const std::string& text) {
  std::string rest = text;
  TShortCut mods = 0;
  // Each modifier is tried once, in the order ShortCutToText writes them. "Ctrl+Shift+S" loses
  // only "Ctrl+", and the remaining "Shift+S" names no key, so the result is 0.
  for (auto [name, flag] : {std::pair{"Shift+", scShift}, std::pair{"Ctrl+", scCtrl}, std::pair{"Alt+", scAlt}}) {
    std::string n = name;
    // The strict comparison leaves at least one character for the key.
    if (rest.size() > n.size() && SameText(rest.substr(0, n.size()), n)) {
      mods |= flag;
      rest = rest.substr(n.size());
    }
  }
  // Searching through KeyName keeps both directions in step: "ctrl+del" finds 0x2E and returns
  // 0x402E.
  for (uint16_t key = 1; key < 0x100; ++key) {
    std::string name = KeyName(key);
    if (!name.empty() && SameText(name, rest)) return static_cast<TShortCut>(key | mods);
  }
  return 0;
}

const std::vector<TActionList*>& ActionLists() { return LiveActionLists(); }

void LinkAction(TActionClient* client, TComponent* component, TBasicAction*& link, TBasicAction* action) {
  if (action == link) return;
  if (link) {
    link->RemoveClient(client);
    link->RemoveFreeNotification(component);
  }
  // The link is set before ActionChanged runs, so the client already sees the new action. Linking
  // to null makes no ActionChanged call.
  link = action;
  if (action) {
    action->AddClient(client);
    action->FreeNotification(component);
    client->ActionChanged(action);
  }
}

void ClickThroughAction(TBasicAction* action, const TNotifyEvent& onClick, TObject* sender) {
  // A handler equal to OnExecute, as TakeOnExecute leaves it, goes through Execute so that the
  // update and the enabled check still apply.
  if (onClick && (!action || onClick != action->OnExecute))
    onClick(sender);
  else if (action)
    action->Execute();
}

void TakeOnExecute(TNotifyEvent& onClick, const TBasicAction* action) {
  if (!onClick && action) onClick = action->OnExecute;
}

// ---- TBasicAction

TBasicAction::TBasicAction(TComponent* owner) : TComponent(owner) {}

TBasicAction::~TBasicAction() {
  // Clients forget the action as it goes.
  auto clients = FClients;
  // The loop runs over a copy because a client may call RemoveClient from ActionChanged, which
  // would break iteration over FClients.
  for (TActionClient* c : clients) c->ActionChanged(nullptr);
}

bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate) return false;
  OnUpdate(this);
  return true;
}

void TBasicAction::AddClient(TActionClient* client) {
  // A client is held once however often it is added, so one notice per change reaches it.
  if (std::find(FClients.begin(), FClients.end(), client) == FClients.end()) FClients.push_back(client);
}

void TBasicAction::RemoveClient(TActionClient* client) {
  FClients.erase(std::remove(FClients.begin(), FClients.end(), client), FClients.end());
}

void TBasicAction::Change() {
  auto clients = FClients;
  for (TActionClient* c : clients) c->ActionChanged(this);
}

// ---- TCustomAction

TCustomAction::~TCustomAction() { SetActionList(nullptr); }

// Updates both sides of the membership, the action's pointer and the list's vector. Null only
// detaches.
void TCustomAction::SetActionList(TActionList* list) {
  if (list == FActionList) return;
  if (FActionList) {
    auto& a = FActionList->FActions;
    a.erase(std::remove(a.begin(), a.end(), this), a.end());
  }
  FActionList = list;
  if (list) list->FActions.push_back(this);
}

// A parent that is not an action list casts to null and detaches the action.
void TCustomAction::SetParentComponent(TComponent* parent) { SetActionList(dynamic_cast<TActionList*>(parent)); }
TComponent* TCustomAction::GetParentComponent() const { return FActionList; }

// The setters don't compare with the old value, so setting the same value notifies the clients
// again.
void TCustomAction::SetCaption(const std::string& v) {
  FCaption = v;
  Change();
}
void TCustomAction::SetHint(const std::string& v) {
  FHint = v;
  Change();
}
void TCustomAction::SetShortCut(TShortCut v) {
  FShortCut = v;
  Change();
}
void TCustomAction::SetEnabled(bool v) {
  FEnabled = v;
  Change();
}
void TCustomAction::SetChecked(bool v) {
  FChecked = v;
  Change();
}
void TCustomAction::SetVisible(bool v) {
  FVisible = v;
  Change();
}
void TCustomAction::SetImageIndex(int32_t v) {
  FImageIndex = v;
  Change();
}

bool TCustomAction::Execute() {
  // OnUpdate may switch the action on or off, so it has to run before the enabled check.
  Update();
  if (!FEnabled) return false;
  return TBasicAction::Execute();
}

// ---- TActionList

TActionList::TActionList(TComponent* owner) : TComponent(owner) { LiveActionLists().push_back(this); }

// The actions are detached, not deleted. Each SetActionList(nullptr) removes the last entry from
// FActions, which is what ends the loop.
TActionList::~TActionList() {
  auto& lists = LiveActionLists();
  lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
  while (!FActions.empty()) FActions.back()->SetActionList(nullptr);
}

TCustomAction* TActionList::FindShortCut(TShortCut shortCut) const {
  // Zero is the value of actions without a shortcut; without this check the first of them would
  // match.
  if (shortCut == 0) return nullptr;
  for (TCustomAction* a : FActions)
    if (a->ShortCut() == shortCut) return a;
  return nullptr;
}

// Only the first match counts: if it is disabled, a later action with the same shortcut is not
// tried. True means an enabled action was found, even when it has no OnExecute.
bool TActionList::IsShortCut(TShortCut shortCut) const {
  TCustomAction* action = FindShortCut(shortCut);
  if (!action) return false;
  action->Update();
  if (!action->Enabled()) return false;
  action->Execute();
  return true;
}

void TActionList::UpdateActions() const {
  // This walks FActions itself, so an OnUpdate handler must not add or remove actions of this
  // list.
  for (TCustomAction* a : FActions) a->Update();
}

// ---- Published properties

const TPropertyTable& TBasicAction::StaticProperties() {
  using C = TBasicAction;
  static const TPropertyTable table = TPropertyTable(&TComponent::StaticProperties())
                                          .Event<C>("OnExecute", &C::OnExecute)
                                          .Event<C>("OnUpdate", &C::OnUpdate);
  return table;
}

const TPropertyTable& TCustomAction::StaticProperties() {
  using C = TCustomAction;
  // Values pass through the setters, so loading them notifies clients. The constants match the
  // initial values of the fields.
  static const TPropertyTable table = TPropertyTable(&TBasicAction::StaticProperties())
                                          .String<C>("Caption", &C::Caption, &C::SetCaption)
                                          .String<C>("Category", &C::Category, &C::Category)
                                          .Boolean<C>("Checked", &C::Checked, &C::SetChecked, false)
                                          .Boolean<C>("Enabled", &C::Enabled, &C::SetEnabled, true)
                                          .String<C>("Hint", &C::Hint, &C::SetHint)
                                          .Integer<C>("ImageIndex", &C::ImageIndex, &C::SetImageIndex, -1)
                                          .Integer<C>("ShortCut", &C::ShortCut, &C::SetShortCut, 0)
                                          .Boolean<C>("Visible", &C::Visible, &C::SetVisible, true);
  return table;
}

const TPropertyTable& TActionList::StaticProperties() {
  static const TPropertyTable table = TPropertyTable(&TComponent::StaticProperties());
  return table;
}

void RegisterActionClasses() { RegisterClasses<TActionList, TAction>(); }
