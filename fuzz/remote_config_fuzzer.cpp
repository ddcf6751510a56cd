// Remote values from outside: a rollout file as laneshot-server reads it, and an answer of the
// config service as the game reads it.
#include <string>

#include "fuzz/support.h"
#include "libs/remoteconfig/remote_config.h"
#include "services/FireBaseRemote.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::Text(data, size));
    if (auto c = remoteconfig::Config::Parse(text, nullptr)) {
        c->ValuesFor("");
        c->ValuesFor(text);
    }
    FireBaseRemote::ParseAnswer(text);
    return 0;
}
