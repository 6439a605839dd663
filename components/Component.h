// The root of every component: an owner keeps the components it creates alive for as long
// as itself, and destroys them, newest first, when it goes.
#pragma once

#include <memory>
#include <utility>
#include <vector>

namespace components {

class TComponent {
public:
    TComponent() = default;
    virtual ~TComponent() { DestroyComponents(); }
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // Calls `visit` with each component this one owns, oldest first.
    template <typename F> void ForEachComponent(F&& visit) {
        for (const auto& component : Owned)
            visit(*component);
    }

    // Creates a component owned by this one; the pointer stays valid while the owner lives.
    template <typename T, typename... Args> T* Own(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* result = component.get();
        Owned.push_back(std::move(component));
        return result;
    }

protected:
    // Destroys the owned components, newest first (children before their parents).
    void DestroyComponents() {
        while (!Owned.empty())
            Owned.pop_back();
    }

private:
    std::vector<std::unique_ptr<TComponent>> Owned;
};

} // namespace components
