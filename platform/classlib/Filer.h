// Form data: the text in which form layouts, component settings and event bindings are stored.
//
//   MainForm : TMainForm {
//     Left = 0                      integers (decimal, $hex), floats (1.5), negatives
//     Caption = "Tarvolin" "2.2"    strings with \" \\ \n \r \t \xHH escapes; adjacent ones join
//     Font.Name = "Arial"           properties of nested objects by dotted path
//     Align = alTop                 identifiers: enumerations and True/False
//     Anchors = [akLeft, akTop]     sets
//     PopupMenu = &PopupMenu1       component references, also across forms: &OtherForm.Menu1
//     OnCreate = @FormCreate        event handlers, bound by name through the root's handlers
//     Skin = <03000000 00000000>    binary blocks in hex
//     Glyph.Data = <36040000 424D...>  a picture: its size (4 bytes, little-endian), then its file
//     Items = ( { Name = "a" } { Name = "b" } )   collections
//     Button1 : TButton { ... }     owned components, nested under their parent
//   }
//
// '#' starts a comment that runs to the end of the line. A damaged text raises EReadError
// naming the line and the property; nothing is half-applied silently.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/Classes.h"
#include "platform/runtime/Events.h"
#include "platform/runtime/Streams.h"

enum class TValueKind { Integer, Float, String, Ident, Set, Reference, Event, Binary, Collection };

struct TFormItem;

// One stored value.
struct TFormValue {
  TValueKind Kind = TValueKind::Integer;
  int64_t Int = 0;
  double Float = 0;
  std::string Text;  // string, identifier, reference path or handler name
  std::vector<std::string> Set;
  std::vector<uint8_t> Bytes;
  std::vector<TFormItem> Items;
};

struct TFormProperty {
  std::string Name;  // may be a dotted path into nested objects
  TFormValue Value;
  int Line = 0;
};

struct TFormItem {
  std::vector<TFormProperty> Properties;
  int Line = 0;
};

struct TFormObject {
  std::string Name, ClassName;
  std::vector<TFormProperty> Properties;
  std::vector<TFormObject> Children;
  int Line = 0;
};

// Parses form data text; EReadError "Line N: ..." on a syntax error.
TFormObject ParseFormData(std::string_view text);
std::string FormatFormData(const TFormObject& root);

class TReader;
class TWriter;

// Event handlers a root component offers to its form data, by name.
class THandlerTable {
 public:
  template <typename Sig>
  void Add(const std::string& name, TEvent<Sig> handler) {
    FEntries.push_back({name, handler, [handler](const std::any& other) {
                          auto* e = std::any_cast<TEvent<Sig>>(&other);
                          return e && *e == handler;
                        }});
  }
  const std::any* Find(const std::string& name) const;
  // The name under which `event` (a TEvent<Sig> in an any) is registered; empty if none.
  std::string NameOf(const std::any& event) const;

 private:
  struct Entry {
    std::string Name;
    std::any Handler;
    std::function<bool(const std::any&)> Equals;
  };
  std::vector<Entry> FEntries;
};

// One published property: how form data sets it and what it stores for it.
struct TPropertyInfo {
  std::string Name;
  TValueKind Kind = TValueKind::Integer;
  std::function<void(TPersistent&, const TFormValue&, TReader&)> Set;
  // The value to store, or nothing when the property holds its default.
  std::function<std::optional<TFormValue>(TPersistent&, TWriter&)> Get;
  // For nested objects and collections: the object the property holds.
  std::function<TPersistent*(TPersistent&)> Object;
  // For nested objects: whether the writer stores it at all (nothing: always).
  std::function<bool(TPersistent&)> Stored = nullptr;
};

class TPropertyTable {
 public:
  TPropertyTable() = default;
  explicit TPropertyTable(const TPropertyTable* parent) : FParent(parent) {}

  const TPropertyInfo* Find(const std::string& name) const;
  // Every property, the ancestors' first; one a class declares again stands in the ancestor's place.
  std::vector<const TPropertyInfo*> All() const;
  TPropertyTable& Add(TPropertyInfo info);

  // Typed helpers. Getters and setters are member functions or data members of C.
  template <typename C, typename G, typename S>
  TPropertyTable& Integer(const char* name, G get, S set, std::optional<int64_t> def = std::nullopt);
  template <typename C, typename G, typename S>
  TPropertyTable& Float(const char* name, G get, S set, std::optional<double> def = std::nullopt);
  template <typename C, typename G, typename S>
  TPropertyTable& String(const char* name, G get, S set);
  template <typename C, typename G, typename S>
  TPropertyTable& Boolean(const char* name, G get, S set, std::optional<bool> def = std::nullopt);
  // An enumeration stored by the names of its values (names[i] is value i).
  template <typename C, typename G, typename S>
  TPropertyTable& Enum(const char* name, G get, S set, std::vector<std::string> names,
                       std::optional<int> def = std::nullopt);
  // A set stored as the names of its members; the value is a bit mask (bit i = names[i]).
  template <typename C, typename G, typename S>
  TPropertyTable& Set(const char* name, G get, S set, std::vector<std::string> names,
                      std::optional<uint32_t> def = std::nullopt);
  // A reference to a component of type T (resolved after the whole form data is read).
  template <typename C, typename T, typename G, typename S>
  TPropertyTable& Reference(const char* name, G get, S set);
  // An event reached through `access`, which gives the TEvent<Sig>& for a C&: a data member of C
  // (&C::OnClick) or a callable that finds the event elsewhere (an inner control's).
  template <typename C, typename F>
  TPropertyTable& Event(const char* name, F access);
  // An event of type E read and written through a getter and a setter of C, for a component
  // that hands the event on when it is set.
  template <typename C, typename E, typename G, typename S>
  TPropertyTable& Event(const char* name, G get, S set);
  // A nested object (a font, a collection, a picture) owned by the component; with `stored`,
  // written only while stored(component) is true.
  template <typename C, typename G>
  TPropertyTable& Object(const char* name, G get);
  template <typename C, typename G, typename S>
  TPropertyTable& Object(const char* name, G get, S stored);

