/*
 * Runs particle effects on the CPU. A registry hooked to the world's effects event calls Simulate
 * on each enabled system, which ages and moves the living particles first and then emits new ones
 * from bursts, time and distance. Play, Stop, Pause, Clear and Emit mostly just set the playing_,
 * emitting_ and paused_ flags that steer Simulate; a system that no longer emits keeps playing
 * until its last particle dies. ColorOf, SizeOf and SimulationToWorld turn stored particles into
 * drawable values. The codecs at the end convert the setting types to and from JSON.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

ZP_COMPONENT(ParticleSystem, "ParticleSystem") {
    type.Field("duration", &ParticleSystem::duration);
    type.Field("looping", &ParticleSystem::looping);
    type.Field("playOnAwake", &ParticleSystem::playOnAwake);
    type.Field("startDelay", &ParticleSystem::startDelay);
    type.Field("startLifetime", &ParticleSystem::startLifetime);
    type.Field("startSpeed", &ParticleSystem::startSpeed);
    type.Field("startSize", &ParticleSystem::startSize);
    type.Field("startRotation", &ParticleSystem::startRotation);
    type.Field("startColor", &ParticleSystem::startColor);
    type.Field("gravityModifier", &ParticleSystem::gravityModifier);
    type.Field("drag", &ParticleSystem::drag);
    type.Field("simulationSpace", &ParticleSystem::simulationSpace);
    type.Field("simulationSpeed", &ParticleSystem::simulationSpeed);
    type.Field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
    type.Field("maxParticles", &ParticleSystem::maxParticles);
    type.Field("randomSeed", &ParticleSystem::randomSeed);
    type.Field("rateOverTime", &ParticleSystem::rateOverTime);
    type.Field("rateOverDistance", &ParticleSystem::rateOverDistance);
    type.Field("bursts", &ParticleSystem::bursts);
    type.Field("shape", &ParticleSystem::shape);
    type.Field("radius", &ParticleSystem::radius);
    type.Field("angle", &ParticleSystem::angle);
    type.Field("boxSize", &ParticleSystem::boxSize);
    type.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    type.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
    type.Method("Play", &ParticleSystem::PlayTree);
    type.Method("Stop", &ParticleSystem::StopTree);
    type.Method("Clear", &ParticleSystem::ClearTree);
}

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kGravity = 9.81f;

// Every system that simulates this frame, in the order they were enabled.
class ParticleRegistry {
public:
    // Never deleted, so the callbacks that capture this stay valid until the process ends. The
    // first call also hooks the registry into the World.
    static ParticleRegistry& Get() {
        static ParticleRegistry* r = new ParticleRegistry();
        return *r;
    }
    // The slot is remembered in the system so that Remove needs no search. It holds one slot, so a
    // system must be removed before it is added again.
    void Add(ParticleSystem* p) {
        p->registryIndex_ = list_.size();
        list_.push_back(p);
    }
    // Systems woken since the last reset: the same count in every run of the same script.
    uint64_t NextSerial() { return ++serial_; }
    // Blanks the slot instead of erasing it, because Run may be walking the list by index at that
    // moment. The identity check makes a second call harmless, as when OnDestroy follows
    // OnDisable.
    void Remove(ParticleSystem* p) {
        if (p->registryIndex_ < list_.size() && list_[p->registryIndex_] == p) {
            list_[p->registryIndex_] = nullptr;
            holes_ = true;
        }
        p->registryIndex_ = SIZE_MAX;
    }

private:
    ParticleRegistry() {
        World::Get().onEffects.Add([this] { Run(); });
        // Systems may outlive the reset, so each is marked unlisted; a later Remove then cannot
        // touch a slot that a newer system has taken. Zeroing serial_ makes the next run hand out
        // the same seeds.
        World::Get().onReset.Add([this] {
            for (ParticleSystem* p : list_)
                if (p) p->registryIndex_ = SIZE_MAX;
            list_.clear();
            holes_ = false;
            serial_ = 0;
        });
    }
    void Run() {
        // The count is fixed up front: a system enabled during this pass is appended and first
        // simulates on the next one.
        size_t count = list_.size();
        for (size_t i = 0; i < count; ++i)
            if (ParticleSystem* p = list_[i]; p && !IsTimeHeld(p->entity()))
                p->Simulate(p->useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
        if (!holes_) return;
        // Compacts only after the loop and keeps the order. For example [A, null, C] becomes [A,
        // C], and the index of C changes from 2 to 1.
        list_.erase(std::remove(list_.begin(), list_.end(), nullptr), list_.end());
        for (size_t i = 0; i < list_.size(); ++i) list_[i]->registryIndex_ = i;
        holes_ = false;
    }
    std::vector<ParticleSystem*> list_;
    bool holes_ = false;
    uint64_t serial_ = 0;
};

Color Mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// ---- lifecycle ----

void ParticleSystem::Awake() {
    serial_ = ParticleRegistry::Get().NextSerial();
    Reseed();
}

void ParticleSystem::Reseed() {
    // Without a seed each system still draws its own repeatable sequence: the order systems wake in is the
    // same in every run of the same script.
    rng_ = randomSeed ? randomSeed : 0x9E3779B97F4A7C15ull * serial_;
    // Remembered so that Restart can notice a changed seed. With an unchanged seed a restart
    // continues the random sequence rather than repeating it.
    seededWith_ = randomSeed;
}

// With playOnAwake every enable starts from nothing. Without it, the particles and flags left by
// the last disable are still there and simulation carries on from them.
void ParticleSystem::OnEnable() {
    ParticleRegistry::Get().Add(this);
    if (playOnAwake) {
        particles_.clear();
        Restart();
    }
}

void ParticleSystem::OnDisable() {
    ParticleRegistry::Get().Remove(this);
}
void ParticleSystem::OnDestroy() {
    ParticleRegistry::Get().Remove(this);
}

// Calls f on this system alone, or on every undestroyed system among the entities Walk visits.
// Because components are iterated directly, f must not add or remove any on the visited entity.
template <class F>
void ParticleSystem::ForTree(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    // Walked in place rather than collected: effects are played from animation steps during play.
    entity().Walk([&](Entity& e) {
        for (const auto& c : e.components())
            if (auto* p = dynamic_cast<ParticleSystem*>(c.get()); p && !c->isDestroyed()) f(*p);
        return false;
    });
}

// Resets the clock and the emission state but leaves living particles alone; OnEnable clears them
// itself. The emitter position is taken anew so that movement before the restart emits nothing.
void ParticleSystem::Restart() {
    if (randomSeed != seededWith_) Reseed();  // a seed set in code after waking
    playing_ = true;
    emitting_ = true;
    paused_ = false;
    fresh_ = true;
    time_ = 0;
    delayLeft_ = std::max(0.0f, startDelay);
    rateCarry_ = 0;
    distanceCarry_ = 0;
    lastEmitterPosition_ = transform().position();
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        // A paused system resumes where it was, one already emitting is left undisturbed, and one
        // that is stopped or dying out starts again.
        if (p.paused_)
            p.paused_ = false;
        else if (!(p.playing_ && p.emitting_))
            p.Restart();
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForTree(withChildren, [behavior](ParticleSystem& p) {
        p.emitting_ = false;
        // Pause is lifted because Simulate skips paused systems, and the remaining particles would
        // otherwise hang in place instead of dying out.
        p.paused_ = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) p.particles_.clear();
        if (p.particles_.empty()) p.playing_ = false;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        // Only a playing system can be paused; otherwise the next Play would just lift the pause
        // instead of starting it.
        if (p.playing_) p.paused_ = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        p.particles_.clear();
        // A system that still emits plays on; one that was only waiting for its particles to die
        // is finished now.
        if (!p.emitting_) p.playing_ = false;
    });
}

void ParticleSystem::Emit(int count) {
    EmitMany(count);
    // A stopped system must count as playing for Simulate to move the new particles, but with
    // emitting_ off so that its rates and bursts stay silent.
    if (!playing_ && !particles_.empty()) {
        playing_ = true;
        emitting_ = false;
    }
}

// A disabled system counts as dead even if it still holds particles. A looping one stays alive
// until stopped.
bool ParticleSystem::IsAlive(bool withChildren) const {
    auto alive = [](const ParticleSystem& p) {
        return p.isActiveAndEnabled() && ((p.playing_ && p.emitting_) || !p.particles_.empty());
    };
    if (alive(*this)) return true;
    if (!withChildren) return false;
    for (ParticleSystem* p : entity().GetComponentsInChildren<ParticleSystem>(false))
        if (p != this && alive(*p)) return true;
    return false;
}

float ParticleSystem::time() const {
    if (duration <= 0) return 0;
    if (!looping) return static_cast<float>(std::min<double>(time_, duration));
    // time_ keeps growing across loops and is wrapped only here: with duration 5, a time_ of 12
    // reads as 2.
    return static_cast<float>(std::fmod(time_, static_cast<double>(duration)));
}

// ---- sampling ----

Color ParticleSystem::ColorOf(const Particle& p) const {
    Color c = p.startColor;
    if (colorOverLifetime.empty()) return c;
    float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    // Keys must be in ascending time, since the search stops at the first key at or after t.
    // Before the first key and after the last, the end colour holds. Two keys at the same time
    // make a hard step.
    const auto& k = colorOverLifetime;
    if (t <= k.front().time) return Mul(c, k.front().color);
    for (size_t i = 1; i < k.size(); ++i)
        if (t <= k[i].time) {
            float span = k[i].time - k[i - 1].time;
            return Mul(c, Mix(k[i - 1].color, k[i].color, span > 0 ? (t - k[i - 1].time) / span : 1.0f));
        }
    return Mul(c, k.back().color);
}

float ParticleSystem::SizeOf(const Particle& p) const {
    if (sizeOverLifetime.empty()) return p.startSize;
    float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    const auto& k = sizeOverLifetime;
    if (t <= k.front().time) return p.startSize * k.front().value;
    for (size_t i = 1; i < k.size(); ++i)
        if (t <= k[i].time) {
            // With keys [0, 1] and [0.5, 3], t = 0.25 gives u = 0.5 and a factor of 2, so a
            // startSize of 0.5 becomes 1.
            float span = k[i].time - k[i - 1].time;
            float u = span > 0 ? (t - k[i - 1].time) / span : 1.0f;
            return p.startSize * (k[i - 1].value + (k[i].value - k[i - 1].value) * u);
        }
    return p.startSize * k.back().value;
}

Matrix4 ParticleSystem::SimulationToWorld() const {
    // World-space particles are stored in world coordinates already; local ones follow the entity
    // through its current matrix.
    if (simulationSpace == ParticleSimulationSpace::World) return Matrix4(1.0f);
    return transform().localToWorldMatrix();
}

// ---- simulation ----

float ParticleSystem::Random01() {
    // splitmix64: small, fast and the same on every platform.
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the result can be 0 but never reaches 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

float ParticleSystem::Pick(const MinMaxFloat& v) {
    // Equal bounds draw no random number, so turning a constant into a range shifts every later
    // draw of a seeded system.
    if (v.max == v.min) return v.min;
    return v.min + (v.max - v.min) * Random01();
}

// Shapes are built around the local origin with +Z as forward. The order of the random draws is
// part of a seeded effect's look, so reordering them changes it.
void ParticleSystem::EmitOne(const Matrix4& toWorld, const Quaternion& rotation) {
    Vector3 pos{0}, dir{0, 0, 1};
    auto unit = [this] {
        // Uniform z and uniform angle spread directions evenly over the sphere, without crowding
        // at the poles.
        float z = 2 * Random01() - 1, a = 2 * kPi * Random01(), r = std::sqrt(std::max(0.0f, 1 - z * z));
        return Vector3{r * std::cos(a), r * std::sin(a), z};
    };
    switch (shape) {
        case ParticleShape::Point:
            dir = unit();
            break;
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere:
            dir = unit();
            if (shape == ParticleShape::Hemisphere) dir.z = std::abs(dir.z);
            // The cube root fills the volume evenly: half of the particles land beyond about 0.79
            // of the radius.
            pos = dir * (radius * std::cbrt(Random01()));
            break;
        case ParticleShape::Cone: {
            float a = 2 * kPi * Random01(), r = std::sqrt(Random01());
            Vector2 d{std::cos(a) * r, std::sin(a) * r};
            pos = {d.x * radius, d.y * radius, 0};
            // The tangent grows without bound towards 90 degrees, hence the clamp. Tilt grows from
            // the centre outwards: at angle 45 a particle on the rim leaves at 45 degrees, one
            // halfway out at about 27.
            float spread = std::tan(std::clamp(angle, 0.0f, 89.0f) * kPi / 180);
            dir = glm::normalize(Vector3{d.x * spread, d.y * spread, 1});
            break;
        }
        case ParticleShape::Box:
            // The direction keeps its initial +Z, so a box emits everything the same way.
            pos = {(Random01() - 0.5f) * boxSize.x, (Random01() - 0.5f) * boxSize.y,
                   (Random01() - 0.5f) * boxSize.z};
            break;
        case ParticleShape::Circle: {
            float a = 2 * kPi * Random01(), r = std::sqrt(Random01());
            dir = {std::cos(a), std::sin(a), 0};
            pos = dir * (r * radius);
            break;
        }
    }
    Particle p;
    // The floor keeps lifetimes above zero for the division by lifetime when sampling.
    p.lifetime = std::max(1e-4f, Pick(startLifetime));
    p.startSize = Pick(startSize);
    p.rotation = Pick(startRotation);
    float speed = Pick(startSpeed);
    // One draw serves all four channels, so the colour lies on the line between the two bounds.
    p.startColor =
        startColor.min == startColor.max ? startColor.min : Mix(startColor.min, startColor.max, Random01());
    if (simulationSpace == ParticleSimulationSpace::World) {
        // The position takes the full matrix, but the velocity only the rotation, so the entity's
        // scale does not change the speed.
        p.position = Vector3(toWorld * Vector4(pos, 1));
        p.velocity = rotation * dir * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    particles_.push_back(p);
}

void ParticleSystem::EmitMany(int count) {
    if (count <= 0) return;
    // Emission beyond the limit is dropped: with maxParticles 100 and 95 alive, a burst of 30 adds
    // 5. Room is negative if the limit was lowered below the living count, and then nothing is
    // added.
    int room = std::max(0, maxParticles) - static_cast<int>(particles_.size());
    count = std::min(count, room);
    if (count <= 0) return;
    Matrix4 toWorld = transform().localToWorldMatrix();
    Quaternion rotation = transform().rotation();
    particles_.reserve(particles_.size() + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) EmitOne(toWorld, rotation);
}

void ParticleSystem::Simulate(float dt) {
    if (!playing_ || paused_) return;
    dt *= simulationSpeed;
    // Written as a negation so that NaN is rejected along with zero and negative steps.
    if (!(dt > 0)) return;

    Vector3 gravity{0, -kGravity * gravityModifier, 0};
    // Local velocities turn with the entity, so gravity is rotated into its frame to keep pulling
    // down in the world.
    if (simulationSpace == ParticleSimulationSpace::Local && gravityModifier != 0)
        gravity = glm::inverse(transform().rotation()) * gravity;
    // Floored at zero so that a long step stops a particle rather than reversing it. Drag 2 over
    // 0.1 s keeps 0.8 of the velocity.
    const float keep = drag > 0 ? std::max(0.0f, 1 - drag * dt) : 1.0f;
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and i stays put, so the moved one is processed next.
            // Particle order is therefore not stable.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        ++i;
    }

    if (emitting_) {
        float step = dt;
        if (delayLeft_ > 0) {
            delayLeft_ -= step;
            // Time left over after the delay still emits: 0.05 s of delay in a 0.08 s step leaves
            // 0.03. The value -1 marks a delay still running.
            step = delayLeft_ > 0 ? -1.0f : -delayLeft_;
            if (delayLeft_ <= 0) delayLeft_ = 0;
        }
        if (step >= 0) {
            const double D = std::max(1e-3f, duration);
            double t0 = time_, t1 = time_ + step;
            if (!looping) t1 = std::min(t1, D);
            // Bursts due in (t0, t1] of every cycle passed (at the very start, a burst at time 0 as well).
            long k0 = looping ? static_cast<long>(std::floor(t0 / D)) : 0;
            // The cap bounds the work when the duration is tiny compared with the step.
            long k1 = looping ? std::min(static_cast<long>(std::floor(t1 / D)), k0 + 64) : 0;
            // With D = 2, t0 = 1.9 and t1 = 2.1, cycles 0 and 1 are checked, and a burst at time 0
            // fires at 2.0 in cycle 1.
            for (long k = k0; k <= k1; ++k)
                for (const ParticleBurst& b : bursts)
                    for (int c = 0; c < std::max(1, b.cycles); ++c) {
                        double local = b.time + c * static_cast<double>(std::max(0.0f, b.interval));
                        // Later repeats are never earlier, so the rest can be skipped too.
                        if (local > D) break;
                        double at = k * D + local;
                        if ((fresh_ ? at >= t0 : at > t0) && at <= t1) EmitMany(b.count);
                    }
            // The fraction is carried between steps: rate 10 over 0.25 s gives 2.5, so 2 are
            // emitted and 0.5 waits. Particles refused by the limit are not owed later.
            rateCarry_ += static_cast<float>(rateOverTime * (t1 - t0));
            if (rateCarry_ >= 1) {
                int n = static_cast<int>(rateCarry_);
                rateCarry_ -= static_cast<float>(n);
                EmitMany(n);
            }
            Vector3 here = transform().position();
            if (rateOverDistance > 0) {
                distanceCarry_ += glm::length(here - lastEmitterPosition_) * rateOverDistance;
                if (distanceCarry_ >= 1) {
                    int n = static_cast<int>(distanceCarry_);
                    distanceCarry_ -= static_cast<float>(n);
                    EmitMany(n);
                }
            }
            // Updated even when the distance rate is zero, so switching it on later does not count
            // old movement.
            lastEmitterPosition_ = here;
            time_ = t1;
            fresh_ = false;
            if (!looping && time_ >= D) emitting_ = false;
        }
    }
    // Ends a system once it has stopped emitting and its last particle is gone.
    if (!emitting_ && particles_.empty()) playing_ = false;
}

// ---- data ----

void FieldCodec<MinMaxFloat>::Read(const nlohmann::json& j, MinMaxFloat& o, LoadContext& c) {
    // A single number sets both bounds. In the error case o keeps its previous value.
    if (j.is_number()) {
        o = MinMaxFloat(j.get<float>());
    } else if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        o = MinMaxFloat(j[0].get<float>(), j[1].get<float>());
    } else if (j.is_object() && j.contains("min") && j.contains("max") && j["min"].is_number() &&
               j["max"].is_number()) {
        o = MinMaxFloat(j["min"].get<float>(), j["max"].get<float>());
    } else {
        c.Error("expected a number, [min, max] or {\"min\", \"max\"}");
    }
}
void FieldCodec<MinMaxFloat>::Write(const MinMaxFloat& v, nlohmann::json& j) {
    if (v.min == v.max)
        j = v.min;
    else
        j = {v.min, v.max};
}

void FieldCodec<MinMaxColor>::Read(const nlohmann::json& j, MinMaxColor& o, LoadContext& c) {
    // An object is always taken as a range; every other form goes to the colour codec as one fixed
    // colour.
    if (j.is_object()) {
        if (!j.contains("min") || !j.contains("max")) {
            c.Error("expected a colour or {\"min\": colour, \"max\": colour}");
            return;
        }
        FieldCodec<Color>::Read(j["min"], o.min, c);
        FieldCodec<Color>::Read(j["max"], o.max, c);
    } else {
        FieldCodec<Color>::Read(j, o.min, c);
        o.max = o.min;
    }
}
void FieldCodec<MinMaxColor>::Write(const MinMaxColor& v, nlohmann::json& j) {
    nlohmann::json lo, hi;
    FieldCodec<Color>::Write(v.min, lo);
    FieldCodec<Color>::Write(v.max, hi);
    // A range is written as an object because that is the only form Read accepts for one.
    if (v.min == v.max)
        j = lo;
    else
        j = {{"min", lo}, {"max", hi}};
}

void FieldCodec<GradientKey>::Read(const nlohmann::json& j, GradientKey& o, LoadContext& c) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number()) {
        c.Error("a colour key is [time, colour]");
        return;
    }
    // The time is a fraction of the particle's lifetime, from 0 to 1, not seconds.
    o.time = j[0].get<float>();
    FieldCodec<Color>::Read(j[1], o.color, c);
}
void FieldCodec<GradientKey>::Write(const GradientKey& v, nlohmann::json& j) {
    nlohmann::json col;
    FieldCodec<Color>::Write(v.color, col);
    j = {v.time, col};
}

void FieldCodec<CurveKey>::Read(const nlohmann::json& j, CurveKey& o, LoadContext& c) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
        c.Error("a curve key is [time, value]");
        return;
    }
    o.time = j[0].get<float>();
    o.value = j[1].get<float>();
}
void FieldCodec<CurveKey>::Write(const CurveKey& v, nlohmann::json& j) {
    j = {v.time, v.value};
}

void FieldCodec<ParticleBurst>::Read(const nlohmann::json& j, ParticleBurst& o, LoadContext& c) {
    if (!j.is_object()) {
        c.Error("a burst is {\"time\", \"count\", \"cycles\", \"interval\"}");
        return;
    }
    // Absent members take these defaults, so {"time": 1} means ten particles, once, one second
    // into the cycle.
    o.time = j.value("time", 0.0f);
    o.count = j.value("count", 10);
    o.cycles = j.value("cycles", 1);
    o.interval = j.value("interval", 0.01f);
}
void FieldCodec<ParticleBurst>::Write(const ParticleBurst& v, nlohmann::json& j) {
    j = {{"time", v.time}, {"count", v.count}, {"cycles", v.cycles}, {"interval", v.interval}};
}

}  // namespace engine
