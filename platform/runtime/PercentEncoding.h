// Percent-encoding as addresses and the desktop's files (trash information) want it.
#pragma once

#include <functional>
#include <string>

// Every byte that keep refuses as "%" and two upper-case hexadecimal digits.
std::string PercentEncode(const std::string& text, const std::function<bool(unsigned char)>& keep);
