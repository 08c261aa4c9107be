/*
 * Implements the class registry, the ownership tree of components and ordered collections of
 * items. An owner deletes its components, and each destructor unlinks itself from the owner's
 * list; items and collections work the same way. Components that refer to each other without
 * ownership are linked in both directions through FFreeNotifies, so whichever dies first informs
 * the other. Collection changes pass through Changed, which holds back Update while FUpdateCount
 * is above zero. A mutex guards the registry; the component and collection lists have no lock
 * here.
 */
#include "platform/classlib/Classes.h"

#include <strings.h>

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/classlib/Filer.h"

namespace {

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// Built on first use, so a class can be registered from another file's static initialiser,
// whatever order those run in.
std::map<std::string, TPersistentClass, CaseLess>& Registry() {
  static std::map<std::string, TPersistentClass, CaseLess> registry;
  return registry;
}

std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}

// The lengths are compared too, because strcasecmp stops at the first zero byte.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

[[noreturn]] void ListIndexError(int32_t index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

// ---- class registry ----

void RegisterClass(const TPersistentClass& cls) {
  std::lock_guard guard(RegistryLock());
  // The first registration of a name stays: emplace does nothing for a name already present, even
  // in different case.
  Registry().emplace(cls.Name(), cls);
}

// The pointer remains usable after the lock is released, because map entries do not move when
// others are added and nothing here erases or replaces them.
const TPersistentClass* GetClass(const std::string& name) {
  std::lock_guard guard(RegistryLock());
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : &it->second;
}

const TPersistentClass& FindClass(const std::string& name) {
  if (const TPersistentClass* cls = GetClass(name)) return *cls;
  throw EClassNotFound("Class " + name + " not found");
}

// ASCII ranges are tested directly, independent of the locale: "Button1" passes, "1Button" and the
// empty string do not.
bool IsValidIdent(const std::string& ident) {
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (ident.empty() || !alpha(ident[0])) return false;
  return std::all_of(ident.begin(), ident.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

// ---- TComponent ----

TComponent::TComponent(TComponent* owner) {
  // Runs before any derived constructor, so the owner's Notification sees an object that is so far
  // just a TComponent.
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  FComponentState.Include(csDestroying);
  // Tell everyone who holds a reference, then let go of what we own.
  while (!FFreeNotifies.empty()) {
    // Each partner is taken off the list before it is called, so the loop ends whatever the
    // partner does with the link.
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    other->RemoveNotification(this);
    other->Notification(this, opRemove);
  }
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
  UnregisterGlobalRoot(this);
}

TComponent* TComponent::Components(int32_t index) const {
  if (index < 0 || index >= ComponentCount()) ListIndexError(index);
  return FComponents[static_cast<size_t>(index)];
}

int32_t TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& list = FOwner->FComponents;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
}

void TComponent::ValidateRename(TComponent* component, const std::string& current, const std::string& name) const {
  // Changing just the case of a name cannot create a new clash, and any number of components may
  // be unnamed.
  if (SameName(current, name) || name.empty()) return;
  TComponent* existing = FindComponent(name);
  if (existing && existing != component) throw EComponentError("A component named " + name + " already exists");
}

// The checks come before the assignment, so a rejected name leaves the old one in place.
void TComponent::SetName(const std::string& name) {
  if (FName == name) return;
  if (!name.empty() && !IsValidIdent(name))
    throw EComponentError("Component name \"" + name + "\" is not a valid identifier");
  if (FOwner) FOwner->ValidateRename(this, FName, name);
  FName = name;
}

// Searches direct children, not their children. An empty name finds nothing, although unnamed
// components may exist.
TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameName(c->FName, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  // Passing an empty current name makes the component's existing name be checked in full. A clash
  // throws before the list is touched.
  ValidateRename(component, "", component->FName);
  Insert(component);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  // Sent while the component is still in the list and still has its owner, so handlers can look at
  // both.
  Notification(component, opRemove);
  Remove(component);
}

void TComponent::Insert(TComponent* component) {
  FComponents.push_back(component);
  component->FOwner = this;
}

void TComponent::Remove(TComponent* component) {
  EraseFromEnd(FComponents, component);
  component->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
  // Last first, as the class library frees them; each removes itself from the list.
  while (!FComponents.empty()) delete FComponents.back();
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component) RemoveFreeNotification(component);
  // Walks a copy, because a handler may add or remove components and that would invalidate
  // iterators into FComponents. The call passes down through the whole owned tree.
  for (TComponent* c : std::vector<TComponent*>(FComponents))
    if (c != component) c->Notification(component, operation);
}

// Links both sides. The mutual call ends because the entry is added first: A adds B, B adds A, and
// A then finds B already listed.
void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
    FFreeNotifies.push_back(component);
    component->FreeNotification(this);
  }
  FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  RemoveNotification(component);
  if (component) component->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* component) {
  auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component);
  if (it != FFreeNotifies.end()) FFreeNotifies.erase(it);
}

