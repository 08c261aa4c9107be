/*
 * Builds small trees of components and collections, changes or frees parts of them, and checks
 * what the remaining objects report. Three helper classes make the effects visible: one drops its
 * pointer when told of a removal, one counts live instances in an int of the test, and one records
 * the index it was created at. Freeing order matters throughout, since owners delete what they own
 * and watchers must hear of a deletion before they use the pointer again.
 */
#include <gtest/gtest.h>

#include "platform/classlib/Classes.h"

namespace {
// Holds a reference to another component and clears it when that one goes away.
class TWatcher : public TComponent {
 public:
  CLASS_INFO(TWatcher, TComponent)
  using TComponent::TComponent;
  TComponent* Watched = nullptr;
  // `c` must not be null. Watching a second component replaces the pointer, and the comparison in
  // Notification then ignores the removal of the first.
  void Watch(TComponent* c) {
    Watched = c;
    c->FreeNotification(this);
  }

 protected:
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == opRemove && c == Watched) Watched = nullptr;
  }
};

// The int belongs to the test and must outlive every instance, because the destructor still writes
// to it.
class TCounted : public TComponent {
 public:
  CLASS_INFO(TCounted, TComponent)
  TCounted(TComponent* owner, int* alive) : TComponent(owner), FAlive(alive) { ++*FAlive; }
  ~TCounted() override { --*FAlive; }

 private:
  int* FAlive;
};

class TNamedItem : public TCollectionItem {
 public:
  // Index() is usable here because the base constructor has already run. The name is fixed from
  // then on and does not follow later moves.
  CLASS_INFO(TNamedItem, TCollectionItem)
  explicit TNamedItem(TCollection* c) : TCollectionItem(c), Name("item" + std::to_string(Index())) {}
  std::string Name;
  std::string GetDisplayName() const override { return Name; }
  // The added apostrophe tells a copied item from a newly built one. A source of another class
  // leaves the name as it was.
  void Assign(TPersistent* source) override {
    if (auto* other = dynamic_cast<TNamedItem*>(source)) Name = other->Name + "'";
  }
};
}  // namespace

TEST(ComponentTest, OwnerFreesWhatItOwns) {
  int alive = 0;
  auto* owner = new TComponent(nullptr);
  new TCounted(owner, &alive);
  auto* middle = new TCounted(owner, &alive);
  new TCounted(middle, &alive);
  EXPECT_EQ(alive, 3);
  // Only direct children count: the third TCounted belongs to `middle`, so the owner reports 2
  // while 3 are alive.
  EXPECT_EQ(owner->ComponentCount(), 2);
  delete middle;  // leaves its owner's list and frees its own
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(owner->ComponentCount(), 1);
  delete owner;
  EXPECT_EQ(alive, 0);
}

TEST(ComponentTest, NotificationClearsReferencesToAFreedComponent) {
  TComponent owner(nullptr);
  auto* target = new TComponent(&owner);
  TWatcher outsider(nullptr);  // not owned by the same owner: needs FreeNotification
  outsider.Watch(target);
  delete target;
  EXPECT_EQ(outsider.Watched, nullptr);
  // And the other way round: a freed watcher is forgotten by its target.
  TComponent target2(nullptr);
  auto* watcher = new TWatcher(nullptr);
  watcher->Watch(&target2);
  delete watcher;
  SUCCEED();  // target2's destructor must not notify the freed watcher (ASan would catch it)
}

TEST(ComponentTest, NamesAreIdentifiersUniqueAmongTheOwnersComponents) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  a->SetName("Button1");
  auto* b = new TComponent(&owner);
  // Differs from "Button1" only in case, which is enough to be refused.
  EXPECT_THROW(b->SetName("button1"), EComponentError);
  EXPECT_THROW(b->SetName("1Button"), EComponentError);
  b->SetName("Button2");
  EXPECT_EQ(owner.FindComponent("BUTTON2"), b);
  EXPECT_EQ(owner.FindComponent("Nope"), nullptr);
}

TEST(CollectionTest, ItemsKnowTheirIndexAndAssignCopiesItems) {
  TCollection c(CollectionItemClass<TNamedItem>());
  for (int i = 0; i < 3; ++i) c.Add();
  EXPECT_EQ(c.Items(2)->GetDisplayName(), "item2");
  c.Delete(0);  // deleting the first does not rename the others
  EXPECT_EQ(c.Items(0)->GetDisplayName(), "item1");
  EXPECT_EQ(c.Items(1)->Index(), 1);
  EXPECT_THROW(c.Items(2), EListError);
  TCollection copy(CollectionItemClass<TNamedItem>());
  copy.Assign(&c);
  ASSERT_EQ(copy.Count(), 2);
  // A new item at index 1 would call itself "item1", so "item2'" shows that the item's own Assign
  // ran.
  EXPECT_EQ(copy.Items(1)->GetDisplayName(), "item2'");
  c.Items(1)->SetIndex(0);
  EXPECT_EQ(c.Items(0)->GetDisplayName(), "item2");
}

TEST(ClassRegistryTest, FindsClassesByNameWithoutRegardToCase) {
  RegisterClass(ComponentClass<TWatcher>());
  const TPersistentClass* cls = GetClass("twatcher");
  ASSERT_NE(cls, nullptr);
  // Created without an owner, so the test has to free it.
  std::unique_ptr<TComponent> made(cls->CreateComponent(nullptr));
  EXPECT_EQ(made->ClassName(), "TWatcher");
  try {
    FindClass("TMissing");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), "Class TMissing not found");
  }
}
