// The usage lines and the text of --help.
#pragma once

#include <string>

// "malvoran-cli 1.0.0: generated sample sky, not real stars; catalogue SHA-256 8151...": the
// program's version and the catalogue it carries, the first line of --help and all of --version.
std::string versionLine();

extern const char kUsage[];
extern const char kHelp[];
