// The horde's rules on small hand-placed scenes: strength, conversion, the five attacks, death and capture.
#include <gtest/gtest.h>

#include <set>

#include "zombie/horde/bullet.h"
#include "zombie_fixture.h"

namespace {

// The stored upgrade levels, the zombie's own level and its template values, with the life and
// attack expected from them.
struct StrengthCase {
    bool isPlayer;
    int lifeLevel, atkLevel, level;
    float hp, atkCount;            // template values
    float wantHp, wantAtk;
};

TEST(ZombieStrength, UpgradesCountForThePlayerAndTheLevelForRivals) {
    // For the player, life and attack grow by a tenth per upgrade level: 120 * 1.3 = 156 and 18 *
    // 1.1 = 19.8. For a rival both are floor(v + v * level / 60): at level 5, 90 becomes 97.5 and
    // then 97. Rivals ignore the stored upgrades, as the row with 10 and 10 shows, and stored
    // levels outside 0 to 10 are clamped, so 99 counts as 10 and doubles the attack.
    const StrengthCase cases[] = {
        {true, 10, 5, 1, 100, 20, 200, 30},   // life level 10 doubles, attack level 5 is 1.5x
        {true, 0, 0, 7, 100, 20, 100, 20},    // the player's zombies ignore the level
        {true, 3, 1, 1, 120, 18, 156, 19.8f},
        {false, 10, 10, 3, 100, 20, 105, 21},  // a level-3 rival: floor(100 + 100 * 3 / 60)
        {false, 0, 0, 5, 90, 15, 97, 16},     // floor(97.5), floor(16.25)
        {false, 0, 0, 0, 150, 25, 150, 25},
        {true, -30, 99, 1, 100, 20, 100, 40},  // a damaged store: levels read within 0 to 10
    };
    for (const auto& c : cases) {
        ZombieFixture f;
        Prefs::SetInt("zombieLifeLevel0", c.lifeLevel);
        Prefs::SetInt("zombieAtkLevel0", c.atkLevel);
        enemy& rival = f.Rival("Linda");
        GameObject* go = ZombieResources::Instantiate("zombie0", glm::vec3(0.f));
        auto* z = go->GetComponent<zombie>();
        // These fields must be set between Instantiate and the first Step, in which hpTemp and
        // atkCountTemp are worked out from them.
        z->HP = c.hp;
        z->atkCount = c.atkCount;
        z->isPlayer = c.isPlayer;
        z->level = c.level;
        z->target.Reset(c.isPlayer ? &f.leader->transform() : &rival.transform());
        f.world.Step();
        SCOPED_TRACE(testing::Message() << "player " << c.isPlayer << " life " << c.lifeLevel << " level " << c.level);
        EXPECT_FLOAT_EQ(z->hpTemp, c.wantHp);
        EXPECT_FLOAT_EQ(z->atkCountTemp, c.wantAtk);
        // The result also has to reach the life bar and the atk component, which hold their own
        // copies.
        EXPECT_FLOAT_EQ(z->hpShow->HP, c.wantHp);
        EXPECT_FLOAT_EQ(go->GetComponent<atk>()->atkCount, c.wantAtk);
    }
}

TEST(ZombieConversion, ACivilianJoinsTheTouchersHordeOnce) {
    for (bool byPlayer : {true, false}) {
        ZombieFixture f;
        enemy& rival = f.Rival("Joan");
        // The texture names serve as marks: the converted zombie's body must carry the name set on
        // its new leader.
        rival.zombieColor = Texture2D{"joan", {0, 0, 1, 1}};
        f.leader->zombieColor = Texture2D{"mine", {1, 0, 0, 1}};
        Transform& lead = byPlayer ? f.leader->transform() : rival.transform();
        zombie& a = f.Zombie(0, lead, glm::vec3(0, 0, 0));
        zombie& b = f.Zombie(0, lead, glm::vec3(0, 0, 8));
        people& who = f.Civilian(glm::vec3(0, 0, 4));
        const int before = byPlayer ? f.leader->zombieCountTemp : rival.zombieCountTemp;
        // Two zombies of the horde touch it within one step (both contacts gathered before either acts): one
        // conversion.
        Collider& body = *who.GetComponent<Collider>();
        // The handlers are called directly with no step between them, so the second call meets a
        // civilian already marked destroyed and must leave the counts alone.
        a.OnTriggerEnter(body);
        b.OnTriggerEnter(body);
        EXPECT_TRUE(who.gameObject().destroyed());
        EXPECT_EQ(f.Count("convert"), 1);
        const int after = byPlayer ? f.leader->zombieCountTemp : rival.zombieCountTemp;
        EXPECT_EQ(after, before + 1);
        f.world.Step();
        // The leader's counter and the zombies really following it are kept separately, so they
        // are compared once a step has let the new zombie start.
        EXPECT_EQ(ZombieFixture::Following(lead), after);
        zombie* made = nullptr;
        for (GameObject* go : Engine::Get().FindGameObjectsWithTag("zombie"))
            if (auto* z = go->GetComponent<zombie>(); z != &a && z != &b) made = z;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->isPlayer, byPlayer);
        EXPECT_EQ(made->hpShow->isPlayer, byPlayer);
        EXPECT_EQ(made->body.name, byPlayer ? "mine" : "joan");
        // The new zombie stands where the civilian stood, at z = 4, not at either toucher.
        EXPECT_NEAR(made->transform().position().z, 4.f, 1e-3f);
    }
}

