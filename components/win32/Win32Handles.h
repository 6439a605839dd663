// Owners for the Windows objects the window code holds: GDI objects and COM interfaces.
#pragma once

#include <utility>
#include <windows.h>

namespace components::win32 {

// A font, bitmap or brush, deleted with DeleteObject.
template <typename T> class TGdiObject {
public:
    TGdiObject() = default;
    explicit TGdiObject(T object) : Object(object) {}
    TGdiObject(TGdiObject&& other) noexcept : Object(std::exchange(other.Object, nullptr)) {}
    TGdiObject& operator=(TGdiObject&& other) noexcept {
        Reset(std::exchange(other.Object, nullptr));
        return *this;
    }
    ~TGdiObject() { Reset(); }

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
template <typename T> class TComPtr {
public:
    TComPtr() = default;
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;
    ~TComPtr() {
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
class TComApartment {
public:
    TComApartment() : Initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    TComApartment(const TComApartment&) = delete;
    TComApartment& operator=(const TComApartment&) = delete;
    ~TComApartment() {
        if (Initialised)
            CoUninitialize();
    }

private:
    bool Initialised;
};

} // namespace components::win32
