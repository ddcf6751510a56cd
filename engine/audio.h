#pragma once
// Audio sources: the music/preview source and the one-shot source. The audio backend plays
// what they are asked to play.
#include <string>

#include "engine/node.h"

namespace eng {

class AudioSource : public Component {
public:
    std::string clip;  // resource path of the clip
    float volume = 1.0f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;
};

}  // namespace eng
