#pragma once
// aubio, opened when an import first analyses a song. The library brings FFmpeg and about
// 140 shared libraries with it: linked into the game they took some 25 ms and 25 MB resident
// at every start, for a feature most sessions never use.
#include <aubio/aubio.h>

#include <string>

struct AubioLib {
    decltype(&::new_fvec) new_fvec;
    decltype(&::del_fvec) del_fvec;
    decltype(&::aubio_log_set_level_function) log_set_level_function;
    decltype(&::new_aubio_onset) new_onset;
    decltype(&::del_aubio_onset) del_onset;
    decltype(&::aubio_onset_set_threshold) onset_set_threshold;
    decltype(&::aubio_onset_set_minioi_ms) onset_set_minioi_ms;
    decltype(&::aubio_onset_set_silence) onset_set_silence;
    decltype(&::aubio_onset_do) onset_do;
    decltype(&::aubio_onset_get_descriptor) onset_get_descriptor;
    decltype(&::aubio_onset_get_last_s) onset_get_last_s;
    decltype(&::new_aubio_tempo) new_tempo;
    decltype(&::del_aubio_tempo) del_tempo;
    decltype(&::aubio_tempo_set_silence) tempo_set_silence;
    decltype(&::aubio_tempo_do) tempo_do;
    decltype(&::aubio_tempo_get_last_s) tempo_get_last_s;
    decltype(&::new_aubio_pitch) new_pitch;
    decltype(&::del_aubio_pitch) del_pitch;
    decltype(&::aubio_pitch_set_unit) pitch_set_unit;
    decltype(&::aubio_pitch_set_silence) pitch_set_silence;
    decltype(&::aubio_pitch_set_tolerance) pitch_set_tolerance;
    decltype(&::aubio_pitch_do) pitch_do;
    decltype(&::aubio_pitch_get_confidence) pitch_get_confidence;

    // The library, opened once (thread-safe); null with the reason when it cannot be.
    static const AubioLib* Get(std::string* error);
};
