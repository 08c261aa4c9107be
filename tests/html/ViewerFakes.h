// What the fake viewer of the tokenizer tests answers: a test passes any non-null THtmlPageView*
// (it stands for itself as Sender) and reads the code page the tokenizer last gave it.
#pragma once

#include <cstdint>

extern int32_t FakeDocumentCodePage;
