// The resource id under which a Windows program carries the catalogue blob, for the code and
// the resource scripts alike.
#pragma once

#define IDR_CATALOG 201  // RCDATA: the star catalogue blob, 121,926,196 bytes, read in place
