// The player's steering through the joystick and keyboard, the camera's opening flight, billboards.
#include <gtest/gtest.h>

#include "ants/ant_scene.h"
#include "ants/camera_follow.h"
#include "ants/look_at_camera.h"
#include "ants/move_script.h"
#include "ants/my_main_ant.h"
#include "platform/input/input_system.h"
#include "platform/input/joystick.h"
#include "platform/ui/camera.h"

namespace {

// Player's leader in a small scene, steered through the real joystick and input system. Build
// order matters: the joystick is awake before the leader is made, so that the move script can find
// it when it wakes. Passing false leaves the joystick out.
struct Steering {
    AntScene scene;
    Joystick* joystick = nullptr;
    MyMainAnt* leader = nullptr;
    MoveScript* move = nullptr;

    explicit Steering(bool withJoystick = true) {
        if (withJoystick) {
            GameObject& j = Engine::Get().CreateObject("Joystick");
            joystick = &j.AddComponent<Joystick>();
            Engine::Get().FlushAwake();
        }
        leader = &scene.MakeTeam<MyMainAnt>({0, 0, 0}, {8, 0, 8}, [this](MyMainAnt& l) {
            move = &l.gameObject().AddComponent<MoveScript>();
            // Set before the flush below, so the script already knows its leader when it wakes.
            move->mainAnt.Reset(&l);
            Engine::Get().FlushAwake();
        });
        scene.Step();
    }
    // Read from the physics body, which the fixed steps move, rather than from the transform.
    glm::vec3 Position() const { return leader->GetComponent<Rigidbody>()->position(); }
};

TEST(MoveScript, TakesItsBodyAndTheJoystickAndTheLeadersAnimator) {
    Steering s;
    EXPECT_EQ(s.move->m_Rb.get(), s.leader->GetComponent<Rigidbody>());
    EXPECT_EQ(s.move->_joystick.get(), s.joystick);
    ASSERT_TRUE(s.leader->anim);
    EXPECT_EQ(s.move->anim.get(), s.leader->anim.get());
}

// The stick gives a direction, not a speed: a tenth of full deflection still covers 3.5 units in
// 50 fixed steps of 0.02 s, which is one second at speed 3.5. The 0.08 tolerance is a little more
// than one step's travel of 0.07.
TEST(MoveScript, ASmallPushMovesAtFullSpeed) {
    Steering s;
    s.joystick->SetOverride({0.1f, 0.f});
    s.scene.Step();  // the joystick reads its override at the start of the frame
    glm::vec3 start = s.Position();
    s.scene.FixedSteps(50);
    glm::vec3 moved = s.Position() - start;
    EXPECT_NEAR(moved.x, 3.5f, 0.08f);
    EXPECT_NEAR(moved.z, 0.f, 1e-3f);
    EXPECT_TRUE(s.leader->anim->GetBool("Run"));
    // Turned right within half a second (at most 360 degrees a second).
    EXPECT_NEAR(s.leader->transform().forward().x, 1.f, 1e-3f);
}

TEST(MoveScript, TurningIsCappedAt360DegreesASecond) {
    Steering s;
    s.joystick->SetOverride({0.f, -1.f});  // straight back: a half turn
    s.scene.Step();
    s.scene.FixedSteps(10);                // 0.2 s: at most 72 degrees
    float turned = Quat::Angle(glm::quat(1, 0, 0, 0), s.leader->transform().rotation());
    // One step turns at most 360 * 0.02 = 7.2 degrees. The window runs from 71.2 to 87.2, so 10,
    // 11 or 12 steps of turning pass (72, 79.2 and 86.4), which leaves room for steps taken by the
    // frame above. An uncapped turn would read 180 and fail.
    EXPECT_NEAR(turned, 72.f + 7.2f, 8.f);
}

// The two inputs are added before the direction is taken: -1 from the stick and +1 from the key
// give 0, which counts as no push, so the run animation stays off too.
TEST(MoveScript, KeyboardAndJoystickCancelOut) {
    Steering s;
    s.joystick->SetOverride({-1.f, 0.f});
    InputSystem::Get().axisSensitivity = 1000.f;  // axes at full deflection at once
    InputSystem::Get().FeedKey("right", true);
    // Several frames let both inputs settle before the start point is taken, so movement from the
    // first frames is not measured.
    s.scene.Step(5);
    glm::vec3 start = s.Position();
    s.scene.FixedSteps(20);
    EXPECT_NEAR(glm::length(s.Position() - start), 0.f, 1e-4f);
    EXPECT_FALSE(s.leader->anim->GetBool("Run"));
}

// A zero push must not be turned into a heading, or the leader would snap round when the thumb
// lifts. The position is taken one frame after the release, and from there no drift is allowed.
TEST(MoveScript, ReleasingStopsAtOnceAndKeepsTheHeading) {
    Steering s;
    s.joystick->SetOverride({0.f, 1.f});
    s.scene.Step();
    s.scene.FixedSteps(20);
    glm::quat heading = s.leader->transform().rotation();
    s.joystick->ClearOverride();
    s.scene.Step();
    glm::vec3 stopped = s.Position();
    s.scene.FixedSteps(20);
    EXPECT_NEAR(glm::length(s.Position() - stopped), 0.f, 1e-4f);
    EXPECT_NEAR(Quat::Angle(heading, s.leader->transform().rotation()), 0.f, 0.5f);
    EXPECT_FALSE(s.leader->anim->GetBool("Run"));
}

// Each case has its own block, so the first scene is destroyed before the second is built.
TEST(MoveScript, InertBeforePlayAndWithoutAJoystick) {
    {
        Steering s;
        s.scene.match->running = false;
        s.joystick->SetOverride({1.f, 0.f});
        s.scene.Step();
        s.scene.FixedSteps(30);
        EXPECT_EQ(s.Position(), glm::vec3(0.f));
    }
    {
        // With no joystick in the scene, a held key alone does not move the leader either.
        Steering s(false);
        InputSystem::Get().FeedKey("right", true);
        s.scene.FixedSteps(30);
        EXPECT_EQ(s.Position(), glm::vec3(0.f));
    }
}

// Camera with its follow script and a team whose leader stands at (4, 0, 2), away from the origin
// so that a forgotten leader position shows up in the sums. The bus recorder counts the
// announcements that the opening flight is over.
struct CameraRig {
    AntScene scene;
    BusRecorder bus;
    Camera* camera = nullptr;
    CameraFollow* follow = nullptr;

