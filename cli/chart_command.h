// malvoran-cli chart: a finder chart of a cone as SVG, on standard output or in a file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "cli/cli.h"

// The options of chart as given on the command line; their values are read when the chart is
// made, after the cone's.
struct ChartOptions {
    const CliArgument* output = nullptr;  // --output FILE
    const CliArgument* epoch = nullptr;   // --epoch YEAR
    const CliArgument* labels = nullptr;  // --labels N
    bool dark = false;                    // --dark

    bool anyGiven() const { return output != nullptr || epoch != nullptr || labels != nullptr || dark; }
};

enum class ChartOptionReading { NotAChartOption, Read, MissingValue };

// Reads arguments[i] when it is one of chart's options, moving i onto the option's value when
// it takes one; with MissingValue, reason says which option lacks its value.
ChartOptionReading readChartOption(const std::vector<CliArgument>& arguments, size_t& i, ChartOptions& options,
                                   std::string& reason);

// The usage line and the help paragraph of chart, which the program's usage and help include.
inline constexpr char kChartUsage[] =
    "       malvoran-cli [--catalog FILE] chart RA DEC RADIUS [--output FILE.svg] [--epoch YEAR]\n"
    "                    [--labels N] [--dark]\n";
inline constexpr char kChartHelp[] =
    "\n"
    "Finder charts:\n"
    "\n"
    "  chart RA DEC RADIUS  the stars of the same cone as an SVG picture, north up and east\n"
    "                      left: every star a disc sized by its magnitude (VT, else BT), with\n"
    "                      its identifier, magnitudes and separation as a tooltip\n"
    "  --output FILE       write the chart to FILE instead of standard output\n"
    "  --epoch YEAR        draw the stars at that epoch (1000 to 3000, e.g. 2025.5), moved by\n"
    "                      their proper motions from the catalog's J2000 positions\n"
    "  --labels N          label the N brightest stars with their magnitude x 10 (0 to 100,\n"
    "                      default 10)\n"
    "  --dark              dark red on black, for use at the telescope\n"
    "\n"
    "Exit status of chart: 0 the chart was written; 1 it could not be; 2 a usage error or a\n"
    "value out of range; 3 the catalog cannot be used.\n";

// Reads RA, DEC and RADIUS as cone does (the same messages), then the options, and writes the
// chart. Returns the exit status: 0 written, 1 not written, 2 a bad value.
int runChartCommand(const Catalog& catalog, const std::vector<const CliArgument*>& operands,
                    const ChartOptions& options, std::FILE* out, std::FILE* err);
