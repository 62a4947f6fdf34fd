#pragma once

#include <string>

namespace tavrendel {

// What every figure works on: the largest archive, made once per run, and a
// folder of its own for the files that the figures write. The folder is
// removed when the program ends.
namespace bench {

const std::string& largestBytes();
const std::string& workFolder();
// The largest archive as a file in the work folder.
const std::string& largestFile();
// The archive of shared texts (sharedShape) as a file in the work folder.
const std::string& sharedFile();

} // namespace bench

} // namespace tavrendel
