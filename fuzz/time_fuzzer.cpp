// The time service's answer: the input is the whole HTTP answer to the game's time request.
#include "engine/node.h"
#include "engine/settings.h"
#include "fuzz/support.h"
#include "music/IEnumeratorMgr.h"
#include "music/UrlPath.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Init();
    static fuzz::AnswerServer* server = [] {
        auto* s = new fuzz::AnswerServer;
        eng::Settings::Set("songServerBaseUrl", s->baseUrl());
        eng::Settings::Set("timeServiceUrl", s->baseUrl() + "time");
        eng::Node::Create("root")->AddComponent<IEnumeratorMgr>();
        return s;
    }();
    server->SetAnswer(fuzz::Text(data, size));
    bool done = false;
    UrlPath::Instance().GetServerTime([&](const std::string& t) { done = !t.empty(); }, [&] { done = true; });
    fuzz::PumpUntil([&] { return done; });
    return 0;
}
