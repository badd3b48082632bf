#pragma once

// The folder for temporary files: TEMP, else TMPDIR, else /tmp (the first one set and not
// empty), without a trailing "/".

#include <string>

std::string TemporaryFolder();
