// How the installer starts the installed product when the user presses
// Start: the command is the product program's path between double quotes
// ("\"/opt/Zendrik/Zendrik Lumivo/Lumivo_NetFrameCheck.exe\"").
//
// The program runs without a shell, with the installer's environment, in
// its own folder, and inherits no descriptor of the installer but standard
// input, output and error.
//
// Threads: any.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zk::ui {

// The product's folder with its trailing "/": the command from its second
// character (after the opening quote) up to and including its last "/";
// empty when there is none.
std::string workingFolderOf(std::string_view command);

// The command split into arguments as the program receives them: blanks
// outside double quotes separate, the quotes group and are dropped ("\"\""
// is one empty argument).
std::vector<std::string> commandArguments(std::string_view command);

// Starts the command's program in workingFolderOf(command) (the installer's
// own folder when that is empty). 0 when it started, else the system's
// error number (ENOENT for a missing program or an empty command).
int startProduct(const std::string& command);

// The text of the box that reports a failed start: "CreateProcess failed (2)".
std::string startFailureText(int error);

} // namespace zk::ui
