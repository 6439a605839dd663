// Owners for the Windows objects the window code holds: GDI objects and COM interfaces.
#pragma once

#include <utility>
#include <windows.h>

namespace components::win32 {

// A font, bitmap or brush, deleted with DeleteObject.
template <typename T> class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(T object) : Object(object) {}
    GdiObject(GdiObject&& other) noexcept : Object(std::exchange(other.Object, nullptr)) {}
    GdiObject& operator=(GdiObject&& other) noexcept {
        Reset(std::exchange(other.Object, nullptr));
        return *this;
    }
    ~GdiObject() { Reset(); }

    T Get() const { return Object; }
    // Hands the object over to a new owner.
    T Release() { return std::exchange(Object, nullptr); }
    void Reset(T object = nullptr) {
        if (Object)
            DeleteObject(Object);
        Object = object;
    }

private:
    T Object = nullptr;
};

// One reference to a COM interface, released when it goes.
template <typename T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (Pointer)
            Pointer->Release();
    }

    T* Get() const { return Pointer; }
    T* operator->() const { return Pointer; }
    explicit operator bool() const { return Pointer != nullptr; }
    // For the calls that hand out a new reference.
    T** Receive() { return &Pointer; }
    void** ReceiveVoid() { return reinterpret_cast<void**>(&Pointer); }

private:
    T* Pointer = nullptr;
};

// COM for this thread, for as long as the object lives.
class ComApartment {
public:
    ComApartment() : Initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (Initialised)
            CoUninitialize();
    }

private:
    bool Initialised;
};

} // namespace components::win32
