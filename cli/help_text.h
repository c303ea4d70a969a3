// The usage lines and the text of --help.
#pragma once

extern const char kUsage[];
extern const char kHelp[];
