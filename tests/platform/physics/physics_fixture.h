/*
 * Creates named objects in the engine and turns their trigger callbacks into lines of text that a
 * test can compare. The shape builders go through Object, which points the new object's log at the
 * scene's single list, so lines from different objects stay in callback order. A test places
 * objects, steps, then takes the lines.
 */
#pragma once
// Small scenes for the physics tests: one fixed step per frame, and a behaviour that logs contacts.
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "support/test_world.h"

struct ContactLog : Behaviour {
    // Not owned: must point at a list before the first callback, and that list must outlive the
    // callbacks.
    std::vector<std::string>* lines = nullptr;
    // The receiver comes first: nest told about ant logs "nest enter ant".
    void OnTriggerEnter(Collider& other) override { lines->push_back(name() + " enter " + other.name()); }
    void OnTriggerExit(Collider& other) override { lines->push_back(name() + " exit " + other.name()); }
};

struct PhysicsScene : TestWorld {
    std::vector<std::string> lines;

    PhysicsScene() { frame = Time::fixedDeltaTime; }  // one physics step per frame

    GameObject& Object(const std::string& name, const glm::vec3& at) {
        GameObject& go = Engine::Get().CreateObject(name);
        go.transform().SetPosition(at);
        go.AddComponent<ContactLog>().lines = &lines;
        return go;
    }
    SphereCollider& Sphere(const std::string& name, const glm::vec3& at, float radius, bool trigger) {
        auto& c = Object(name, at).AddComponent<SphereCollider>();
        c.radius = radius;
        c.isTrigger = trigger;
        return c;
    }
    BoxCollider& Box(const std::string& name, const glm::vec3& at, const glm::vec3& size, bool trigger) {
        auto& c = Object(name, at).AddComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return c;
    }
    // A kinematic body with a sphere, as the game's moving contact volumes are.
    Rigidbody& Mover(const std::string& name, const glm::vec3& at, float radius = 0.5f, bool trigger = false) {
        SphereCollider& c = Sphere(name, at, radius, trigger);
        auto& rb = c.gameObject().AddComponent<Rigidbody>();
        rb.SetIsKinematic(true);
        return rb;
    }
    // Swapping with an empty local clears the log, so each call returns just the lines since the
    // last one.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
};
