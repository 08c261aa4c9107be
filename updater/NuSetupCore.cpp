#include "updater/NuSetupCore.h"

#include <algorithm>

#include "platform/runtime/Processes.h"
#include "platform/runtime/SysUtils.h"

std::vector<std::string> NuSplitParameters(const std::string& text) {
  std::vector<std::string> args = SplitCommandLine(text);
  // A text of blanks only, quoted or not, is no parameter.
  args.erase(std::remove_if(args.begin(), args.end(), [](const std::string& a) { return Trim(a).empty(); }),
             args.end());
  return args;
}

std::optional<TNuSetupArgs> NuParseSetupArgs(const std::vector<std::string>& args) {
  if (args.size() < 6) return std::nullopt;
  TNuSetupArgs result;
  const std::string& id = args[0];
  if (id.empty() || id.size() > 10 || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  result.ProcessId = std::stoll(id);
  if (result.ProcessId <= 0) return std::nullopt;
  if (args[1] != "L" && args[1] != "X") return std::nullopt;
  result.Logging = args[1] == "L";
  result.Program = args[2];
  if (result.Program.empty() || result.Program.front() != '/' || result.Program.back() == '/') return std::nullopt;
  result.Parameters = NuSplitParameters(args[3]);
  result.DownloadFolder = args[4];
  if (result.DownloadFolder.empty() || result.DownloadFolder.front() != '/') return std::nullopt;
  if (result.DownloadFolder.back() != '/') result.DownloadFolder += '/';
  std::string comps;
  for (size_t i = 5; i < args.size(); ++i) comps += (i > 5 ? " " : "") + args[i];
  size_t start = 0;
  while (start <= comps.size()) {
    size_t comma = comps.find(',', start);
    if (comma == std::string::npos) comma = comps.size();
    std::string name = Trim(comps.substr(start, comma - start));
    // A component is a name in the program's folder: no folder part, nothing hidden or above.
    if (!name.empty()) {
      if (name.find('/') != std::string::npos || name == "." || name == "..") return std::nullopt;
      result.Components.push_back(name);
    }
    start = comma + 1;
  }
  if (result.Components.empty()) return std::nullopt;
  return result;
}

std::string NuLogFileNameFromIni(const std::string& text) {
  std::string section;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      section = close == std::string::npos ? "" : UpperCase(Trim(line.substr(1, close - 1)));
      continue;
    }
    const size_t equals = line.find('=');
    if (section == "CONFIG" && equals != std::string::npos && UpperCase(Trim(line.substr(0, equals))) == "LOGFILENAME")
      return Trim(line.substr(equals + 1));
  }
  return "";
}