TEST(ZombieConversion, TheToucherLevelSetsTheTypesDrawn) {
    // A zombie of level 3 turns civilians into types 0, 1 or 2, and over many draws into each of them.
    std::set<int> seen;
    // One draw per seed; the sixty seeds are fixed, so a run gives the same set each time.
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        ZombieFixture f(seed);
        zombie& z = f.Zombie(0, f.leader->transform(), glm::vec3(0.f), /*level=*/3);
        people& who = f.Civilian(glm::vec3(0, 0, 5));
        ZombieFixture::Touch(z, who.gameObject());
        for (GameObject* go : Engine::Get().FindGameObjectsWithTag("zombie"))
            if (auto* made = go->GetComponent<zombie>(); made != &z) {
                seen.insert(made->zombieNum);
                // The toucher's level limits which types can be drawn but is not handed on: a type
                // 0 made by this level-3 zombie has level 1 from its template.
                EXPECT_EQ(made->level, ZombieResources::content().zombies[made->zombieNum].level)
                    << "a converted zombie keeps its template's level";
            }
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST(ZombieAttack, ContactDamageByType) {
    // Attacker type -> damage dealt to one enemy it touches (no berserk or heal drawn at this seed's first
    // contact for types 2 and 3 is not assumed: their extras are tested apart, here only the plain part).
    struct Case {
        int type;
        float dealt;  // per contact, from the rival's atkCountTemp
    };
    const auto& types = ZombieFixture().content->zombies;
    // Type 1 does no harm by touch; its attack is the bullet, tested further down.
    const Case cases[] = {{0, types[0].atkCount}, {1, 0.f}, {4, types[4].atkCount}};
    for (const auto& c : cases) {
        ZombieFixture f;
        enemy& rival = f.Rival("Lily");
        // At level 0 a rival's strength is its template's, v + v * 0 / 60, so the damage can be
        // compared with the content directly.
        zombie& a = f.Zombie(c.type, rival.transform(), glm::vec3(0, 0, 0), /*level=*/0);
        zombie& v = f.Zombie(2, f.leader->transform(), glm::vec3(0, 0, 1.5f));
        const float before = v.hpTemp;
        ZombieFixture::Touch(a, v);
        SCOPED_TRACE(c.type);
        EXPECT_FLOAT_EQ(before - v.hpTemp, c.dealt);
    }
}

TEST(ZombieAttack, ZombiesThatMeetAndStayInContactTradeOneBlowEach) {
    ZombieFixture f;
    enemy& rival = f.Rival("Gigi");
    zombie& a = f.Zombie(0, rival.transform(), glm::vec3(0, 0, 0), 0);
    zombie& b = f.Zombie(0, f.leader->transform(), glm::vec3(0, 0, 3));
    const float fullA = a.hpTemp, fullB = b.hpTemp;
    // They are created 3 apart and moved together afterwards, so contact begins once and at a
    // known moment. In two seconds of overlap each loses a single blow: damage belongs to entering
    // contact, not to staying in it.
    b.transform().SetPosition(glm::vec3(0, 0, 0.6f));  // they overlap from the next physics step on
    f.Run(2.0);
    EXPECT_FLOAT_EQ(fullA - a.hpTemp, b.atkCountTemp);
    EXPECT_FLOAT_EQ(fullB - b.hpTemp, a.atkCountTemp);
}

TEST(ZombieAttack, RangedBulletPassesItsOwnHordeAndKeepsFlyingPastOtherContacts) {
    ZombieFixture f;
    // The rival leader stands far off. The shooter's own zombie at z = 3 and the civilian at z = 5
    // both lie on the line to the foe at z = 7.
    enemy& rival = f.Rival("Betty", glm::vec3(40, 0, 40));
    zombie& shooter = f.Zombie(1, f.leader->transform(), glm::vec3(0, 0, 0));
    zombie& friendZ = f.Zombie(0, f.leader->transform(), glm::vec3(0, 0, 3));
    zombie& foe = f.Zombie(0, rival.transform(), glm::vec3(0, 0, 7));
    people& bystander = f.Civilian(glm::vec3(0, 0, 5));
    (void)bystander;
    const float friendHp = friendZ.hpTemp, foeHp = foe.hpTemp;
    // The spitter shoots when its cool-down ends and the nearest enemy is in range.
    Ref<bullet> shot;
    // The wait is capped at 200 steps, so a shooter that never fires fails the assertion below
    // instead of hanging the test.
    for (int i = 0; i < 200 && !shot; ++i) {
        f.world.Step();
        for (GameObject* go : Engine::Get().FindGameObjectsWithTag("bullet")) shot.Reset(go->GetComponent<bullet>());
    }
    ASSERT_TRUE(shot) << "no bullet";
    EXPECT_EQ(shot->targetAtk.get(), &foe.transform());
    // The bullet carries the shooter's scaled attack, not the template value.
    EXPECT_FLOAT_EQ(shot->atkCount, shooter.atkCountTemp);
    // Contacts with its own horde and with a civilian leave it flying.
    shot->OnTriggerEnter(*friendZ.GetComponent<Collider>());
    shot->OnTriggerEnter(*bystander.GetComponent<Collider>());
    ASSERT_TRUE(shot);
    EXPECT_FLOAT_EQ(friendZ.hpTemp, friendHp);
    shot->OnTriggerEnter(*foe.GetComponent<Collider>());
    EXPECT_FALSE(shot) << "spent on the first zombie of another horde";
    EXPECT_FLOAT_EQ(foeHp - foe.hpTemp, shooter.atkCountTemp);
}

TEST(ZombieAttack, MissedBulletHasALifetime) {
    ZombieFixture f;
    GameObject* go = ZombieResources::Instantiate("bullet", glm::vec3(0.f));
    Ref<GameObject> shot(go);
    const float eTime = f.content->lifetimes.at("bullet");
    // The two runs bracket the lifetime: still there 0.1 s before its end, gone 0.1 s after it.
    f.Run(eTime - 0.1);
    EXPECT_TRUE(shot);
    f.Run(0.2);
    EXPECT_FALSE(shot);
}

TEST(ZombieAttack, HealByHalfUpToFull) {
    struct Case {
        float from, to;
    };
    // A heal adds half of HP and stops at HP: with 100, 30 becomes 80, 70 stops at 100 and 1
    // becomes 51.
    for (const Case c : {Case{30, 80}, Case{70, 100}, Case{100, 100}, Case{1, 51}}) {
        ZombieFixture f;
        enemy& rival = f.Rival("Whitney");
        zombie& z = f.Zombie(3, rival.transform(), glm::vec3(0.f), /*level=*/0);
        z.HP = 100;
        z.hpTemp = c.from;
        z.recoverSkill();
        EXPECT_FLOAT_EQ(z.hpTemp, c.to) << c.from;
        EXPECT_FLOAT_EQ(z.hpShow->HP, c.to);
        // The bar's heal display is switched on even if the zombie was already at full life, as in
        // the 100 to 100 case.
        EXPECT_TRUE(z.hpShow->bloodPlayDO);
    }
}

TEST(ZombieAttack, HealerHealsOnAboutOneContactInFive) {
    int heals = 0, contacts = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        ZombieFixture f(seed);
        enemy& rival = f.Rival("Charles");
        zombie& healer = f.Zombie(3, f.leader->transform(), glm::vec3(0.f));
        for (int k = 0; k < 10; ++k) {
            // A new victim for each contact, 3 apart, so no earlier one affects the next touch.
            zombie& v = f.Zombie(0, rival.transform(), glm::vec3(3.f + 3.f * k, 0, 0), 0);
            // Life goes back to 10 before each touch, so a value above 10 afterwards means this
            // contact healed.
            healer.hpTemp = 10;
            ZombieFixture::Touch(healer, v);
            ++contacts;
            if (healer.hpTemp > 10) ++heals;
        }
    }
    // 40 seeds times 10 contacts are 400, with about 80 heals expected; the limits are 48 and 112,
    // four standard deviations to either side.
    EXPECT_GT(heals, contacts * 12 / 100);
    EXPECT_LT(heals, contacts * 28 / 100);
}

