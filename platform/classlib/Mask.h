// The masked edit: an edit whose EditMask limits what may be typed where. Without a mask it is a
// plain edit. The mask's first part (before any ';') gives one character per position: 0 a digit,
// 9 a digit or blank, # a digit or sign, L a letter, l a letter or blank, A a letter or digit,
// a a letter, digit or blank, C any character, c any character or blank; '\' makes the next
// character a literal, and every other character is a literal that typing steps over.
#pragma once

#include <string>

#include "platform/classlib/StdCtrls.h"

class TCustomMaskEdit : public TCustomEdit {
 public:
  CLASS_INFO(TCustomMaskEdit, TCustomEdit)
  PUBLISHED_PROPERTIES()
  using TCustomEdit::TCustomEdit;

  const std::string& EditMask() const { return FEditMask; }
  void SetEditMask(const std::string& mask);
  bool IsMasked() const { return !FPositions.empty(); }

 protected:
  void KeyPress(char& key) override;

 private:
  // One position of the mask: a literal, or the kind of character typed there.
  struct TMaskPosition {
    char Kind;  // one of "09#LlAaCc", or 0 for a literal
    char Literal;
  };
  static bool Accepts(char kind, char c);

  std::string FEditMask;
  std::vector<TMaskPosition> FPositions;
};

class TMaskEdit : public TCustomMaskEdit {
 public:
  CLASS_INFO(TMaskEdit, TCustomMaskEdit)
  using TCustomMaskEdit::TCustomMaskEdit;
};

void RegisterMaskClasses();
