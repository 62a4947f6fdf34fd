#pragma once

#include <string>

namespace tavrendel {

// The file that a name typed into the File box stands for: "~/" at its start
// stands for the home folder, as in a shell. Every other name, a relative one
// included (it counts from the folder the editor was started in), is used as
// it is.
std::string expandHome(const std::string& fileName);

} // namespace tavrendel
