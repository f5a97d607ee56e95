#pragma once
// Registers the ant game's match scenes, "Game" and "Tutorial", with the engine.
void RegisterAntGameScenes();
