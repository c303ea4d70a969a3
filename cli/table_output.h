// The tables malvoran-cli writes, in pieces so that a large one never needs its whole text in
// memory.
#pragma once

#include <cstdio>

#include "present/result_rows.h"

// The export table of the results ("Copy table"'s text) on out, LF or CR LF line ends.
// False when a write fails.
bool writeTable(std::FILE* out, const ResultRows& rows, bool crlf);
