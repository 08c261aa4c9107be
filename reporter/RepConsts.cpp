/*
 * Supplies the reporter's fixed wording: default texts addressed by number, report field names,
 * variable names, and a headed list that gives the texts readable labels. The text number ties the
 * tables together: DefaultTexts stores each text at its number, kGroups picks ranges of numbers,
 * LabelOverrides renames some of them, and TextLabels joins the three. The tables behind the
 * functions are local statics, built on the first call, so one can use another whatever the order
 * of start-up. Inserting or removing a text shifts every later number, and the ranges and override
 * keys must then follow.
 */
#include "reporter/RepConsts.h"

#include <map>
#include <vector>

namespace {

// A heading and the run of text numbers listed beneath it. The runs need not ascend from one group
// to the next: the send and reproduce dialogs, 110 to 125, come before the general data, 37 to 91.
// Number 153 belongs to no group because it has no text. Adding a group, or widening one, also
// lengthens the list that TextLabels builds, whose size is fixed.
struct TTextGroup {
  const char* Heading;
  // Both ends are included, so a group holds Last - First + 1 texts: 110 to 122 makes 13. The
  // numbers index DefaultTexts without a range check, so Last has to stay below kTextCount.
  int32_t First, Last;
};

// The label list shows the texts in these groups, in this order.
constexpr TTextGroup kGroups[] = {
    {"Message captions", 0, 2},
    {"Exception Dialog (ZuroriZod type)", 3, 25},
    {"Exception Dialog (MS Classic type)", 26, 36},
    {"Send Dialog", 110, 122},
    {"Reproduce Dialog", 123, 125},
    {"General Data", 37, 91},
    {"Call Stack", 92, 97},
    {"Threads Data", 98, 104},
    {"Leaks Data", 105, 109},
    {"Modules List", 126, 132},
    {"Processes List", 133, 140},
    {"CPU", 141, 143},
    {"Send messages", 144, 152},
    {"Other messages", 154, 157},
};

// Labels that say more than their text; the others repeat the text.
const std::map<int32_t, const char*>& LabelOverrides() {
  // Keyed by text number, not by position in the label list. A number left out is no error:
  // TextLabels then derives the label from the text itself, as for 99, which shows "Exception
  // Thread". Labels may repeat, since the group heading tells them apart: 4 and 26 are both "Error
  // message", one in each exception dialog. Keys may not repeat, because a map keeps just one
  // entry per key and drops the other silently. An entry whose number lies in no group is never
  // looked up.
  static const std::map<int32_t, const char*> labels = {{3, "Caption (all types)"},
                                                        {4, "Error message"},
                                                        {5, "General Caption"},
                                                        {6, "General Header"},
                                                        {7, "Call Stack Caption"},
                                                        {8, "Call Stack Header"},
                                                        {9, "Modules List Caption"},
                                                        {10, "Modules List Header"},
                                                        {11, "Processes List Caption"},
                                                        {12, "Processes List Header"},
                                                        {13, "Asembler Caption"},
                                                        {14, "Assembler Header"},
                                                        {15, "CPU Caption"},
                                                        {16, "CPU Header"},
                                                        {17, "OK Button"},
                                                        {18, "Terminate Button"},
                                                        {19, "Restart Button"},
                                                        {20, "Details Button"},
                                                        {21, "Custom Button (all typed)"},
                                                        {22, "Internet message"},
                                                        {23, "Screenshot message"},
                                                        {24, "Copy message"},
                                                        {25, "Support message"},
                                                        {26, "Error message"},
                                                        {27, "Restart message"},
                                                        {28, "Terminate message"},
                                                        {29, "\"Please...\" message"},
                                                        {30, "Details message"},
                                                        {31, "\"To see...\" message"},
                                                        {32, "\"click here\" message"},
                                                        {33, "\"How to reproduce\" message"},
                                                        {34, "\"Email address\" text"},
                                                        {35, "Send Button"},
                                                        {36, "Don't Send Button"},
                                                        {37, "Application Header"},
                                                        {44, "Exception Header"},
                                                        {55, "User Header"},
                                                        {61, "Active Controls Header"},
                                                        {66, "Computer Header"},
                                                        {78, "Operating System Header"},
                                                        {84, "Network Header"},
                                                        {91, "Custom Information Header"},
                                                        {98, "Main Thread"},
                                                        {102, "Thread ID"},
                                                        {103, "Thread Priority"},
                                                        {104, "Thread Class"},
                                                        {105, "Leak Caption"},
                                                        {106, "Leak 'Data'"},
                                                        {107, "Leak Type"},
                                                        {108, "Leak Size"},
                                                        {109, "Leak Count"},
                                                        {110, "Caption"},
                                                        {112, "Resolving message"},
                                                        {113, "Login message"},
                                                        {114, "Connecting message"},
                                                        {115, "Connected message"},
                                                        {117, "Sent message"},
                                                        {118, "Select project message"},
                                                        {119, "Searching message"},
                                                        {120, "Modifying message"},
                                                        {121, "Disconnecting message"},
                                                        {122, "Disconnected message"},
                                                        {123, "Caption"},
                                                        {124, "Request message"},
                                                        {125, "OK Button"},
                                                        {131, "Last Modified"},
                                                        {144, "Success"},
                                                        {145, "Failure"},
                                                        {146, "Bug closed"},
                                                        {148, "Invalid login"},
                                                        {149, "Invalid search"},
                                                        {150, "Invalid selection"},
                                                        {151, "Invalid insert"},
                                                        {152, "Invalid modify"},
                                                        {154, "Multi Free exception"},
                                                        {155, "Memory Overrun exception"},
                                                        {156, "Anti Freeze exception"}};
  return labels;
}

// A text's own label: without "&", its second line and trailing periods.
std::string PlainLabel(std::string text) {
  // Cutting at the first line break has to come before the periods are stripped, because the
  // period that ends the first line reaches the end of the string only then. Text 4 would become
  // "An error has occurred during program execution" if its override were removed. The string is a
  // copy, so the shared default text stays as it is.
  const size_t lineBreak = text.find("\r\n");
  if (lineBreak != std::string::npos) text.erase(lineBreak);
  // Removes every "&", which marks the shortcut key in a button text: "&Copy to Clipboard" becomes
  // "Copy to Clipboard". With the present tables the texts that hold "&" or a line break all have
  // overrides, so the period stripping below is the step that changes labels, as in "Sending
  // message..." to "Sending message". A text of nothing but periods would end up empty.
  std::erase(text, '&');
  while (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

// The texts by number, built once and then shared, so callers hold a reference that stays valid
// until the program's statics are destroyed. The array is const: a caller that wants other wording
// has to keep its own copy. The label list reads numbers up to 157 from here, so kTextCount must
// be at least 158.
const std::array<std::string, kTextCount>& DefaultTexts() {
  static const std::array<std::string, kTextCount> texts = [] {
    std::array<std::string, kTextCount> t;
    // A text's number is nothing but its place in this list; the range comments are there to count
    // by. The empty entry at 153 holds its place, and without it 154 to 157 would each move down
    // by one and no longer match their overrides. Some entries are one text split over two source
    // lines, which the compiler joins, so a comma lost between two entries would merge them and
    // shift all that follow.
    const std::vector<const char*> listed = {
        // 0-2
        "Information.", "Question.", "Error.",
        // 3-25
        "Error occurred",
        "An error has occurred during program execution.\r\nPlease read the following information for further "
        "details.",
        "General", "General Information", "Call Stack", "Call Stack Information", "Modules", "Modules Information",
        "Processes", "Processes Information", "Assembler", "Assembler Information", "CPU", "CPU Information", "&OK",
        "&Terminate", "&Restart", "&Details", "&Help", "&Send this error via Internet", "&Attach a Screenshot image",
        "&Copy to Clipboard", "Go to the Support Page",
        // 26-36
        "The application has encountered a problem. We are sorry for the inconvenience.", "Restart application.",
        "Terminate application.", "Please tell us about this problem.",
        "We have created an error report that you can send to us. We will treat this report as confidential and "
        "anonymous.",
        "To see what data the error report contains,", "click here.",
        "What were you doing when the problem happened (optional)?", "Email address (optional):", "&Send Error Report",
        "&Don't Send",
        // 37-91
        "Application", "Start Date", "Name/Description", "Version Number", "Parameters", "Compilation Date", "Up Time",
        "Exception", "Date", "Address", "Module Name", "Module Version", "Type", "Message", "ID", "Count", "Status",
        "Note", "User", "ID", "Name", "Email", "Company", "Privileges", "Active Controls", "Form Class", "Form Text",
        "Control Class", "Control Text", "Computer", "Name", "Total Memory", "Free Memory", "Total Disk", "Free Disk",
        "System Up Time", "Processor", "Display Mode", "Display DPI", "Video Card", "Printer", "Operating System",
        "Type", "Build #", "Update", "Language", "Charset", "Network", "IP Address", "Submask", "Gateway", "DNS 1",
        "DNS 2", "DHCP", "Custom Information",
        // 92-97
        "Address", "Module", "Unit", "Class", "Procedure/Method", "Line",
        // 98-104
        "Main", "Exception Thread", "Running Thread", "Calling Thread", "ID", "Priority", "Class",
        // 105-109
        "Memory Leak", "Data", "Type", "Total size", "Count",
        // 110-122
        "Send.", "Message", "Resolving DNS...", "Login...", "Connecting with server...", "Connected with server.",
        "Sending message...", "Message sent.", "Select project...", "Searching...", "Modifying...", "Disconnecting...",
        "Disconnected.",
        // 123-125
        "Request", "Please describe the steps to reproduce the error:", "&OK",
        // 126-132
        "Handle", "Name", "Description", "Version", "Size", "Modified", "Path",
        // 133-140
        "ID", "Name", "Description", "Version", "Memory", "Priority", "Threads", "Path",
        // 141-143
        "Registers", "Stack", "Memory Dump",
        // 144-152
        "The message was sent successfully.", "Sorry, sending the message didn't work.",
        "These BUG is just closed.\r\nContact the program support to obtain an update.", "Unknown error.",
        "Invalid login request.", "Invalid search request.", "Invalid selection request.", "Invalid insert request.",
        "Invalid modify request.",
        // 153 has no text; 154-157
        "", "Multi Free memory leak.", "Memory Overrun leak.", "The application seems to be frozen.", "Invalid email."};
    // Stops at the shorter of the two lengths, so neither side is overrun. A mismatch is not
    // reported: texts beyond kTextCount are dropped, and numbers without a listed text stay empty
    // strings.
    for (size_t i = 0; i < listed.size() && i < t.size(); ++i) t[i] = listed[i];
    return t;
  }();
  return texts;
}

// Each name is a section and a field joined by "|" with no spaces, and the position in the array
// is the field's index. That index cannot be worked out from a text number by one fixed offset:
// the section headers, such as 44 and 55, have texts but no entry here, and the user fields are
// ordered differently, with Privileges at 19 and Company at 20 here against texts 60 and 59. Too
// few names would still compile and leave empty strings at the end; too many would not compile.
const std::array<std::string, 48>& ReportFieldNames() {
  static const std::array<std::string, 48> names = {"Application|Start Date",
                                                    "Application|Name",
                                                    "Application|Version Number",
                                                    "Application|Parameters",
                                                    "Application|Compilation Date",
                                                    "Application|Up Time",
                                                    "Exception|Date",
                                                    "Exception|Address",
                                                    "Exception|Module Name",
                                                    "Exception|Module Version",
                                                    "Exception|Type",
                                                    "Exception|Message",
                                                    "Exception|ID",
                                                    "Exception|Count",
                                                    "Exception|Status",
                                                    "Exception|Note",
                                                    "User|ID",
                                                    "User|Name",
                                                    "User|Email",
                                                    "User|Privileges",
                                                    "User|Company",
                                                    "Active Controls|Form Class",
                                                    "Active Controls|Form Text",
                                                    "Active Controls|Control Class",
                                                    "Active Controls|Control Text",
                                                    "Computer|Name",
                                                    "Computer|Total Memory",
                                                    "Computer|Free Memory",
                                                    "Computer|Total Disk",
                                                    "Computer|Free Disk",
                                                    "Computer|System Up Time",
                                                    "Computer|Processor",
                                                    "Computer|Display Mode",
                                                    "Computer|Display DPI",
                                                    "Computer|Video Card",
                                                    "Computer|Printer",
                                                    "Operating System|Type",
                                                    "Operating System|Build #",
                                                    "Operating System|Update",
                                                    "Operating System|Language",
                                                    "Operating System|Charset",
                                                    "Network|IP Address",
                                                    "Network|Submask",
                                                    "Network|Gateway",
                                                    "Network|DNS 1",
                                                    "Network|DNS 2",
                                                    "Network|DHCP",
                                                    "Custom Data|All"};
  return names;
}

// Each entry is a variable's name and its description, parted by " | " with a space on both sides,
// unlike the bare "|" of the field names. Names with a leading underscore come first, and within
// both parts the names run alphabetically, so a new one belongs in its sorted place and the array
// size has to grow with it. Words in braces are literal text here; nothing in this function fills
// them in.
const std::array<std::string, 26>& VariableList() {
  static const std::array<std::string, 26> variables = {
      "_BugReport | Full ZuroriZod bug report",
      "_ExceptModuleDesc | Description of the module that has raised the last exception",
      "_ExceptModuleName | Name of the module that has raised the last exception",
      "_ExceptModuleVer | Version of the module that has raised the last exception",
      "_ExceptMsg | Last exception message",
      "_LineBreak | Line break",
      "_MainModuleDesc | Description of the current running module",
      "_MainModuleName | Name of the current running module",
      "_MainModuleVer | Version of the current running module",
      "AllUsersProfile | \\Documents and Settings\\All Users",
      "AppData | \\Documents and Settings\\{username}\\Application Data",
      "CD | Current directory with its full path",
      "ComputerName | {computername}",
      "Date | Current date in the format determined by OS",
      "HomeDrive | The drive containing the Home directory",
      "HomePath | \\Documents and Settings\\{username}",
      "ProgramFiles | Directory containing program files",
      "SystemDrive | The drive containing the Windows root directory",
      "SystemRoot | The Windows root directory",
      "Temp | Temporary directory",
      "Time | Current time in the format determined by OS",
      "Tmp | Temporary directory",
      "UserDomain | Current user domain name",
      "UserName | {username}",
      "UserProfile | \\Documents and Settings\\{username}",
      "WinDir | Windows directory"};
  return variables;
}

// The list in display order: a heading, then its texts, group by group. The size is the sum over
// kGroups, 157 texts plus 14 headings, which makes 171. Position and text number differ, so a
// caller has to use the number stored in the entry: text 110 stands at position 41, after the 40
// entries of the first three groups.
const std::array<TTextLabel, 171>& TextLabels() {
  static const std::array<TTextLabel, 171> labels = [] {
    std::array<TTextLabel, 171> list;
    // Next free position, counted across all groups. Nothing checks it against the array, so a
    // group table that yields more than 171 entries would write past the end, and one that yields
    // fewer would leave default entries at the end.
    size_t n = 0;
    for (const TTextGroup& group : kGroups) {
      // The -1 marks an entry as a heading with no text behind it, so a reader has to test for it
      // before using the number as an index into DefaultTexts.
      list[n++] = {group.Heading, -1};
      for (int32_t i = group.First; i <= group.Last; ++i) {
        const auto found = LabelOverrides().find(i);
        // An override wins even where the text would make a usable label: 17 shows "OK Button",
        // not "OK". PlainLabel runs only when there is no override, as for 0, where "Information."
        // becomes "Information". The number is stored with the label, because the label alone does
        // not identify the text.
        list[n++] = {found != LabelOverrides().end() ? found->second : PlainLabel(DefaultTexts()[i]), i};
      }
    }
    return list;
  }();
  return labels;
}
