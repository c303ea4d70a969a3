// The resource ids under which a Windows program carries the catalogue blob and the supplement, for the code and
// the resource scripts alike.
#pragma once

#define IDR_CATALOG 201  // RCDATA: the star catalogue blob, 121,926,196 bytes, read in place
#define IDR_SUPPLEMENT 202  // RCDATA: the Tycho-2 Supplement 1 blob, malvoran-cli only