 private:
  template <typename C, typename S, typename V>
  static void Assign(TPersistent& o, S set, V value);
  const TPropertyTable* FParent = nullptr;
  std::vector<TPropertyInfo> FProperties;
};

// What DefineProperties sees: lets a class read and write data of its own.
class TFiler : public TObject {
 public:
  CLASS_INFO(TFiler, TObject)
  using TReaderProc = std::function<void(TReader&)>;
  using TWriterProc = std::function<void(TWriter&)>;
  using TStreamProc = std::function<void(TStream&)>;

  virtual void DefineProperty(const std::string& name, TReaderProc readData, TWriterProc writeData, bool hasData) = 0;
  virtual void DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc writeData,
                                    bool hasData) = 0;
  TComponent* Root() const { return FRoot; }

 protected:
  TComponent* FRoot = nullptr;
};

class TReader : public TFiler {
 public:
  CLASS_INFO(TReader, TFiler)
  // Reads form data into an existing root (the form being created): sets its properties,
  // creates its components, resolves references, binds handlers and calls Loaded.
  static void ReadRootComponent(TComponent* root, std::string_view text);

  // For DefineProperty readers: the value being read.
  int64_t ReadInteger() const;
  std::string ReadString() const;
  double ReadFloat() const;
  bool ReadBoolean() const;
  std::string ReadIdent() const;

  void DefineProperty(const std::string& name, TReaderProc readData, TWriterProc, bool) override;
  void DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc, bool) override;

  // Used by the typed property helpers.
  // Resolves `path` ("Name" in this root, or "Root.Name") once everything is read; assign answers
  // false when the component found has the wrong class.
  void AddReference(const std::string& path, std::function<bool(TComponent*)> assign);
  const std::any* FindHandler(const std::string& name) const;
  [[noreturn]] void Error(const std::string& message) const;

 private:
  struct Fixup {
    std::string Path;
    std::function<bool(TComponent*)> Assign;
    int Line;
    std::string Property;
  };
  explicit TReader(TComponent* root);
  void ReadObject(TComponent* component, const TFormObject& data);
  void ReadProperty(TPersistent* instance, const TFormProperty& property);
  void ReadCollection(TCollection* collection, const TFormValue& value);
  TComponent* ResolveReference(const std::string& path) const;
  void ResolveFixups();

  THandlerTable FHandlers;
  std::vector<TComponent*> FLoaded;
  std::vector<Fixup> FFixups;
  const TFormValue* FValue = nullptr;  // for DefineProperty readers
  std::string FDefinedName;
  bool FDefinedFound = false;
  int FLine = 0;
  std::string FPropPath;
  std::string FPathPrefix;
};

class TWriter : public TFiler {
 public:
  CLASS_INFO(TWriter, TFiler)
  // Writes a root component with everything it owns as form data text.
  static std::string WriteRootComponent(TComponent* root);

  // For DefineProperty writers.
  void WriteInteger(int64_t value);
  void WriteString(const std::string& value);
  void WriteFloat(double value);
  void WriteBoolean(bool value);
  void WriteIdent(const std::string& value);

  void DefineProperty(const std::string& name, TReaderProc, TWriterProc writeData, bool hasData) override;
  void DefineBinaryProperty(const std::string& name, TStreamProc, TStreamProc writeData, bool hasData) override;

  // Used by the typed property helpers.
  std::string ReferenceName(TComponent* component) const;
  std::string HandlerName(const std::any& event) const { return FHandlers.NameOf(event); }

 private:
  explicit TWriter(TComponent* root);
  TFormObject WriteObject(TComponent* component);
  void WriteProperties(TPersistent* instance, const std::string& prefix, std::vector<TFormProperty>& out);
  TFormValue WriteCollection(TCollection* collection);

  THandlerTable FHandlers;
  std::vector<TFormProperty>* FOut = nullptr;
  std::string FPrefix;
};

// Global lookup of root components for references across forms ("Form.Component").
void RegisterGlobalRoot(TComponent* root);
void UnregisterGlobalRoot(TComponent* root);

#include "platform/classlib/FilerImpl.h"
