// The scripted player's hands: a button is pressed once it has shown for a moment, in every load of a scene.
#include <gtest/gtest.h>

#include "platform/ui/ui_factory.h"
#include "platform/ui/ui_system.h"
#include "scenes/autoplay_driver.h"
#include "scenes/match_hud.h"
#include "support/test_world.h"

TEST(AutoplayDriver, PressesAButtonThatShowsLaterAndItsSuccessorWhenTheSceneLoadsAgain) {
    TestWorld world;
    Screen::width = 540;
    Screen::height = 960;
    int presses = 0;
    Ref<GameObject> retry;
    // Like the result popup: the button is built hidden and hides again once pressed.
    Engine::Get().RegisterScene({"Game",
                                 [&] {
                                     GameObject& canvas = UIFactory::CreateCanvas("GameCanvas");
                                     Button& b = UIFactory::CreateButton(canvas.transform(), HudNames::kRetryButton,
                                                                         "Retry", Colors::white);
                                     b.onClick = [&] {
                                         ++presses;
                                         retry->SetActive(false);
                                     };
                                     b.gameObject().SetActive(false);
                                     retry.Reset(&b.gameObject());
                                 },
                                 {}});
    AutoplayDriver driver;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            driver.Frame();
            world.Step();
        }
    };

    Engine::Get().LoadScene("Game");
    frames(60);
    EXPECT_EQ(presses, 0) << "a hidden button is not pressed";
    retry->SetActive(true);
    frames(20);
    EXPECT_EQ(presses, 0) << "a person reads the popup first";
    frames(40);
    EXPECT_EQ(presses, 1);

    Engine::Get().LoadScene("Game");  // same scene name, new objects
    world.Step();
    retry->SetActive(true);
    frames(60);
    EXPECT_EQ(presses, 2);
}