TEST(ZombieAttack, BerserkRunsOnePhaseAtATimeAndHitsHalfAsHardAgain) {
    ZombieFixture f(3);
    enemy& rival = f.Rival("Vincent");
    zombie& brute = f.Zombie(2, f.leader->transform(), glm::vec3(0.f));
    atk& a = *brute.GetComponent<atk>();
    const float kuangbaoCD = a.kuangbaoCD;
    // Here phases counts starts, and berserkBlows counts blows struck while a phase was already
    // running; the blow that starts one is not among them.
    int phases = 0, berserkBlows = 0;
    Ref<GameObject> fx;
    float x = 3;
    auto blow = [&] {
        zombie& v = f.Zombie(0, rival.transform(), glm::vec3(x += 2.f, 0, 0), 0);
        // 10000 life keeps the victim standing, so the full damage can be read from what is
        // missing.
        v.hpTemp = v.HP = 10000;
        // Read before the touch, because the touch itself may start a phase; comparing before and
        // after is how a start is told from a running phase.
        const bool wasBerserk = a.kuangbaoDO;
        ZombieFixture::Touch(brute, v);
        if (a.kuangbaoDO && !wasBerserk) {
            ++phases;
            fx = a.kuangbaoFX;
        }
        berserkBlows += wasBerserk;
        // One effect at a time, the one of the running phase.
        int effects = 0;
        for (Transform* ch : brute.transform().children()) effects += ch->gameObject().name == a.atkObj;
        EXPECT_EQ(effects, a.kuangbaoDO ? 1 : 0);
        // The flag is read after the touch, so the blow that sets off a phase already hits with
        // 1.5 times the attack.
        EXPECT_FLOAT_EQ(10000 - v.hpTemp, a.kuangbaoDO ? a.atkCount * 1.5f : a.atkCount);
        EXPECT_FLOAT_EQ(brute.transform().localScale().x, a.kuangbaoDO ? 1.5f : 1.f);
    };
    // Whether a blow starts a phase is drawn by chance, so up to 80 are tried; the loop stops when
    // two phases have been seen.
    for (int k = 0; k < 80 && phases < 2; ++k) {
        blow();
        if (!a.kuangbaoDO) continue;
        // Blows during the phase neither start a second one nor stretch it.
        for (int j = 0; j < 8; ++j) blow();
        // The phase must last its full time from the blow that began it: still on 0.2 s before the
        // end, off 0.1 s after. Had one of the eight extra blows restarted it later, the second
        // check would catch it.
        f.Run(kuangbaoCD - 0.2);
        EXPECT_TRUE(a.kuangbaoDO);
        f.Run(0.3);
        EXPECT_FALSE(a.kuangbaoDO);
        EXPECT_FALSE(fx) << "the phase's effect goes with it";
        EXPECT_FLOAT_EQ(brute.transform().localScale().x, 1.f);
    }
    EXPECT_EQ(phases, 2);
    // Two phases with eight extra blows each make 16.
    EXPECT_EQ(berserkBlows, 16);
}

