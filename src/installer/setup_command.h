// How the downloaded setup program is told to install silently into the
// chosen folder: Inno Setup and NSIS take different switches.
//
// commandLine is the text the log shows (it begins with a blank and does not
// repeat the program); arguments are the same switches as the program
// receives them, without argv[0]. The folder is passed with a trailing "/";
// Inno Setup's is quoted on the command line so that blanks stay inside it,
// NSIS takes the rest of its line unquoted.
#pragma once

#include <string>
#include <vector>

namespace zk::installer {

struct SetupCommand {
  std::string commandLine;
  std::vector<std::string> arguments;
};

SetupCommand setupCommandFor(bool innoSetup, const std::string& installDir);

} // namespace zk::installer
