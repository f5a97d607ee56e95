#pragma once
// The menu's authored content (assets/zombie/menu.json): the zombie types as the menu shows and prices
// them, and the menu's texts. A broken file is refused with the file and field of each problem.
#include <string>
#include <vector>

struct MenuContent {
    std::vector<std::string> zombieObj;   // template of each type's live model, by type number
    std::vector<float> zombieXS;          // price multiplier of the type's life and attack upgrades
    std::vector<std::string> skillStr;    // description of each type
    std::vector<int> zombieUnlockLevel;   // the level from which each type is unlocked
    std::string unlockText = "Unlock at the third level ";
    std::string successText = "Upgrade Success！";
    std::string noMoneyText = "Not enough coins";
    std::string okLabel = "OK";
    std::string playLabel = "Play";
    std::string lifeLabel = "Life";
    std::string atkLabel = "Attack";
    std::string speedLabel = "Speed";
    float successSeconds = 1.5f;          // how long the confirmation stays before it fades away

    int typeCount() const { return static_cast<int>(zombieObj.size()); }
};

struct MenuContentResult {
    bool ok = false;
    std::vector<std::string> errors;  // "file: field: message", one per problem

    std::string Summary() const;
};

inline constexpr int kMenuMaxTypes = 64;
inline constexpr float kMenuMaxPriceFactor = 100.f;

// Reads and checks the file; on any error `out` is left as it was.
MenuContentResult LoadMenuContent(const std::string& path, MenuContent& out);
// The same for a document already in memory; `source` names it in the messages.
MenuContentResult ParseMenuContent(const std::string& text, const std::string& source, MenuContent& out);
// The shipped file.
std::string DefaultMenuContentPath();