    CameraRig() {
        scene.MakeTeam({4, 0, 2});
        GameObject& go = Engine::Get().CreateObject("Main Camera");
        go.tag = "MainCamera";
        camera = &go.AddComponent<Camera>();
        // Differs from startSize below, so a final reading of 50 proves that the script changed
        // it.
        camera->fieldOfView = 60.f;
        follow = &go.AddComponent<CameraFollow>();
        follow->startPositionMoveCam = {0, 42, -26};
        follow->endPositionMoveCam = {0, 28, -16};
        follow->startPosition = {0, 12, -8};
        follow->startRotation = {56, 0, 0};
        follow->startSize = 50.f;
        Engine::Get().FlushAwake();
        scene.Step();
    }
    glm::vec3 CamPos() const { return follow->transform().position(); }
};

// Timeline from SetTarget: the camera jumps to the start of the flight, is near the flight's end
// at 1.95 s, and by 2.6 s has settled, narrowed its view to 50 and announced once. After that it
// follows the leader.
TEST(CameraFollow, FliesInSettlesAndAnnouncesOnce) {
    CameraRig rig;
    GameObject& leader = rig.scene.leader->gameObject();
    rig.follow->SetTarget(leader);
    EXPECT_EQ(rig.CamPos(), rig.follow->startPositionMoveCam);
    rig.scene.Advance(1.0);
    EXPECT_FALSE(rig.follow->started);
    leader.transform().SetPosition({-3, 0, 5});  // the flight ignores the leader
    rig.scene.Advance(0.95);
    EXPECT_NEAR(glm::length(rig.CamPos() - rig.follow->endPositionMoveCam), 0.f, 0.05f);
    // Reaching the end of the flight is not yet the finish; the announcement waits for the
    // settling move that follows.
    EXPECT_EQ(rig.bus.moveCamComplete, 0);
    rig.scene.Advance(0.65);
    EXPECT_TRUE(rig.follow->started);
    EXPECT_EQ(rig.bus.moveCamComplete, 1);
    EXPECT_NEAR(rig.camera->fieldOfView, 50.f, 1e-3f);
    EXPECT_NEAR(Quat::Angle(rig.follow->transform().rotation(), Quat::Euler(56, 0, 0)), 0.f, 0.1f);

    rig.scene.leader->transform().SetPosition({2, 0, -1});
    rig.scene.Advance(0.5);
    glm::vec3 body = leader.GetComponent<Rigidbody>()->position();
    // Once started, the camera sits at the body's position plus a fixed offset, with no lag left
    // after half a second.
    EXPECT_NEAR(glm::length(rig.CamPos() - (body + rig.follow->offset)), 0.f, 1e-4f);
    EXPECT_EQ(rig.bus.moveCamComplete, 1);
}

// The offset is startPosition itself, not the distance between camera and leader when the target
// was set. For a leader at (4, 0, 2) the camera ends at (4, 12, -6).
TEST(CameraFollow, SettlesAtTheStartPositionFromWhereverTheLeaderWasPlaced) {
    CameraRig rig;
    GameObject& leader = rig.scene.leader->gameObject();
    rig.scene.FixedSteps(1);  // the body has stepped at (4, 0, 2)
    rig.follow->SetTarget(leader);
    EXPECT_EQ(rig.follow->offset, rig.follow->startPosition);
    rig.scene.Advance(2.6);
    EXPECT_NEAR(glm::length(rig.CamPos() - (glm::vec3(4, 0, 2) + rig.follow->startPosition)), 0.f, 1e-3f);
}

TEST(CameraFollow, TutorialFollowsFromTheFirstFrameWithoutAnnouncing) {
    CameraRig rig;
    rig.follow->SetTargetTutorial(rig.scene.leader->gameObject());
    EXPECT_TRUE(rig.follow->started);
    EXPECT_EQ(rig.follow->offset, rig.follow->startPosition);
    rig.scene.Step();
    glm::vec3 body = rig.scene.leader->GetComponent<Rigidbody>()->position();
    EXPECT_NEAR(glm::length(rig.CamPos() - (body + rig.follow->startPosition)), 0.f, 1e-4f);
    // Longer than the 2.6 s of the normal opening, so a flight still running in the background
    // would have announced itself by now.
    rig.scene.Advance(3.0);
    EXPECT_EQ(rig.bus.moveCamComplete, 0);
    EXPECT_NEAR(rig.camera->fieldOfView, 50.f, 1e-3f);
}

TEST(CameraFollow, SwitchedOffItFreezesWhereItIs) {
    CameraRig rig;
    rig.follow->SetTargetTutorial(rig.scene.leader->gameObject());
    rig.scene.Step();
    rig.follow->SetEnabled(false);
    glm::vec3 frozen = rig.CamPos();
    rig.scene.leader->transform().SetPosition({-5, 0, -5});
    rig.scene.Advance(0.5);
    // Exact equality is meant: a disabled follow script must not write the position at all, even
    // though the leader has moved.
    EXPECT_EQ(rig.CamPos(), frozen);
}

// The label's forward points from the camera towards the label, here along (0, -10, 8), not back
// at the camera. The follow script has been given no target, so the test places the camera itself.
TEST(LookAtCamera, FacesAwayFromTheCamera) {
    CameraRig rig;
    GameObject& label = Engine::Get().CreateObject("Label");
    label.transform().SetPosition({0, 2, 0});
    label.AddComponent<LookAtCamera>();
    rig.follow->transform().SetPosition({0, 12, -8});
    Engine::Get().FlushAwake();
    rig.scene.Step();
    glm::vec3 away = glm::normalize(glm::vec3(0, 2, 0) - glm::vec3(0, 12, -8));
    // A dot product within 1e-4 of 1 allows less than one degree of error.
    EXPECT_NEAR(glm::dot(label.transform().forward(), away), 1.f, 1e-4f);
}

}  // namespace
