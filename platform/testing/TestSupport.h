// Test support of the layer: the Qt application for test binaries and the per-test data root.
#pragma once

namespace qvtest {

// Creates the Qt application the layer's windows need; called by the test main after
// GoogleTest's listing pass, so that listing needs no display.
void CreateApplication(int& argc, char** argv);
void DestroyApplication();

// Forgets every piece of state the layer caches about the data root (the registry hives, the
// special folders), so that the next call sees the QUOVANTERO_ROOT now set.
void ResetPlatformState();

}  // namespace qvtest
