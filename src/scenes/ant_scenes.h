#pragma once
// Registers the ant game's match scenes, "Game" and "Tutorial", with the engine.
//
// A match's load prepares the ground's navigation meshes for every map size a level can use (kept for
// the next loads). By default that is the load's own preparation, on a worker thread before the scene
// activates. With `prepareInSlices` (a build without threads, where that work would hold the loading
// overlay's frame) the scenes have no preparation: the caller runs PrepareAntMatchSlice once a frame
// while the overlay holds, and the scene's build bakes whatever is still missing itself.
void RegisterAntGameScenes(bool prepareInSlices = false);

// One slice of that preparation: bakes the next map size not yet baked. False once none is left.
bool PrepareAntMatchSlice();
