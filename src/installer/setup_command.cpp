/*
 * Builds the silent-install switches twice, as one line of text and as separate arguments.
 */
#include "installer/setup_command.h"

namespace zk::installer {

SetupCommand setupCommandFor(bool innoSetup, const std::string& installDir) {
  const std::string folder = installDir + "/";
  if (innoSetup) {
    return {" /VERYSILENT /SP- /NORESTART /DIR=\"" + folder + "\"",
            {"/VERYSILENT", "/SP-", "/NORESTART", "/DIR=" + folder}};
  }
  // /D= has to stay last, because NSIS reads everything after it as the folder.
  return {" /S /NORESTART /D=" + folder, {"/S", "/NORESTART", "/D=" + folder}};
}

} // namespace zk::installer