TEST(ZombieAttack, AreaHitsEveryEnemyInsideItsRadiusOnly) {
    ZombieFixture f;
    enemy& rival = f.Rival("James");
    enemy& other = f.Rival("Gary", glm::vec3(-20, 0, -20));
    zombie& bomb = f.Zombie(4, f.leader->transform(), glm::vec3(0.f));
    const float r = bomb.GetComponent<atk>()->atkDistCircle;
    // Distances are fractions of the radius from the attacker at the origin: 0.4 and 0.8 are
    // inside, r + 0.5 is outside. The one at 0.8 belongs to a second rival, so the blast must
    // reach any foreign horde, not just the one touched.
    zombie& touched = f.Zombie(0, rival.transform(), glm::vec3(r * 0.4f, 0, 0), 0);
    zombie& nearOther = f.Zombie(0, other.transform(), glm::vec3(0, 0, -r * 0.8f), 0);
    zombie& farFoe = f.Zombie(0, rival.transform(), glm::vec3(0, 0, r + 0.5f), 0);
    zombie& ownNear = f.Zombie(0, f.leader->transform(), glm::vec3(-r * 0.5f, 0, 0));
    const float full = touched.hpTemp;
    ZombieFixture::Touch(bomb, touched);
    // The touched zombie loses one attack's worth, not one for the contact and another for the
    // area.
    EXPECT_FLOAT_EQ(full - touched.hpTemp, bomb.atkCountTemp);
    EXPECT_FLOAT_EQ(full - nearOther.hpTemp, bomb.atkCountTemp);
    EXPECT_FLOAT_EQ(farFoe.hpTemp, full);
    EXPECT_FLOAT_EQ(ownNear.hpTemp, ownNear.HP_player);
}

