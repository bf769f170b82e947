#pragma once
// A particle emitter: one-shot (bursts, not looping) or looping, with start lifetime/speed/size/colour,
// colour and size over life, gravity and an emission shape. It simulates in every run, headless too, once per
// frame after LateUpdate; a ParticleSystemRenderer on the same entity draws it.
#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/PlainData.h"

namespace engine {

// A constant or a random value between two: data 2, [1, 3] or {"min": 1, "max": 3}.
struct MinMaxFloat {
    float min = 0, max = 0;
    MinMaxFloat() = default;
    MinMaxFloat(float v) : min(v), max(v) {}
    MinMaxFloat(float lo, float hi) : min(lo), max(hi) {}
};
// A colour or a random blend between two: data "#ff0000" or {"min": "#ff0000", "max": "#ffff00"}.
struct MinMaxColor {
    Color min, max;
    MinMaxColor() = default;
    MinMaxColor(Color c) : min(c), max(c) {}
    MinMaxColor(Color lo, Color hi) : min(lo), max(hi) {}
};
// [time 0..1 of the particle's life, colour]; colours multiply the start colour, alpha included.
struct GradientKey {
    float time = 0;
    Color color;
};
// [time 0..1 of the particle's life, factor].
struct CurveKey {
    float time = 0;
    float value = 1;
};
// count particles at time seconds into each loop, repeated cycles times every interval seconds.
struct ParticleBurst {
    float time = 0;
    int count = 10;
    int cycles = 1;
    float interval = 0.01f;
};

enum class ParticleShape { Point = 0, Sphere = 1, Hemisphere = 2, Cone = 3, Box = 4, Circle = 5 };
enum class ParticleSimulationSpace { Local = 0, World = 1 };
enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

struct Particle {
    Vector3 position{0};  // in the system's simulation space
    Vector3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float startSize = 1;
    float rotation = 0;  // degrees about the view axis
    Color startColor;
};

class ParticleSystem : public Component {
public:
    // Main.
    float duration = 5;  // seconds of one emission cycle
    bool looping = true;
    bool playOnAwake = true;  // starts afresh whenever the entity becomes active
    float startDelay = 0;
    MinMaxFloat startLifetime{5};
    MinMaxFloat startSpeed{5};
    MinMaxFloat startSize{1};
    MinMaxFloat startRotation{0};
    MinMaxColor startColor{Color::White()};
    float gravityModifier = 0;  // times 9.81 downwards
    float drag = 0;             // fraction of speed lost per second
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    float simulationSpeed = 1;
    bool useUnscaledTime = false;
    int maxParticles = 1000;
    uint32_t randomSeed = 0;  // 0: its own sequence, the same in every run of the same script
    // Emission.
    float rateOverTime = 10;
    float rateOverDistance = 0;  // per world unit the emitter moves (trails behind a finger)
    std::vector<ParticleBurst> bursts;
    // Shape, emitting along the entity's +z (cone, box) or outwards (sphere, circle, point).
    ParticleShape shape = ParticleShape::Cone;
    float radius = 1;
    float angle = 25;  // cone half-angle, degrees
    Vector3 boxSize{1, 1, 1};
    // Over lifetime; empty means unchanged.
    std::vector<GradientKey> colorOverLifetime;
    std::vector<CurveKey> sizeOverLifetime;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    void Emit(int count);
    // The same with children, as named operations for data ("Play", "Stop", "Clear").
    void PlayTree() { Play(true); }
    void StopTree() { Stop(true); }
    void ClearTree() { Clear(true); }

    // Whether this system (and with children, any system below it) still has particles or will emit more.
    // Systems on inactive entities are not running and count as not alive.
    bool IsAlive(bool withChildren = true) const;
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const;  // seconds into the current cycle
    const std::vector<Particle>& particles() const { return particles_; }

    // Colour and size of a live particle now (start values with the over-lifetime changes).
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;
    // Local-to-world of the simulation space (identity for world simulation).
    Matrix4 SimulationToWorld() const;

    // One step of dt seconds (the frame loop calls it with the frame time).
    void Simulate(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    size_t registryIndex_ = SIZE_MAX;  // engine internals

private:
    template <class F>
    void ForTree(bool withChildren, F&& f);
    void Restart();
    void Reseed();
    void EmitOne(const Matrix4& toSpace, const Quaternion& toSpaceRotation);
    void EmitMany(int count);
    float Random01();
    float Pick(const MinMaxFloat& v);

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool paused_ = false;
    bool emitting_ = false;
    bool fresh_ = false;  // nothing simulated since the start: bursts at time 0 are due
    double time_ = 0;     // since the start of emission (after the delay), unwrapped
    float delayLeft_ = 0;
    float rateCarry_ = 0;
    float distanceCarry_ = 0;
    Vector3 lastEmitterPosition_{0};
    uint64_t rng_ = 0;
    uint32_t seededWith_ = 0;
    uint64_t serial_ = 0;
};

template <>
struct FieldCodec<MinMaxFloat> {
    static void Read(const nlohmann::json& j, MinMaxFloat& o, LoadContext& c);
    static void Copy(const MinMaxFloat& s, MinMaxFloat& d, CloneContext&) { d = s; }
    static void Write(const MinMaxFloat& v, nlohmann::json& j);
};
template <>
struct FieldCodec<MinMaxColor> {
    static void Read(const nlohmann::json& j, MinMaxColor& o, LoadContext& c);
    static void Copy(const MinMaxColor& s, MinMaxColor& d, CloneContext&) { d = s; }
    static void Write(const MinMaxColor& v, nlohmann::json& j);
};
template <>
struct FieldCodec<GradientKey> {
    static void Read(const nlohmann::json& j, GradientKey& o, LoadContext& c);
    static void Copy(const GradientKey& s, GradientKey& d, CloneContext&) { d = s; }
    static void Write(const GradientKey& v, nlohmann::json& j);
};
template <>
struct FieldCodec<CurveKey> {
    static void Read(const nlohmann::json& j, CurveKey& o, LoadContext& c);
    static void Copy(const CurveKey& s, CurveKey& d, CloneContext&) { d = s; }
    static void Write(const CurveKey& v, nlohmann::json& j);
};
template <>
struct FieldCodec<ParticleBurst> {
    static void Read(const nlohmann::json& j, ParticleBurst& o, LoadContext& c);
    static void Copy(const ParticleBurst& s, ParticleBurst& d, CloneContext&) { d = s; }
    static void Write(const ParticleBurst& v, nlohmann::json& j);
};

}  // namespace engine

ZP_ENUM(engine::ParticleSimulationSpace, "ParticleSystemSimulationSpace") {
    e.Value("Local", engine::ParticleSimulationSpace::Local);
    e.Value("World", engine::ParticleSimulationSpace::World);
}
ZP_ENUM(engine::ParticleShape, "ParticleSystemShapeType") {
    e.Value("Point", engine::ParticleShape::Point);
    e.Value("Sphere", engine::ParticleShape::Sphere);
    e.Value("Hemisphere", engine::ParticleShape::Hemisphere);
    e.Value("Cone", engine::ParticleShape::Cone);
    e.Value("Box", engine::ParticleShape::Box);
    e.Value("Circle", engine::ParticleShape::Circle);
}
