// Any bytes: the template reader gives a template or EReadError, and what it gives is written
// back to bytes that read as the same template.
#include <cstdlib>

#include "platform/runtime/Exceptions.h"
#include "platform/user/DialogTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDialogTemplate first;
  try {
    first = ReadDialogTemplate(data, size);
  } catch (const EReadError&) {
    return 0;
  }
  const std::vector<uint8_t> bytes = WriteDialogTemplate(first);
  const TDialogTemplate second = ReadDialogTemplate(bytes.data(), bytes.size());
  if (WriteDialogTemplate(second) != bytes || second.Items.size() != first.Items.size()) std::abort();
  return 0;
}
