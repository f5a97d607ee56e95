/*
 * Keeps the menu's state in step with the stored settings. Start builds the price tables first,
 * because check and checkSpeed index them. After that check redraws what depends on zombieNum,
 * while checkSpeed redraws the one upgrade that has no type. Browsing moves zombieNum and calls
 * check. A purchase lowers and stores coinCount, stores the new level, then redraws by reading
 * that level back, so the stored value is the link between buying and showing.
 */
#include "zombie/menu/main_manage.h"

#include <climits>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/event_stream.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/pool/pool.h"
#include "platform/storage/settings_store.h"

namespace {
// A stored value outside its range would index past a cost table: it is kept aside under
// "<key>.corrupt" and replaced by the nearest valid value.
int ReadStored(const std::string& key, int min, int max) {
    // With the range 0..10, a stored 12 becomes 10 and a stored -3 becomes 0; the odd value itself
    // survives under the second key.
    const int v = Prefs::GetInt(key);
    if (v >= min && v <= max) return v;
    const int fixed = v < min ? min : max;
    Prefs::SetInt(key + ".corrupt", v);
    Prefs::SetInt(key, fixed);
    Log::Warning("[mainManage] stored \"{}\" was {}, outside {}..{}: kept as \"{}.corrupt\", now {}", key, v, min, max,
                 key, fixed);
    return fixed;
}

// Switches the parent, not the text, so the buy button beside the price goes with it. A text
// without a parent stays as it is.
void SetPriceShown(Ref<UIText>& text, bool shown) {
    if (!text) return;
    if (Transform* parent = text->transform().parent()) parent->gameObject().SetActive(shown);
}
}  // namespace

void mainManage::Start() {
    countCheck();
    level = Prefs::GetInt("level");
    if (level == 0) {
        Prefs::SetInt("level", 1);
        level = 1;
    } else {
        // Zero was handled above as a game not begun, so only a negative value can fail here: -4
        // is set aside and the level becomes 1.
        level = ReadStored("level", 1, INT_MAX);
    }
    if (Prefs::GetInt("zombie0") == 0) Prefs::SetInt("zombie0", 1);
    coinCount = ReadStored("coin", 0, INT_MAX);
    ShowCoins();
    check();
    checkSpeed();
}

void mainManage::Update() {
    if (!devKeys) return;
    if (Input::GetKeyDown(KeyCode::Delete)) {
        Prefs::DeleteAll();  // what is on screen stays until the scene loads again
        return;
    }
    if (Input::GetKeyDown(KeyCode::Insert)) {
        // The room left is compared before adding, so the sum cannot overflow: at INT_MAX - 500
        // the balance stops at INT_MAX.
        coinCount = coinCount > INT_MAX - kInsertCoins ? INT_MAX : coinCount + kInsertCoins;
        Prefs::SetInt("coin", coinCount);
        ShowCoins();
    }
}

void mainManage::countCheck() {
    pieceCountSpeed.clear();
    pieceCountLife.clear();
    pieceCountAtk.clear();
    // Entry k prices the step from level k to k + 1: speed costs 50 at level 0 and 500 at level 9,
    // life and attack 10 and 100. Level 10 has no entry, so readers must test the level before
    // indexing.
    for (int k = 0; k < kMaxUpgradeLevel; ++k) {
        pieceCountSpeed.push_back(50 * (k + 1));
        pieceCountLife.push_back(10 * (k + 1));
        pieceCountAtk.push_back(10 * (k + 1));
    }
}

bool mainManage::TypeInRange() const {
    const auto n = static_cast<size_t>(zombieNum);
    return zombieNum >= 0 && n < zombieObj.size() && n < zombieXS.size() && n < skillStr.size() &&
           n < zombieUnlockLevel.size();
}

void mainManage::check() {
    // Leaves before anything is touched, so the previous model, texts and levels stay on screen.
    if (!TypeInRange()) {
        Log::Error("[mainManage] type {} is not in every per-type table ({} models, {} multipliers, {} texts, {} unlock "
                   "levels)",
                   zombieNum, zombieObj.size(), zombieXS.size(), skillStr.size(), zombieUnlockLevel.size());
        return;
    }
    const int n = zombieNum;

    // A life or attack purchase also ends in check, so buying replaces the model and plays the
    // birth effect again, just as browsing does.
    if (GameObject* old = zombieTemp.get()) Destroy(*old);
    zombieTemp.Reset(nullptr);
    const glm::vec3 pos = createPoint ? createPoint->position() : glm::vec3(0);
    const glm::quat rot = createPoint ? createPoint->rotation() : glm::quat(1, 0, 0, 0);
    if (createModel) zombieTemp.Reset(createModel(zombieObj[static_cast<size_t>(n)], n, pos, rot, target.get()));
    if (GameObject* model = zombieTemp.get()) {
        if (Pool::Get().HasTemplate(birthFx)) {
            GameObject& fx = Pool::Get().Spawn(birthFx, model->transform().position(), glm::quat(1, 0, 0, 0));
            fx.transform().SetParent(&model->transform(), true);
        }
    }

    if (skillText) skillText->text = skillStr[static_cast<size_t>(n)];
    // Both levels must be read before the prices below, since LifePrice and AtkPrice index their
    // tables by these fields.
    zombieLifeLevel = ReadStored(LifeKey(n), 0, kMaxUpgradeLevel);
    zombieAtkLevel = ReadStored(AtkKey(n), 0, kMaxUpgradeLevel);

    if (lifeSlider) lifeSlider->SetValue(static_cast<float>(zombieLifeLevel) * 0.1f);
    // At the top level the price is not computed, as the table ends there; the 0 passed instead is
    // never seen because ShowPrice hides it. Example: multiplier 1.25 at level 0 gives 12.5, shown
    // as 12.
    ShowPrice(pieceTextLife, zombieLifeLevel, zombieLifeLevel < kMaxUpgradeLevel ? static_cast<int>(std::floor(LifePrice())) : 0);
    if (atkSlider) atkSlider->SetValue(static_cast<float>(zombieAtkLevel) * 0.1f);
    ShowPrice(pieceTextAtk, zombieAtkLevel, zombieAtkLevel < kMaxUpgradeLevel ? static_cast<int>(std::floor(AtkPrice())) : 0);

    const int unlockLevel = zombieUnlockLevel[static_cast<size_t>(n)];
    // Reaching the unlock level exactly is enough: at level 3 a type with unlock level 3 is open.
    const bool locked = level < unlockLevel;
    if (propertyUI) propertyUI->SetActive(!locked);
    if (lockText) lockText->SetActive(locked);
    if (locked && unlockText) unlockText->text = unlockStr + std::to_string(unlockLevel);
}