TEST(ZombieDeath, ThreeInTenDieForGoodTheRestLieCapturableAfterThreeSeconds) {
    int destroyed = 0, capturable = 0;
    const int trials = 400;
    for (int i = 0; i < trials; ++i) {
        ZombieFixture f(static_cast<uint64_t>(1000 + i));
        enemy& rival = f.Rival("Mark");
        zombie& v = f.Zombie(0, rival.transform(), glm::vec3(0.f), 0);
        // The zombie may be gone after three seconds, so this reference is asked before v is read
        // again.
        Ref<zombie> ref(&v);
        v.zombieHit(v.hpTemp + 1, &f.leader->transform());
        EXPECT_TRUE(v.dieDO);
        EXPECT_FALSE(v.target);
        // The outcome falls at three seconds: at 2.9 the zombie must still lie there undecided, at
        // 3.1 it is either removed or capturable.
        f.Run(2.9);
        ASSERT_TRUE(ref);
        EXPECT_FALSE(v.recoverDO);
        f.Run(0.2);
        if (!ref) {
            ++destroyed;
            continue;
        }
        ++capturable;
        EXPECT_TRUE(v.recoverDO);
        EXPECT_FALSE(v.dieDO);
        ASSERT_TRUE(v.zhishiObj);
        EXPECT_NEAR(v.zhishiObj->transform().position().y, v.transform().position().y + 2.3f, 1e-4f);
        // The collider has to be on again, since capture happens by touch.
        EXPECT_TRUE(v.GetComponent<Collider>()->enabled());
    }
    // Of 400 trials about 120 should be destroyed; the limits are 96 and 144. The seeds are fixed,
    // so the count does not vary between runs.
    EXPECT_GT(destroyed, trials * 24 / 100);
    EXPECT_LT(destroyed, trials * 36 / 100);
    EXPECT_EQ(destroyed + capturable, trials);
}

