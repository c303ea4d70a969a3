// "Search nearby": a 0.25 degree search around the star of the selected row.
#pragma once

// Writes the selected star's position and a radius of 0.25 into the fields, switches to the
// sky-region mode and searches. Without a selected row of the results it does nothing.
void searchNearby();
