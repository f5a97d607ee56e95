#pragma once
// The publisher services' long-lived objects, as the "Persistent" scene holds them: the hub with its
// four managers, the remote-configured GameConfig, the day-0 TrackingManager, the RatingController
// and a VersionMarker carrying the build settings. All survive scene loads.
//   PersistentHooks::builders.push_back([](Transform&) { BuildServiceObjects(); });
class GameObject;

// Creates them in the order their start-up needs; returns the hub's object.
GameObject& BuildServiceObjects();
