// The answer to a song download: the input is what the song server sends back, byte for byte
// (status line, headers, body), to the game's real download job, which must keep or refuse it.
#include "engine/node.h"
#include "engine/settings.h"
#include "fuzz/support.h"
#include "music/IEnumeratorMgr.h"
#include "music/WebLoadMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Init();
    static fuzz::AnswerServer* server = [] {
        auto* s = new fuzz::AnswerServer;
        eng::Settings::Set("songServerBaseUrl", s->baseUrl());
        eng::Settings::Set("downloadStallMs", 2000);
        eng::Settings::Set("downloadTimeoutMs", 5000);
        eng::Node::Create("root")->AddComponent<IEnumeratorMgr>();
        return s;
    }();
    server->SetAnswer(fuzz::Text(data, size));
    bool written = false;
    WebLoadMgr& mgr = WebLoadMgr::Instance();
    mgr.LoadFile(3001, server->baseUrl() + "mp3/3001.mp3", [&](int) { written = true; });
    auto job = mgr.webLoads.back();
    fuzz::PumpUntil([&] { return job->request->isDone() && IEnumeratorMgr::Instance->taskCount() == 0; });
    mgr.RemoveWebLoad(3001);
    return 0;
}
