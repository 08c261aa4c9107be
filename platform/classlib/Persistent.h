// TPersistent: objects that can copy themselves onto each other (Assign) and store extra data in
// form data (DefineProperties). The form-data reader and writer (TFiler) live with TComponent.
#pragma once

#include <string>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Object.h"

class TFiler;
class TPropertyTable;

class TPersistent : public TObject {
 public:
  CLASS_INFO(TPersistent, TObject)
  // Copies source onto this object; the default asks the source to AssignTo this object and
  // raises EConvertError "Cannot assign a X to a Y" when neither side knows how.
  virtual void Assign(TPersistent* source);
  virtual std::string GetNamePath() const { return ClassName(); }

  // The published properties that form data reads and writes, parents' first.
  static const TPropertyTable& StaticProperties();
  virtual const TPropertyTable& Properties() const { return StaticProperties(); }

 protected:
  virtual void AssignTo(TPersistent* dest);
  // Lets a class store data of its own in form data (binary blocks, computed values).
  virtual void DefineProperties(TFiler*) {}
  virtual TPersistent* GetOwner() const { return nullptr; }

  friend class TFiler;
  friend class ::TPropertyTable;
  friend class TReader;
  friend class TWriter;
};

// Put in the public part of a class that publishes properties; define StaticProperties in the
// class's source, starting from the parent's table.
#define PUBLISHED_PROPERTIES()                     \
  static const TPropertyTable& StaticProperties(); \
  const TPropertyTable& Properties() const override { return StaticProperties(); }
