// The analytics collector's request body (POST /events) and the game's queue file: a batch
// goes through the collector's checks into a SQLite store, and the same bytes, as a queue
// file, are opened and drained like the game does at start-up.
#include <memory>
#include <string>

#include "fuzz/support.h"
#include "libs/collector/collector.h"
#include "services/EventQueue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Init();
    static std::unique_ptr<collector::Collector> c = [] {
        std::string error;
        auto store = collector::OpenSqlite((fuzz::Scratch() / "events.db").string(), &error);
        return std::make_unique<collector::Collector>(std::move(store), "");
    }();
    const std::string_view body = fuzz::Text(data, size);
    c->PostEvents(body, "");
    const auto file = fuzz::WriteScratch("queue.jsonl", body);
    EventQueue q(file, 64);
    q.Append("{\"id\":\"x\",\"name\":\"y\"}");
    q.Drop(q.size() / 2);
    return 0;
}
