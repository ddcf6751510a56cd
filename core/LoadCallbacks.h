#pragma once
// The callbacks of a song load, shared by the loader and the fetchers beneath it.
#include <functional>
#include <memory>

namespace eng {
class AudioClip;
}

using DownLoadSuccess = std::function<void(int songId)>;
using ReadMp3Success = std::function<void(std::shared_ptr<eng::AudioClip> clip)>;
