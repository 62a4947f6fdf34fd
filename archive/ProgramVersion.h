#pragma once

#include <string>
#include <string_view>

namespace tavrendel {

// The version of the project, which both programs and the PO files they
// write carry.
std::string_view projectVersion();

// What `PROGRAM --version` prints: the program and the version, then the
// copyright and the licence.
std::string versionText(std::string_view program);

} // namespace tavrendel
