// The heap behind the large working lists of a cross-match, which a run takes and frees part
// after part: on Linux every 4 KB page a process touches first costs a fault and a clearing, so
// the pages freed by one part are better kept for the next than given back.
#pragma once

// Sets the allocator up for a run that takes and frees lists of tens of MB part after part: the
// blocks given back are kept for the next ones asked for rather than returned to the system,
// and every thread takes its blocks from one heap, grown at once. Memory then holds what the
// largest part needed plus what the reuse leaves unfilled. Nothing where the allocator has no
// such settings.
void prepareHeapForLargeLists();
