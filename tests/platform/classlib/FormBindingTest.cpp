// Form wiring by the names of fields and methods: components found by a field's name and type,
// handlers offered under a method's name as the event type its signature gives.
#include <gtest/gtest.h>

#include <string>

#include "platform/classlib/FormBinding.h"

namespace {

using TCountEvent = TEvent<void(TObject* Sender, int& Count)>;

// Its two events differ in signature, so a handler that fits one cannot fit the other.
class TBindPart : public TComponent {
 public:
  CLASS_INFO(TBindPart, TComponent)
  PUBLISHED_PROPERTIES()
  using TComponent::TComponent;
  TNotifyEvent OnClick;
  TCountEvent OnCount;
};

// Shares only TComponent with TBindPart, so a TBindPart* field must not accept it even when the
// names agree.
class TBindOther : public TComponent {
 public:
  CLASS_INFO(TBindOther, TComponent)
  using TComponent::TComponent;
};

class TBindForm : public TComponent {
 public:
  CLASS_INFO(TBindForm, TComponent)
  using TComponent::TComponent;

  // All start null, and BindFields leaves null each one without a matching component.
  TBindPart *First = nullptr, *Second = nullptr, *Missing = nullptr, *Other = nullptr;
  std::string Calls;

  void BindFields() { BIND_COMPONENTS(First, Second, Missing, Other); }
  void FirstClick(TObject*) { Calls += "click "; }
  void SecondCount(TObject*, int& count) { count += 10; }
  // The reader looks up a name such as "@FirstClick" in this table, so a handler left out here
  // cannot be named in form data.
  void RegisterHandlers(THandlerTable& table) override { BIND_HANDLERS(table, FirstClick, SecondCount); }
};

const TPropertyTable& TBindPart::StaticProperties() {
  using C = TBindPart;
  // Built once, on the first call, and chained to the parent's table so that inherited properties
  // stay reachable.
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties()).Event<C>("OnClick", &C::OnClick).Event<C>("OnCount", &C::OnCount);
  return table;
}

class FormBindingTest : public ::testing::Test {
 protected:
  // Form text names classes as strings, so they must be registered before anything is read. This
  // runs before each test, so registering them again has to be harmless.
  void SetUp() override { RegisterClasses<TBindPart, TBindOther, TBindForm>(); }
};

TEST_F(FormBindingTest, FieldsFindTheComponentOfTheirNameAndType) {
  TBindForm form(nullptr);
  // Second comes before First here, so matching by position would swap the two fields.
  TReader::ReadRootComponent(&form, R"(
    BindForm1 : TBindForm {
      Second : TBindPart { }
      First : TBindPart { }
      Other : TBindOther { }
    })");
  form.BindFields();
  ASSERT_NE(form.First, nullptr);
  ASSERT_NE(form.Second, nullptr);
  EXPECT_EQ(form.First->Name(), "First");
  EXPECT_EQ(form.Second->Name(), "Second");
  // No component of that name, and one of the name but of another class.
  EXPECT_EQ(form.Missing, nullptr);
  EXPECT_EQ(form.Other, nullptr);
}

TEST_F(FormBindingTest, FormDataBindsHandlersByTheMethodsNames) {
  TBindForm form(nullptr);
  TReader::ReadRootComponent(&form, R"(
    BindForm2 : TBindForm {
      First : TBindPart { OnClick = @FirstClick  OnCount = @SecondCount }
    })");
  // Reading has already connected the handlers; this only fills First, which the calls below go
  // through.
  form.BindFields();
  form.First->OnClick(form.First);
  form.First->OnClick(form.First);
  int count = 1;
  // The count goes by reference: SecondCount adds 10 to the 1, leaving 11.
  form.First->OnCount(form.First, count);
  EXPECT_EQ(form.Calls, "click click ");
  EXPECT_EQ(count, 11);
}

TEST_F(FormBindingTest, AHandlerFitsOnlyEventsOfItsOwnSignature) {
  struct Case {
    const char* Binding;
    const char* Message;
  } cases[] = {
      {"OnClick = @SecondCount", "Handler SecondCount has the wrong kind"},
      {"OnCount = @FirstClick", "Handler FirstClick has the wrong kind"},
      {"OnClick = @firstclick2", "Handler firstclick2 not found"},
  };
  for (const Case& c : cases) {
    // A fresh form for each case, since the failed read may leave one half built.
    TBindForm form(nullptr);
    const std::string text = std::string("BindForm3 : TBindForm {\n First : TBindPart { ") + c.Binding + " }\n}";
    try {
      TReader::ReadRootComponent(&form, text);
      // Reached only when nothing was thrown; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << c.Binding << " was accepted";
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message().find(c.Message), std::string::npos) << e.Message();
    }
  }
}

}  // namespace
