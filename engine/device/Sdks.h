#pragma once
// One place for the platform SDKs the game talks to (adverts, native adverts, push messaging, install
// attribution, social), so their desktop stand-ins plug in without the game knowing which one runs.
//
// Each SDK interface derives from Sdk and declares two names: `static constexpr SdkKind kKind` (its slot)
// and `using Null = ...` (its null twin, what runs when no stand-in has registered). A stand-in registers a
// factory for its interface, from its install code or from a static Sdks::Registrar in its .cpp; game code
// asks Sdks::Get<Interface>() and gets the stand-in, made on first use, or the null twin. World::Reset drops
// the instances (the next Get makes them again); registrations stay for the run.
#include <functional>
#include <memory>
#include <string_view>
#include <typeindex>

namespace engine {

enum class SdkKind { Ads, NativeAds, Push, Attribution, Social };
std::string_view ToString(SdkKind kind);

class Sdk {
public:
    virtual ~Sdk() = default;
    virtual std::string_view name() const = 0;  // "null" for a null twin, else the stand-in's name
};

class Sdks {
public:
    using Factory = std::function<std::unique_ptr<Sdk>()>;

    // Replaces an earlier registration of the same kind (logged) and drops its instance.
    template <class T>
    static void Register(std::function<std::unique_ptr<T>()> make) {
        RegisterFactory(T::kKind, typeid(T),
                        [make = std::move(make)] { return std::unique_ptr<Sdk>(make()); });
    }
    template <class T>
    static T& Get() {
        Sdk& sdk = Instance(T::kKind, typeid(T),
                            [] { return std::unique_ptr<Sdk>(std::make_unique<typename T::Null>()); });
        return static_cast<T&>(sdk);
    }
    static bool IsRegistered(SdkKind kind);
    // Forgets every registration and instance (tests).
    static void Clear();

    template <class T>
    struct Registrar {
        explicit Registrar(std::function<std::unique_ptr<T>()> make) { Sdks::Register<T>(std::move(make)); }
    };

private:
    static void RegisterFactory(SdkKind kind, std::type_index type, Factory make);
    // The instance for the kind; made by the registered factory when its interface is `type`, else by makeNull.
    static Sdk& Instance(SdkKind kind, std::type_index type, const Factory& makeNull);
};

}  // namespace engine
