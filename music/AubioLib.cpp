/*
 * Opens aubio with dlopen on the first Get and fills a table of function pointers that callers use
 * instead of linked symbols. Open loads the library and has Bind look up one symbol after another;
 * the outcome, good or bad, stays in one static, so a failed open is not tried again. Callers get
 * the table only when every symbol was found, otherwise null and the reason.
 */
#include "music/AubioLib.h"

#include <dlfcn.h>

namespace {

struct Loaded {
    AubioLib lib{};
    std::string error;
    bool ok = false;
};

template <class F>
bool Bind(void* handle, const char* name, F& f, std::string& error) {
    f = reinterpret_cast<F>(dlsym(handle, name));
    if (!f && error.empty()) error = std::string(LANESHOT_AUBIO_SONAME) + " has no " + name;
    return f != nullptr;
}

Loaded Open() {
    Loaded l;
    // RTLD_NOW resolves the library's functions here, so an unresolved one fails this call and not
    // an analysis later; RTLD_LOCAL keeps its names out of the lookup for other libraries.
    void* h = dlopen(LANESHOT_AUBIO_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* why = dlerror();
        l.error = std::string("aubio cannot be loaded (") + (why ? why : LANESHOT_AUBIO_SONAME) + ")";
        return l;
    }
    AubioLib& a = l.lib;
    // The && chain below stops at the first missing symbol and leaves the later pointers null, so
    // a table without ok must not be handed out.
    std::string& e = l.error;
    // Kept open for the process: the analysers' code lives there.
    l.ok = Bind(h, "new_fvec", a.new_fvec, e) && Bind(h, "del_fvec", a.del_fvec, e) &&
           Bind(h, "aubio_log_set_level_function", a.log_set_level_function, e) &&
           Bind(h, "new_aubio_onset", a.new_onset, e) && Bind(h, "del_aubio_onset", a.del_onset, e) &&
           Bind(h, "aubio_onset_set_threshold", a.onset_set_threshold, e) &&
           Bind(h, "aubio_onset_set_minioi_ms", a.onset_set_minioi_ms, e) &&
           Bind(h, "aubio_onset_set_silence", a.onset_set_silence, e) && Bind(h, "aubio_onset_do", a.onset_do, e) &&
           Bind(h, "aubio_onset_get_descriptor", a.onset_get_descriptor, e) &&
           Bind(h, "aubio_onset_get_last_s", a.onset_get_last_s, e) && Bind(h, "new_aubio_tempo", a.new_tempo, e) &&
           Bind(h, "del_aubio_tempo", a.del_tempo, e) && Bind(h, "aubio_tempo_set_silence", a.tempo_set_silence, e) &&
           Bind(h, "aubio_tempo_do", a.tempo_do, e) && Bind(h, "aubio_tempo_get_last_s", a.tempo_get_last_s, e) &&
           Bind(h, "new_aubio_pitch", a.new_pitch, e) && Bind(h, "del_aubio_pitch", a.del_pitch, e) &&
           Bind(h, "aubio_pitch_set_unit", a.pitch_set_unit, e) &&
           Bind(h, "aubio_pitch_set_silence", a.pitch_set_silence, e) &&
           Bind(h, "aubio_pitch_set_tolerance", a.pitch_set_tolerance, e) && Bind(h, "aubio_pitch_do", a.pitch_do, e) &&
           Bind(h, "aubio_pitch_get_confidence", a.pitch_get_confidence, e);
    return l;
}

}  // namespace

const AubioLib* AubioLib::Get(std::string* error) {
    static const Loaded loaded = Open();
    if (!loaded.ok && error) *error = loaded.error;
    return loaded.ok ? &loaded.lib : nullptr;
}