TEST(ZombieDeath, AFallingZombieDiesOnceThoughTwoHitsArriveInOneStep) {
    ZombieFixture f;
    enemy& rival = f.Rival("William");
    zombie& v = f.Zombie(0, rival.transform(), glm::vec3(0.f), 0);
    // The spare zombie keeps the rival's horde from becoming empty; otherwise its end would be
    // announced and the last check could not hold.
    zombie& spare = f.Zombie(0, rival.transform(), glm::vec3(9, 0, 0), 0);
    (void)spare;
    ASSERT_EQ(rival.zombieCountTemp, 2);
    // Damage equal to the remaining life is enough to kill. The 50 that follows hits a zombie
    // already dying and must not count, pay or log a second death.
    v.zombieHit(v.hpTemp, &f.leader->transform());
    v.zombieHit(50, &f.leader->transform());
    EXPECT_EQ(rival.zombieCountTemp, 1);
    EXPECT_EQ(f.gm->coinCount, 1);
    EXPECT_EQ(f.Count("kill"), 1);
    EXPECT_FALSE(rival.announced());
}

TEST(ZombieDeath, CoinOnlyForKillsByThePlayersHorde) {
    ZombieFixture f;
    enemy& rival = f.Rival("Henry");
    enemy& rival2 = f.Rival("Martin", glm::vec3(-20, 0, 20));
    zombie& a = f.Zombie(0, rival.transform(), glm::vec3(0.f), 0);
    zombie& b = f.Zombie(0, rival.transform(), glm::vec3(9, 0, 0), 0);
    zombie& c = f.Zombie(0, rival.transform(), glm::vec3(-9, 0, 0), 0);
    (void)c;
    // The second argument is the leader of the attacking horde, and it decides who gets the
    // credit: a rival killing another rival's zombie leaves the coins at 0.
    a.zombieHit(1e6f, &rival2.transform());
    EXPECT_EQ(f.gm->coinCount, 0);
    // The one just killed is still in the scene with its tag, because removal or capture comes
    // only after its time on the ground.
    EXPECT_TRUE(Engine::Get().FindGameObjectsWithTag("zombie").size() >= 3);
    b.zombieHit(1e6f, &f.leader->transform());
    EXPECT_EQ(f.gm->coinCount, 1);
    int coins = 0;
    for (const auto& o : Engine::Get().FindGameObjectsWithTag("Untagged")) coins += o->name == "FX/FX_getCoin";
    EXPECT_EQ(coins, 1) << "the coin effect shows the player's kill only";
}

// Kills v and runs until it lies capturable (draws seeds until the 70 % branch comes up).
bool LieCapturable(ZombieFixture& f, zombie& v, Transform* killer) {
    v.zombieHit(1e6f, killer);
    // Just past the three seconds at which the fallen zombie's fate is settled. Callers move on to
    // another seed when it was removed for good.
    f.Run(3.1);
    return Ref<zombie>(&v) && v.recoverDO;
}