void mainManage::checkSpeed() {
    speedLevel = ReadStored("speedLevel", 0, kMaxUpgradeLevel);
    if (speedSlider) speedSlider->SetValue(static_cast<float>(speedLevel) * 0.1f);
    ShowPrice(pieceTextSpeed, speedLevel,
              speedLevel < kMaxUpgradeLevel ? pieceCountSpeed[static_cast<size_t>(speedLevel)] : 0);
}

void mainManage::ShowPrice(Ref<UIText>& text, int upgradeLevel, int price) {
    const bool shown = upgradeLevel < kMaxUpgradeLevel;
    SetPriceShown(text, shown);
    if (shown && text) text->text = std::to_string(price);
}

// Needs a valid zombieNum and a life level below kMaxUpgradeLevel; the caller checks both.
float mainManage::LifePrice() const {
    return zombieXS[static_cast<size_t>(zombieNum)] * static_cast<float>(pieceCountLife[static_cast<size_t>(zombieLifeLevel)]);
}

float mainManage::AtkPrice() const {
    return zombieXS[static_cast<size_t>(zombieNum)] * static_cast<float>(pieceCountAtk[static_cast<size_t>(zombieAtkLevel)]);
}

void mainManage::btnPrevious() {
    const int count = static_cast<int>(zombieObj.size());
    if (count == 0) return;
    // Wraps round: with 5 types, going back from 0 shows type 4.
    zombieNum = zombieNum - 1 < 0 ? count - 1 : zombieNum - 1;
    check();
}

void mainManage::btnNext() {
    const int count = static_cast<int>(zombieObj.size());
    if (count == 0) return;
    zombieNum = zombieNum + 1 >= count ? 0 : zombieNum + 1;
    check();
}

void mainManage::btnUpgradeSpeed() {
    // The button is hidden at the top level; a call past it has no price to read.
    if (speedLevel < 0 || speedLevel >= static_cast<int>(pieceCountSpeed.size())) return;
    const int price = pieceCountSpeed[static_cast<size_t>(speedLevel)];
    if (coinCount < price) {
        if (noMoneyUI) noMoneyUI->SetActive(true);
        return;
    }
    coinCount -= price;
    Prefs::SetInt("coin", coinCount);
    ShowCoins();
    Confirm();
    speedLevel += 1;
    Prefs::SetInt("speedLevel", speedLevel);
    // Reads the level back from the settings, so it must follow the store above.
    checkSpeed();
    // Speed is one value for the whole horde, so its purchase names no type.
    EventStream::Emit("purchase", {{"upgrade", "speed"}, {"price", price}});
}

void mainManage::btnUpgradeLife() { BuyTyped("life", zombieLifeLevel, pieceCountLife, LifeKey(zombieNum)); }

void mainManage::btnUpgradeAtk() { BuyTyped("atk", zombieAtkLevel, pieceCountAtk, AtkKey(zombieNum)); }

// upgradeLevel refers to the member itself, which check at the end reloads from key; the new level
// must therefore be stored before that call or it would be lost.
void mainManage::BuyTyped(const char* upgrade, int& upgradeLevel, const std::vector<int>& table, const std::string& key) {
    if (!TypeInRange() || upgradeLevel < 0 || upgradeLevel >= static_cast<int>(table.size())) return;
    const int type = zombieNum;
    const float price = zombieXS[static_cast<size_t>(type)] * static_cast<float>(table[static_cast<size_t>(upgradeLevel)]);
    // The float price is what must be afforded; its floor is what is charged.
    if (!(static_cast<double>(price) <= static_cast<double>(coinCount))) {
        if (noMoneyUI) noMoneyUI->SetActive(true);
        return;
    }
    const int charged = static_cast<int>(std::floor(price));
    coinCount -= charged;
    Prefs::SetInt("coin", coinCount);
    ShowCoins();
    Confirm();
    upgradeLevel += 1;
    Prefs::SetInt(key, upgradeLevel);
    EventStream::Emit("purchase", {{"upgrade", upgrade}, {"type", type}, {"price", charged}});
    check();
}

void mainManage::btnPlay() { Engine::Get().LoadScene(playScene); }

void mainManage::ShowCoins() {
    if (coinText) coinText->text = std::to_string(coinCount);
}

void mainManage::Confirm() {
    if (!succesText) return;
    succesText->text = successStr;
    // Off and on again, so that its appearance plays from the start.
    GameObject& go = succesText->gameObject();
    go.SetActive(false);
    go.SetActive(true);
}
