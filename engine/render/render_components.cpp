// Template properties of the world components (meshes, particles, lines, animation).
#include "engine/render/animation.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/res/assets.h"
#include "engine/res/template.h"
#include "engine/ui/rich_text.h"

namespace eng {

using nlohmann::json;

namespace {

// Integers and fractions both pass; booleans and numbers written as strings do not. A refused
// value leaves out untouched.
bool Number(const json& v, float* out) {
    if (!v.is_number()) return false;
    *out = v.get<float>();
    return true;
}

bool ColourValue(const json& v, Color* out) {
    if (v.is_string()) return ParseHexColor(v.get<std::string>(), out);
    // Alpha has to be given in the array form. The fixed length of four also keeps a pair of
    // colours from being taken for one colour.
    if (!v.is_array() || v.size() != 4) return false;
    float c[4];
    for (int i = 0; i < 4; ++i)
        if (!Number(v[i], &c[i])) return false;
    *out = {c[0], c[1], c[2], c[3]};
    return true;
}

// A number, or [min, max] for a uniform draw.
void MinMax(PropReader& r, const char* key, MinMaxFloat& out) {
    const json* v = r.Json(key);
    if (!v) return;
    float a, b;
    // A single number sets both ends of the range, so every draw gives that number.
    if (Number(*v, &a))
        out = {a};
    else if (v->is_array() && v->size() == 2 && Number((*v)[0], &a) && Number((*v)[1], &b))
        out = {a, b};
    else
        r.Fail(key, "must be a number or [min, max]");
}

// A colour, or [colour, colour] for a draw between the two.
void MinMaxColour(PropReader& r, const char* key, MinMaxColor& out) {
    const json* v = r.Json(key);
    if (!v) return;
    Color a, b;
    // The single colour is tried first; a list of two fails its length test and falls through to
    // the pair.
    if (ColourValue(*v, &a))
        out = {a};
    else if (v->is_array() && v->size() == 2 && ColourValue((*v)[0], &a) && ColourValue((*v)[1], &b))
        out = {a, b};
    else
        r.Fail(key, "must be a colour or [colour, colour]");
}

bool ShapeType(const json& v, ParticleShape* out) {
    static const std::pair<const char*, ParticleShape> names[] = {{"Point", ParticleShape::Point},
                                                                  {"Sphere", ParticleShape::Sphere},
                                                                  {"Cone", ParticleShape::Cone},
                                                                  {"Box", ParticleShape::Box}};
    // The match is exact, including case, and a JSON value that is not a string equals none of the
    // names.
    for (const auto& [n, s] : names)
        if (v == n) {
            *out = s;
            return true;
        }
    return false;
}

// "Cone", or {"type": "Cone", "radius": 1, "angle": 25, "box": [1, 1, 1]}.
void Shape(PropReader& r, ShapeModule& out) {
    const json* v = r.Json("shape");
    if (!v) return;
    const char* bad = "must be \"Point\", \"Sphere\", \"Cone\", \"Box\" or {\"type\", \"radius\", \"angle\", \"box\"}";
    // The short form sets the type alone; radius, angle and box keep the values they had.
    if (v->is_string()) {
        if (!ShapeType(*v, &out.type)) r.Fail("shape", bad);
        return;
    }
    // The order of these tests matters: a const JSON object may be indexed only with a key it
    // contains.
    if (!v->is_object() || !v->contains("type") || !ShapeType((*v)["type"], &out.type)) {
        r.Fail("shape", bad);
        return;
    }
    for (auto it = v->begin(); it != v->end(); ++it) {
        const json& x = it.value();
        bool good = true;
        if (it.key() == "type") continue;
        if (it.key() == "radius")
            good = Number(x, &out.radius);
        else if (it.key() == "angle")
            good = Number(x, &out.angle);
        else if (it.key() == "box")
            good = x.is_array() && x.size() == 3 && Number(x[0], &out.box.x) && Number(x[1], &out.box.y) &&
                   Number(x[2], &out.box.z);
        else
            good = false;
        // An unknown key fails like a bad value, so a misspelt name is reported. Values go
        // straight into out, so those read before the failure stay set.
        if (!good) {
            r.Fail("shape", bad);
            return;
        }
    }
}

// [{"time": 0, "count": 30, "cycles": 1, "interval": 0}, ...]
void Bursts(PropReader& r, std::vector<ParticleBurst>& out) {
    const json* v = r.Json("bursts");
    if (!v) return;
    const char* bad = "must be a list of {\"time\", \"count\", \"cycles\", \"interval\"}";
    if (!v->is_array()) {
        r.Fail("bursts", bad);
        return;
    }
    // The list replaces the earlier bursts instead of adding to them, and an empty list leaves
    // none.
    out.clear();
    for (const auto& b : *v) {
        ParticleBurst burst;
        // Only the count is required. The other keys fall back to one burst at the start of the
        // cycle.
        bool good = b.is_object() && b.contains("count");
        if (good)
            for (auto it = b.begin(); it != b.end() && good; ++it) {
                // Counts must be JSON integers, so 30.0 is refused. A burst with time 0.5, count
                // 30, cycles 3 and interval 0.25 emits 30 particles at 0.5, 0.75 and 1 second, if
                // the cycle lasts that long.
                const json& x = it.value();
                if (it.key() == "time")
                    good = Number(x, &burst.time) && burst.time >= 0;
                else if (it.key() == "interval")
                    good = Number(x, &burst.interval) && burst.interval >= 0;
                else if (it.key() == "count")
                    good = x.is_number_integer() && (burst.count = x.get<int>()) >= 0;
                else if (it.key() == "cycles")
                    good = x.is_number_integer() && (burst.cycles = x.get<int>()) >= 1;
                else
                    good = false;
            }
        if (!good) {
            r.Fail("bursts", bad);
            return;
        }
        out.push_back(burst);
    }
}

void Positions(PropReader& r, LineRenderer& l) {
    const json* v = r.Json("positions");
    if (!v) return;
    // Points are gathered here first, so one bad point leaves the line's own positions unchanged.
    std::vector<Vec3> pts;
    bool good = v->is_array();
    if (good)
        for (const auto& p : *v) {
            Vec3 q;
            if (!p.is_array() || p.size() != 3 || !Number(p[0], &q.x) || !Number(p[1], &q.y) || !Number(p[2], &q.z)) {
                good = false;
                break;
            }
            pts.push_back(q);
        }
    if (!good)
        r.Fail("positions", "must be [[x, y, z], ...]");
    else
        l.SetPositions(pts);
}

// "Spin" or "Animations/Spin"; a clip that cannot be loaded is an error.
void ClipRef(PropReader& r, std::shared_ptr<const AnimationClip>& out) {
    std::string name;
    const bool given = r.Has("clip");
    r.String("clip", name);
    // Without a clip property, or once the reader has failed, nothing is loaded and out keeps its
    // value.
    if (!given || !r.ok()) return;
    const std::string path = name.starts_with("Animations/") ? name : "Animations/" + name;
    std::string err;
    // A failed load leaves out null, and the loader's message becomes part of the template error.
    out = Assets::LoadAnimationClip(path, &err);
    if (!out) r.Fail("clip", "names a clip that cannot be loaded: " + err);
}

}  // namespace

// Ties each component's template name to a function that fills a component from the reader. The
// helpers above serve the properties with more than one accepted form, and return early when a key
// is absent, which leaves the component's default standing.
void RegisterRenderComponents() {
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer", [](MeshRenderer& m, PropReader& r) {
        std::string mesh;
        const bool given = r.Has("mesh");
        r.String("mesh", mesh);
        // With no mesh property the pointer is left alone, and a renderer without a mesh does not
        // count as visible.
        if (given && r.ok()) {
            std::string err;
            m.mesh = Meshes::Load(mesh, &err);
            if (!m.mesh) {
                // Logged by the loader; the object shows where it is instead of vanishing.
                m.mesh = Meshes::Builtin("Cube");
                m.placeholder = true;
            }
        }
        r.MaterialRef("material", m.sharedMaterial);
        r.Colour("color", m.color);
        r.Float("emission", m.emission);
    });
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem", [](ParticleSystem& p, PropReader& r) {
        r.Float("duration", p.duration);
        r.Bool("loop", p.loop);
        r.Bool("playOnAwake", p.playOnAwake);
        r.Float("rate", p.rate);
        Bursts(r, p.bursts);
        MinMax(r, "startLifetime", p.startLifetime);
        MinMax(r, "startSpeed", p.startSpeed);
        MinMax(r, "startSize", p.startSize);
        MinMaxColour(r, "startColor", p.startColor);
        Shape(r, p.shape);
        r.Float("gravity", p.gravity);
        r.Enum("simulationSpace", p.simulationSpace,
               {{"Local", SimulationSpace::Local}, {"World", SimulationSpace::World}});
        r.Int("maxParticles", p.maxParticles);
        // Rejects the template here, while Reserve raises a negative value set later from code to
        // 0.
        if (p.maxParticles < 0) r.Fail("maxParticles", "must not be negative");
        r.Bool("additive", p.additive);
        // The end colour and end size are factors on each particle's start values, so they take
        // one value and no range.
        r.Colour("endColor", p.endColor);
        r.Float("endSize", p.endSize);
        r.MaterialRef("material", p.material);
    });
    ComponentRegistry::Register<LineRenderer>("LineRenderer", [](LineRenderer& l, PropReader& r) {
        Positions(r, l);
        r.Float("widthStart", l.widthStart);
        r.Float("widthEnd", l.widthEnd);
        r.Colour("color", l.colorStart);
        // Has to sit between the two reads: "color" alone then colours the whole line, and
        // "endColor" changes just the far end.
        l.colorEnd = l.colorStart;
        r.Colour("endColor", l.colorEnd);
        r.Bool("useWorldSpace", l.useWorldSpace);
        r.MaterialRef("material", l.material);
    });
    ComponentRegistry::Register<Animator>("Animator", [](Animator& a, PropReader& r) {
        ClipRef(r, a.clip);
        r.Float("speed", a.speed);
    });
    ComponentRegistry::Register<PlayableDirector>("PlayableDirector", [](PlayableDirector& d, PropReader& r) {
        // Shares ClipRef with the Animator, so "Spin" and "Animations/Spin" name the same clip in
        // both.
        ClipRef(r, d.clip);
        r.Bool("loop", d.loop);
        r.Bool("playOnAwake", d.playOnAwake);
    });
}

}  // namespace eng
