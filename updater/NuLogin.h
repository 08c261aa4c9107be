// The login prompt of HTTP downloads that need a user name and a password.
#pragma once

#include <string>

// Asks through the application's updater host (NuSetHost) with Caption as the title and empty
// fields. True with the answers on OK; false on Cancel or without a host, leaving the variables
// as they were.
bool NuLoginDialog(const std::string& Caption, std::string& UserName, std::string& Password);
