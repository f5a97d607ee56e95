#pragma once
// The "Persistent" scene: the long-lived controllers, the top canvas with the loading overlay, the services.
void RegisterPersistentScene();
