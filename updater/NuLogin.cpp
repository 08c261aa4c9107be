#include "updater/NuLogin.h"

#include "updater/NUpdate.h"

bool NuLoginDialog(const std::string& Caption, std::string& UserName, std::string& Password) {
  TNetUpdateHost* host = NuHost();
  std::string user, password;
  if (!host || !host->LoginDialog(Caption, user, password)) return false;
  UserName = user;
  Password = password;
  return true;
}
