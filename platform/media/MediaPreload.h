// The media library (libmpv and what it links) is opened at the first player; a program that has
// finished its start-up can have it opened beforehand, off the user-interface thread, so that its
// first play does not wait for it.
#pragma once

// Opens the library on a thread of its own and returns at once; a player made meanwhile waits for
// that opening instead of opening it again. Calling it again does nothing.
void AfxPreloadMediaLibrary();
