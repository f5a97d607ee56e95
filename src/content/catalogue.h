#pragma once
// Every piece of authored content a match needs, loaded and checked from assets/content.
// Usable without the engine (tests, tools); ResourceController is the game's instance of it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "content/bot_ant_type.h"
#include "content/content_error.h"
#include "content/faction.h"
#include "content/level_data.h"
#include "content/nest_level_data.h"
#include "content/scene_values.h"
#include "content/skin_data.h"
#include "content/templates.h"
#include "platform/anim/animator_controller.h"

// A shape drawn with a team's colour on its nest and scoreboard row, so no team is told apart by
// colour alone.
enum class MarkerShape { NONE, CIRCLE, SQUARE, TRIANGLE, DIAMOND, STAR, CROSS, HEXAGON, RING, PENTAGON, PLUS, TRIANGLE_DOWN };
const char* MarkerShapeName(MarkerShape m);

struct AntMaterial {
    glm::vec4 color{1.f};
};

// Limits the match relies on.
inline constexpr int kMaxAuthoredBotTeams = 9;     // factions 2 to 10
inline constexpr int kGeneratedBotTeams = 10;      // factions 2 to 11
inline constexpr int kGeneratedWinNestLevel = 10;
inline constexpr int kNoNextLevelSugarNeed = 99999;  // what a nest at its top level reports

struct CatalogueLoad;

class Catalogue {
public:
    // Template values.
    AntChildTemplate followerTemplate;
    MainAntTemplate leaderTemplate;
    NestTemplate nestTemplate;
    ScoreItemTemplate scoreItemTemplate;
    SceneValues sceneValues;

    // Authored lists.
    std::vector<SugarPrefabData> sugarPrefabDatas;
    std::vector<BotAntPrefabData> antBotPrefabs;
    std::vector<glm::vec4> antColors;          // by faction value; index 0 is never shown
    std::vector<MarkerShape> factionMarkers;   // by faction value, like antColors
    std::vector<AntMaterial> antMaterials;     // by faction value, made from antColors
    std::vector<NestLevelData> nestLevelDatas;
    std::vector<LevelData> levelDatas;         // entry i is level i + 1
    std::vector<SkinData> antSkins;            // the first is a new player's skin
    std::vector<HatData> hatSkins;
    std::vector<std::string> botNames;         // scoreboard names of bot teams
    // Given to every skin model put on an ant: the bool "Run" and the state "Win".
    std::shared_ptr<const AnimatorController> antAnimController;

    // Reads and checks every file of dir; nothing of a broken catalogue is returned.
    static CatalogueLoad LoadFromDirectory(const std::string& dir);

    // First skin named exactly skinName; two absent names are equal.
    std::optional<SkinData> GetSkinData(const std::optional<std::string>& skinName) const;
    // First hat named exactly hatName; an absent name finds nothing.
    std::optional<HatData> GetHat(const std::optional<std::string>& hatName) const;
    // A skin for a bot, never the one the player wore at the last refill, without repeats until
    // the pool runs dry. usingSkin is the save record's. None only when there are no skins.
    std::optional<SkinData> GetRandomSkinForBot(const std::optional<std::string>& usingSkin);
    // The authored level for a 1-based number (0 and below read the first); past the table a new
    // generated level on every call: ten single bots of random types, winning nest level 10.
    LevelData GetLevelData(int level) const;
    // The faction's colour; an unknown faction logs an error and gets index 0's.
    glm::vec4 GetAntColor(Faction faction) const;
    AntMaterial GetAntMaterial(Faction faction) const;
    MarkerShape GetFactionMarker(Faction faction) const;
    std::optional<SugarTemplate> GetSugarPrefab(int dataSize) const;
    std::optional<BotTemplate> GetBotAntPrefab(BotAntType type) const;
    // Adds 1 to every level's winning nest level, in memory, stopping at the nest table's size.
    void IncreaseWinLevel();

    // Checks every value against the limits the game relies on, naming the file (under dir) and
    // field an author would fix. LoadFromDirectory runs it; tools that change values call it too.
    void Validate(LoadResult& result, const std::string& dir) const;

private:
    // Which files read cleanly, as bits in file order; limits are checked for those only.
    void Validate(LoadResult& result, const std::string& dir, unsigned readFiles) const;

    std::vector<SkinData> randomSkinForBot;  // skins not yet handed to a bot
};

struct CatalogueLoad {
    LoadResult result;
    std::optional<Catalogue> catalogue;  // set exactly when result.ok()
};
