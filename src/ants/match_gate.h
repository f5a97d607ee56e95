#pragma once
// Whether play runs: the match controller's canUpdate; false when the scene has no match controller.
bool MatchCanUpdate();