void TComponent::SetDesigning(bool value) {
  if (value)
    FComponentState.Include(csDesigning);
  else
    FComponentState.Exclude(csDesigning);
  for (TComponent* c : FComponents) c->SetDesigning(value);
}

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

// ---- TCollectionItem ----

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

// Leaves the old collection before joining the new one; RemoveItem clears FCollection, which
// InsertItem then sets again. The destructor uses the null case to leave without joining another.
void TCollectionItem::SetCollection(TCollection* collection) {
  if (FCollection == collection) return;
  if (FCollection) FCollection->RemoveItem(this);
  if (collection) collection->InsertItem(this);
}

int32_t TCollectionItem::Index() const {
  if (!FCollection) return -1;
  auto& items = FCollection->FItems;
  return static_cast<int32_t>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int32_t index) {
  int32_t current = Index();
  if (current < 0 || index == current) return;
  auto& items = FCollection->FItems;
  // The index is the final position, since the item is erased before it is inserted: moving A to 2
  // in A B C D gives B C A D. An index of 10 would be clamped to 3.
  index = std::clamp(index, 0, static_cast<int32_t>(items.size()) - 1);
  items.erase(items.begin() + current);
  items.insert(items.begin() + index, this);
  Changed(true);
}

std::string TCollectionItem::GetNamePath() const {
  if (!FCollection) return ClassName();
  return FCollection->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

// Update receives this item if it alone changed, or null if the whole collection is affected, as
// after a move.
void TCollectionItem::Changed(bool allItems) {
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(allItems ? nullptr : this);
}

// ---- TCollection ----

TCollection::TCollection(TPersistentClass itemClass) : FItemClass(itemClass) {}

TCollection::~TCollection() {
  // With the count starting at 1, the EndUpdate inside Clear cannot bring it to zero.
  FUpdateCount = 1;  // no change notifications while tearing down
  Clear();
}

TCollectionItem* TCollection::Add() {
  if (!FItemClass.CreateItem) throw EComponentError("Collection has no item class");
  TCollectionItem* item = FItemClass.CreateItem(this);
  // InsertItem already reported a change from within the item's base constructor; this one comes
  // when the item is fully built.
  Changed();
  return item;
}

TCollectionItem* TCollection::Insert(int32_t index) {
  TCollectionItem* item = Add();
  item->SetIndex(index);
  return item;
}

// The item's destructor takes it out of FItems; a bad index throws in Items before anything is
// deleted.
void TCollection::Delete(int32_t index) { delete Items(index); }

void TCollection::Clear() {
  // An empty collection sends no change notification; otherwise the outermost EndUpdate sends one
  // for all the deletions.
  if (FItems.empty()) return;
  BeginUpdate();
  while (!FItems.empty()) delete FItems.back();
  EndUpdate();
}

TCollectionItem* TCollection::Items(int32_t index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return FItems[static_cast<size_t>(index)];
}

TCollectionItem* TCollection::FindItemID(int32_t id) const {
  for (TCollectionItem* item : FItems)
    if (item->FID == id) return item;
  return nullptr;
}

void TCollection::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TCollection*>(source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  BeginUpdate();
  Clear();
  // The copies are new items with new IDs from this collection; the source's IDs are not carried
  // over.
  for (TCollectionItem* item : other->FItems) Add()->Assign(item);
  EndUpdate();
}

void TCollection::EndUpdate() {
  // Nested updates notify once, at the outermost end, and a surplus call is ignored.
  if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

// With an owner path of "Grid1" and PropName "Columns" the result is "Grid1.Columns", to which an
// item adds its index, as in "Grid1.Columns[2]".
std::string TCollection::GetNamePath() const {
  TPersistent* owner = GetOwner();
  if (!owner || PropName.empty()) return ClassName();
  std::string path = owner->GetNamePath();
  return path.empty() ? PropName : path + "." + PropName;
}

void TCollection::InsertItem(TCollectionItem* item) {
  FItems.push_back(item);
  item->FCollection = this;
  // IDs come from a running counter, not the position, so SetIndex leaves them alone; an item
  // moved to another collection gets a new one.
  item->FID = FNextID++;
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it != FItems.end()) FItems.erase(it);
  item->FCollection = nullptr;
  Changed();
}
