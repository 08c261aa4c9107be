// The skinned popup menu finds the skin component that opens it; without one nothing opens.
#include <gtest/gtest.h>

#include "platform/classlib/Forms.h"
#include "skin/skSkinForm.h"
#include "skin/skSkinMenus.h"

namespace {

class SkinMenusTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Application is shared by the whole process, so it is set up only if nothing has done so
    // before this suite.
    if (!Application) InitializeForms();
    RegisterSkinFormClasses();
    RegisterSkinMenuClasses();
  }
};

TEST_F(SkinMenusTest, PopupOpensOnlyThroughASkinComponent) {
  TForm plain(nullptr), skinned(nullptr);
  new TskSkinForm(&skinned);
  TComponent* holder = new TComponent(&skinned);
  struct Case {
    const char* what;
    // The search starts from the menu's owner and can climb to that owner's owner, as holder
    // shows. In the third row the owner has no skin component, so only the component form can
    // supply one.
    TComponent* owner;
    TCustomForm* componentForm;
    bool opens;
  } cases[] = {
      {"owner without a skin component", &plain, nullptr, false},
      {"owner with a skin component", &skinned, nullptr, true},
      {"the component form's skin component", &plain, &skinned, true},
      {"the owner's owner's skin component", holder, nullptr, true},
  };
  for (const Case& c : cases) {
    auto* menu = new TskSkinPopupMenu(c.owner);
    auto* item = new TMenuItem(menu);
    item->SetCaption("Item");
    menu->Items()->Add(item);
    menu->SetComponentForm(c.componentForm);
    int popups = 0;
    struct Counter {
      int* Count;
      void Popup(TObject*) { ++*Count; }
    } counter{&popups};
    // The event holds the address of counter, a local of this pass, so the menu has to be deleted
    // before the pass ends.
    menu->OnPopup = TNotifyEvent::Bind<&Counter::Popup>(&counter);
    menu->PopupForControlAt(&plain, 30, 40);
    EXPECT_EQ(popups, 1) << c.what;  // fired once, also when nothing opens
    EXPECT_EQ(menu->PopupHandle() != nullptr, c.opens) << c.what;
    // The point stays at -1, -1 when nothing opens.
    const TPoint at = menu->PopupPoint();
    EXPECT_EQ(at.x, c.opens ? 30 : -1) << c.what;
    EXPECT_EQ(at.y, c.opens ? 40 : -1) << c.what;
    menu->ClosePopup();
    delete menu;
  }
}

}  // namespace
