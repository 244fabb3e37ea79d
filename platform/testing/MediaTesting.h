// Test seam of the layer's media controls: sub-objects of the Windows Media control taken away,
// and a machine without the media engine.
#pragma once

namespace qvtest {

// Bits 1 << dispid of the sub-object properties: "missing" ones give NULL, "refused" ones
// refuse their typed interface. (0, 0) puts everything back.
void SetMediaSubObjectFaults(unsigned missingMask, unsigned refusedMask);

// While set, no player can be made, as on a machine without the engine's library.
void SetMediaEngineMissing(bool missing);

}  // namespace qvtest