TEST(ZombieCapture, FormerHordeTakesItBackWithFullLife) {
    int checked = 0;
    // About three seeds in ten remove the zombie, so ten are on offer to find three that leave it
    // capturable.
    for (uint64_t seed = 1; seed <= 10 && checked < 3; ++seed) {
        ZombieFixture f(seed);
        enemy& rival = f.Rival("Bill");
        rival.zombieColor = Texture2D{"bill", {0, 1, 0, 1}};
        zombie& v = f.Zombie(0, rival.transform(), glm::vec3(0.f), /*level=*/3);
        zombie& mate = f.Zombie(0, rival.transform(), glm::vec3(5, 0, 0), 3);
        // Noted before the kill: at level 3 this is the scaled life, so the check after capture
        // shows that the scaling is applied again.
        const float full = v.hpTemp;
        if (!LieCapturable(f, v, &f.leader->transform())) continue;
        ++checked;
        ASSERT_EQ(rival.zombieCountTemp, 1);
        ZombieFixture::Touch(mate, v);
        EXPECT_EQ(v.target.get(), &rival.transform());
        EXPECT_FALSE(v.recoverDO);
        EXPECT_FALSE(v.isPlayer);
        EXPECT_FLOAT_EQ(v.hpTemp, full);
        EXPECT_FLOAT_EQ(v.hpShow->HP, full);
        EXPECT_EQ(v.body.name, "bill");
        EXPECT_EQ(rival.zombieCountTemp, 2);
        EXPECT_FALSE(v.zhishiObj.get() && !v.zhishiObj->destroyed());
        EXPECT_EQ(f.Count("capture"), 1);
        const auto last = nlohmann::json::parse(f.events.back());
        // Both names are Bill though dying cleared the zombie's target, so the horde it fell from
        // has to be remembered apart from it.
        EXPECT_EQ(last["from"], "Bill");
        EXPECT_EQ(last["to"], "Bill");
    }
    EXPECT_EQ(checked, 3);
}

TEST(ZombieCapture, AnyHordeCanTakeItAndThePlayerGetsItsUpgrades) {
    int checked = 0;
    for (uint64_t seed = 1; seed <= 10 && checked < 2; ++seed) {
        ZombieFixture f(seed);
        // Life level 10 doubles a player's zombie of type 0, which is where the 2 * HP below comes
        // from; a rival's zombie would not gain from it.
        Prefs::SetInt("zombieLifeLevel0", 10);
        enemy& rival = f.Rival("Joseph");
        // The killer is a third horde, which shows that neither having made the kill nor having
        // owned the zombie is needed to capture it.
        enemy& killer = f.Rival("Rachel", glm::vec3(-20, 0, 20));
        zombie& v = f.Zombie(0, rival.transform(), glm::vec3(0.f), 0);
        zombie& spare = f.Zombie(0, rival.transform(), glm::vec3(-6, 0, 0), 0);
        (void)spare;
        zombie& mine = f.Zombie(0, f.leader->transform(), glm::vec3(5, 0, 0));
        if (!LieCapturable(f, v, &killer.transform())) continue;
        ++checked;
        const int before = f.leader->zombieCountTemp;
        // Captured zombies do not take damage while lying.
        v.zombieHit(50, &rival.transform());
        EXPECT_TRUE(v.recoverDO);
        ZombieFixture::Touch(mine, v);
        EXPECT_TRUE(v.isPlayer);
        EXPECT_TRUE(v.hpShow->isPlayer);
        EXPECT_FLOAT_EQ(v.hpTemp, 2 * v.HP);
        EXPECT_EQ(f.leader->zombieCountTemp, before + 1);
        // The former horde lost the zombie when it died, so the capture must not lower its count
        // again: the spare one is left.
        EXPECT_EQ(rival.zombieCountTemp, 1);
    }
    EXPECT_EQ(checked, 2);
}

}  // namespace
