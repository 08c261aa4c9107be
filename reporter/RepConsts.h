// The reporter's constant tables: the default texts by index, the report field names, the
// variables that texts may contain, and the labelled list of the texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int32_t kTextCount = 158;

// Only the options' SetDefaults reads these; everyone else reads the texts of the options.
const std::array<std::string, kTextCount>& DefaultTexts();
const std::array<std::string, 48>& ReportFieldNames();
const std::array<std::string, 26>& VariableList();

struct TTextLabel {
  std::string Label;
  int32_t Index;  // -1: a group heading
};
const std::array<TTextLabel, 171>& TextLabels();
