// A skin folder as a ZIP archive: every file and folder below it, in name
// order, deflate-compressed, with a fixed time stamp, so that the same folder
// always gives the same bytes.
#pragma once

#include <filesystem>
#include <string>

namespace zk::tools {

// False (with the reason in error) when the folder cannot be read or packed.
bool packFolder(const std::filesystem::path& folder, std::string& archive, std::string& error);

} // namespace zk::tools
