#pragma once
// Places team-less follower ants on the map: one per team at set-up, and a replacement a few
// seconds after each is recruited, up to a fixed total per match.
#include <vector>

#include "app/singleton.h"

class AntChild;

class LostAntController : public Singleton<LostAntController> {
public:
    int delayCreateChild = 5;  // seconds of real time before a replacement appears

    static constexpr int kMaxCreated = 20;

    void Init(int teamCount);
    void CreatAntChild();
    void OnAntChildAddToTeam(AntChild& antChild);

    const std::vector<Ref<AntChild>>& strays() const { return ants; }
    int created() const { return createdAnt; }

private:
    std::vector<Ref<AntChild>> ants;
    int createdAnt = 0;
};
