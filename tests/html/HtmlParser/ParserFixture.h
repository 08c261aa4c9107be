// Parsing small pages into the recording model and reading back its call log.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "html/HtmlParser.h"
#include "html/HtmlStyles.h"
#include "tests/html/RecordingModel.h"

using TLog = std::vector<std::string>;

// A page and the log it should give, for tables of cases.
struct Case {
  const char* Name;
  std::string Html;
  TLog Log;
};

class ParserFixture : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    HtmlStylesInitialization();
    HtmlParserInitialization();
  }

  // Parses the page into a new model (prepared by Prepare when set) and returns the whole log.
  TLog ParseWhole(const std::string& html) {
    Model = std::make_unique<TRecordingModel>();
    if (Prepare) Prepare(*Model);
    ParseHtmlDocument(html, Model->Document(), OnLink, OnMeta, Model->Viewer(), OnSound, OnInclude);
    EXPECT_EQ(Model->Problems(), TLog{}) << html;
    EXPECT_EQ(PropStack->Count(), 0) << html;
    return Model->Log;
  }

  // The log after the start every page shares: the viewer hears the code page (0, the system's,
  // for the default character set), the body block and the first section are made, and the
  // prescan found few links.
  TLog Parse(const std::string& html) {
    TLog log = ParseWhole(html);
    const TLog start = {"code page 0", "B1 = TBodyBlock default in doc", "add B1 to doc @-1",
                        "S1 = TSection default indent", "no link tab stops 0"};
    // The watched properties of the sets aside.
    auto plain = [](std::string line) {
      const size_t open = line.find('{'), close = line.find('}');
      if (open != std::string::npos && close != std::string::npos) line.erase(open, close - open + 1);
      return line;
    };
    if (log.size() < start.size() ||
        !std::equal(start.begin(), start.end(), log.begin(),
                    [&](const std::string& a, const std::string& b) { return a == plain(b); })) {
      ADD_FAILURE() << "the parse of " << html << " starts otherwise";
      return log;
    }
    return TLog(log.begin() + static_cast<std::ptrdiff_t>(start.size()), log.end());
  }

  // Parses a plain-text file into a new model and returns the whole log.
  TLog ParseText(const std::string& text) {
    Model = std::make_unique<TRecordingModel>();
    if (Prepare) Prepare(*Model);
    ParseTextDocument(text, Model->Document());
    EXPECT_EQ(Model->Problems(), TLog{}) << text;
    EXPECT_EQ(PropStack->Count(), 0) << text;
    return Model->Log;
  }

  // The properties every set in the log shows, by index and name.
  void Watch(std::vector<std::pair<int32_t, std::string>> properties) {
    Prepare = [properties](TRecordingModel& model) { model.Watched = properties; };
  }

  // Only the lines that contain the text.
  static TLog Lines(const TLog& log, const std::string& text) {
    TLog lines;
    for (const std::string& line : log)
      if (line.find(text) != std::string::npos) lines.push_back(line);
    return lines;
  }

  std::unique_ptr<TRecordingModel> Model;
  std::function<void(TRecordingModel&)> Prepare;
  TLinkType OnLink;
  TMetaType OnMeta;
  TSoundType OnSound;
  TIncludeType OnInclude;
};
