#pragma once
// One row of the result popup: a team's name and its rank as "#{0}"; either text may be absent.
#include <string>

#include "platform/core/object.h"

class UIText;

class ScoreResultItemUI : public Behaviour {
public:
    Ref<UIText> teamName;
    Ref<UIText> rankText;

    void Load(const std::string& t, int rank);
};
