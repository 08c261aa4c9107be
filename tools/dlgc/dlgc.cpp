// Build-time dialog compiler: reads one dialog's text form and writes its binary template.
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/dlgc/DialogText.h"

// Returns 2 for wrong usage and 1 for a failure, so that a build step can stop.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: dlgc INPUT.dlg OUTPUT.res\n";
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw std::runtime_error("cannot open");
    std::stringstream text;
    text << in.rdbuf();
    // Compiling comes before the output is opened: a faulty text leaves an existing output file
    // untouched. The dialog's name is not written.
    const std::vector<uint8_t> bytes = WriteDialogTemplate(CompileDialogText(text.str()).Dialog);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also ends here, since it leaves the stream in a failed state.
    if (!out) throw std::runtime_error("cannot write " + std::string(argv[2]));
  } catch (const std::exception& e) {
    std::cerr << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
