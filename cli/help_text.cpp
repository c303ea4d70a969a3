// What malvoran-cli --help prints.
#include "cli/help_text.h"

const char kUsage[] =
    "usage: malvoran-cli [--crlf] [--catalog FILE] cone RA DEC RADIUS\n"
    "       malvoran-cli [--crlf] [--catalog FILE] id TEXT\n";

const char kHelp[] =
    "\n"
    "Looks up stars in the Tycho-2 catalog carried by the program and prints the matches as\n"
    "a tab-separated table, exactly as the dialog's \"Copy table\" gives it: a header line,\n"
    "then one line per star.\n"
    "\n"
    "  cone RA DEC RADIUS  every star within RADIUS of the sky position RA, DEC, nearest\n"
    "                      first; all in degrees: RA 0 to 360, DEC -90 to 90, RADIUS 0.01\n"
    "                      to 5, bounds included, with \".\" or \",\" as the decimal point\n"
    "  id TEXT             the star or stars with a Tycho identifier (\"TYC 9502-209-1\") or\n"
    "                      a Hipparcos number (\"HIP 1007\"), given as one argument\n"
    "\n"
    "  --crlf              end every line with CR LF instead of LF\n"
    "  --catalog FILE      search a catalog blob file instead of the embedded catalog; every\n"
    "                      record of it is checked first (in range, in its cell, in order)\n"
    "  --help, -h          show this help\n"
    "\n"
    "Columns: TYC, HIP, RA_ICRS_deg and Dec_ICRS_deg (8 decimals), BT_mag, VT_mag,\n"
    "Separation_arcmin (empty for an id search), PM_RAcosDec_mas_yr, PM_Dec_mas_yr. An absent\n"
    "value is an empty field. Numbers use \".\"; the output is UTF-8.\n"
    "\n"
    "Exit status: 0 the table was printed (only the header when nothing matches); 1 it could\n"
    "not be written; 2 a usage error or a value out of range, with the reason on stderr; 3 the\n"
    "catalog cannot be used.\n";
