/*
 * Picks the first non-empty variable of TEMP and TMPDIR, else "/tmp", and strips its trailing
 * slashes.
 */
#include "platform/common/TemporaryFolder.h"

#include <cstdlib>

std::string TemporaryFolder() {
    for (const char* name : {"TEMP", "TMPDIR"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            std::string folder = value;
            // Stops at one character, so "/" stays "/" while "/var/tmp//" becomes "/var/tmp".
            while (folder.size() > 1 && folder.back() == '/')
                folder.pop_back();
            return folder;
        }
    }
    return "/tmp";
}
