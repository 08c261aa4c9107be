// Components and collections of the class library: the ownership tree (an owner frees what it
// owns), free notification (those who hold a reference are told when it goes away), the class
// registry through which form data creates objects by class name, and collections of items.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/Persistent.h"

class TComponent;

// Takes `item` out of `list`, searched from its end: lists whose items mostly go last first (an
// owner's components, a window's children) then empty in time that follows their size.
template <typename T, typename U>
void EraseFromEnd(std::vector<T*>& list, const U* item) {
  auto it = std::find(list.rbegin(), list.rend(), item);
  if (it != list.rend()) list.erase(std::next(it).base());
}
class TCollection;
class TCollectionItem;
class THandlerTable;

enum TOperation { opInsert, opRemove };
// Where a text stands across its box: controls and the skin's descriptions share it.
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

enum TComponentStateFlag : uint16_t {
  csLoading = 1 << 0,
  csReading = 1 << 1,
  csWriting = 1 << 2,
  csDestroying = 1 << 3,
  csDesigning = 1 << 4,
  csAncestor = 1 << 5,
  csUpdating = 1 << 6,
  csFixups = 1 << 7,
  csFreeNotification = 1 << 8,
  csInline = 1 << 9,
};

// A set of TComponentStateFlag values, tested with Contains ("in").
class TComponentState {
 public:
  TComponentState() = default;
  bool Contains(TComponentStateFlag flag) const { return (FBits & flag) != 0; }
  void Include(TComponentStateFlag flag) { FBits = static_cast<uint16_t>(FBits | flag); }
  void Exclude(TComponentStateFlag flag) { FBits = static_cast<uint16_t>(FBits & ~flag); }

 private:
  uint16_t FBits = 0;
};

// How to make an object of a registered class: form data names classes, never C++ types.
struct TPersistentClass {
  const TClassInfo* Info = nullptr;
  TComponent* (*CreateComponent)(TComponent* owner) = nullptr;
  TCollectionItem* (*CreateItem)(TCollection* collection) = nullptr;
  const char* Name() const { return Info ? Info->Name : ""; }
};

template <typename T>
TPersistentClass ComponentClass() {
  return {&T::ClassInfoData, [](TComponent* owner) -> TComponent* { return new T(owner); }, nullptr};
}
template <typename T>
TPersistentClass CollectionItemClass() {
  return {&T::ClassInfoData, nullptr, [](TCollection* c) -> TCollectionItem* { return new T(c); }};
}

// The class registry. Registering a name twice keeps the first, as the class library does.
void RegisterClass(const TPersistentClass& cls);
template <typename... T>
void RegisterClasses() {
  (RegisterClass(ComponentClass<T>()), ...);
}
// nullptr when the class is not registered.
const TPersistentClass* GetClass(const std::string& name);
// EClassNotFound "Class X not found" when the class is not registered.
const TPersistentClass& FindClass(const std::string& name);

class TComponent : public TPersistent {
 public:
  CLASS_INFO(TComponent, TPersistent)
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  int32_t ComponentCount() const { return static_cast<int32_t>(FComponents.size()); }
  TComponent* Components(int32_t index) const;
  int32_t ComponentIndex() const;
  const std::string& Name() const { return FName; }
  // EComponentError for a name that is not an identifier or is taken among the owner's components.
  virtual void SetName(const std::string& name);
  TComponent* FindComponent(const std::string& name) const;
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  void DestroyComponents();

  // Asks that `component` be told (Notification with opRemove) when this one is freed.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  const TComponentState& ComponentState() const { return FComponentState; }
  void SetDesigning(bool value);
  intptr_t Tag = 0;

  std::string GetNamePath() const override { return FName; }

  // Form data: a root offers its event handlers by name; nested components name their parent.
  virtual void RegisterHandlers(THandlerTable&) {}
  virtual void SetParentComponent(TComponent*) {}
  virtual TComponent* GetParentComponent() const { return nullptr; }
  // The reader calls Loaded once everything of the form data is read and resolved.
  virtual void Loaded();
  void BeginLoading() {
    FComponentState.Include(csLoading);
    FComponentState.Include(csReading);
  }
  void EndReading() { FComponentState.Exclude(csReading); }

 protected:
  virtual void Notification(TComponent* component, TOperation operation);
  TPersistent* GetOwner() const override { return FOwner; }
  // Points `field` at `component` (or at nothing), asking to be told when it is freed and no
  // longer asking about the one it pointed at.
  template <typename T>
  void SetReference(T*& field, T* component) {
    if (field) field->RemoveFreeNotification(this);
    field = component;
    if (component) component->FreeNotification(this);
  }
  TComponentState FComponentState;

 private:
  void Insert(TComponent* component);
  void Remove(TComponent* component);
  void RemoveNotification(TComponent* component);
  void ValidateRename(TComponent* component, const std::string& current, const std::string& name) const;

  friend class TReader;
  friend class TWriter;
  TComponent* FOwner = nullptr;
  std::string FName;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
};

class TCollectionItem : public TPersistent {
 public:
  CLASS_INFO(TCollectionItem, TPersistent)
  explicit TCollectionItem(TCollection* collection);
  ~TCollectionItem() override;
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;

  TCollection* Collection() const { return FCollection; }
  void SetCollection(TCollection* collection);
  int32_t Index() const;
  void SetIndex(int32_t index);
  int32_t ID() const { return FID; }
  virtual std::string GetDisplayName() const { return ClassName(); }
  std::string DisplayName() const { return GetDisplayName(); }
  std::string GetNamePath() const override;

 protected:
  TPersistent* GetOwner() const override;
  void Changed(bool allItems);

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int32_t FID = 0;
};

class TCollection : public TPersistent {
 public:
  CLASS_INFO(TCollection, TPersistent)
  explicit TCollection(TPersistentClass itemClass);
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  TCollectionItem* Add();
  TCollectionItem* Insert(int32_t index);
  void Delete(int32_t index);
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EListError "List index out of bounds (%d)" outside 0..Count-1.
  TCollectionItem* Items(int32_t index) const;
  TCollectionItem* FindItemID(int32_t id) const;
  const TPersistentClass& ItemClass() const { return FItemClass; }
  void Assign(TPersistent* source) override;
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int32_t UpdateCount() const { return FUpdateCount; }
  std::string GetNamePath() const override;
  // The property name under which the owner publishes this collection (for name paths).
  std::string PropName;

 protected:
  // Called after an item changed (nullptr: the whole collection), outside BeginUpdate/EndUpdate.
  virtual void Update(TCollectionItem*) {}
  void Changed();

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);

  TPersistentClass FItemClass;
  std::vector<TCollectionItem*> FItems;
  int32_t FNextID = 0;
  int32_t FUpdateCount = 0;
};

// A collection that names its owner, as components' collections do.
class TOwnedCollection : public TCollection {
 public:
  CLASS_INFO(TOwnedCollection, TCollection)
  TOwnedCollection(TPersistent* owner, TPersistentClass itemClass) : TCollection(itemClass), FOwner(owner) {}

 protected:
  TPersistent* GetOwner() const override { return FOwner; }

 private:
  TPersistent* FOwner;
};

bool IsValidIdent(const std::string& ident);
