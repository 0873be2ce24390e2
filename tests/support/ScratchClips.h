#pragma once
// Clips for tests, written by our clip writer into one scratch folder per test process
// (removed at exit), each name written once per run however many tests ask for it.

#include "ClipWriter.h"

#include <string>

namespace testsupport {

// The scratch folder of this run.
const std::string& scratchDir();
// The clip `name` in the scratch folder, written with `settings` the first time it is asked
// for. Throws std::runtime_error when it cannot be written.
std::string makeClip(const std::string& name, const clipwriter::ClipSettings& settings);

} // namespace testsupport
