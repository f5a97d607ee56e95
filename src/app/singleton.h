#pragma once
// Generic base of every controller: one registered Instance per class, reached through Instance().
#include "platform/core/engine.h"

template <class T>
class Singleton : public Behaviour {
public:
    bool dontDestroyOnLoad = false;  // scene data: survive scene loads

    // The registered instance, or nullptr (never created lazily). A destroyed one reads as absent.
    static T* Instance() { return m_Instance.get(); }

    // Registration runs on creation, before any start-up code of the scene.
    void Awake() final {
        Engine::RegisterReset(&Singleton::ForgetInstance);  // once per class
        T* current = m_Instance.get();
        if (current && current != static_cast<T*>(this)) {
            Engine::Get().Destroy(gameObject());
            return;
        }
        T* found = Engine::Get().FindObjectOfType<T>();
        m_Instance.Reset(found ? found : static_cast<T*>(this));
        if (dontDestroyOnLoad) Engine::Get().DontDestroyOnLoad(gameObject());
        OnAwake();
    }

protected:
    // What a controller does on creation, after it registered.
    virtual void OnAwake() {}

private:
    static void ForgetInstance() { m_Instance.Reset(nullptr); }
    static inline Ref<T> m_Instance;
};
