/*
 * Writes and reads the tests' files, searches the engine log, records bus messages and gives each
 * test its own storage directory. The log helpers look through the whole history, so earlier lines
 * count until the log is reset.
 */
#pragma once
// Shared by the data tests: a private storage directory per test, log and bus probes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/MessageCtrl.h"
#include "engine/log.h"
#include "engine/storage.h"
#include "tests/support/game_fixture.h"

namespace data_test {

inline void WriteText(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    // Binary mode keeps "\r\n" and byte order marks exactly as the test spells them.
    std::ofstream(p, std::ios::binary) << text;
}

// A file that cannot be read gives the same empty string as an empty one.
inline std::string ReadText(const std::filesystem::path& p) { return eng::ReadFile(p).value_or(""); }

inline int CountLog(const std::string& text, eng::LogLevel level) {
    int n = 0;
    for (const auto& l : eng::Log::history())
        if (l.level == level && l.text.find(text) != std::string::npos) ++n;
    return n;
}

inline bool LogHas(const std::string& text, eng::LogLevel level) { return CountLog(text, level) > 0; }

// Records every message with the given ids: id and first int payload (or -1).
class BusProbe : public IEventLister {
public:
    // Registration passes the address of ids_, so the list is filled first and stays in place
    // until the probe unregisters.
    explicit BusProbe(std::vector<MsgId> ids) : ids_(std::move(ids)) { RegistEventListen(this); }
    ~BusProbe() override {
        // The message controller may be gone before the probe; then there is nothing to unregister
        // from.
        if (MessageCtrl::HasInstance()) UnRegistEventListen(this);
    }
    const std::vector<MsgId>& msgIds() const override { return ids_; }
    void RegistEventListen(IEventLister* l) override { MessageCtrl::Instance().RegisterEvent(l, &ids_); }
    void UnRegistEventListen(IEventLister* l) override { MessageCtrl::Instance().UnRegistEventListen(l, &ids_); }
    void ProcessEvent(MessageBody& m) override { got.push_back({m.msgId, m.objs.empty() ? -1 : m.objs[0].AsInt()}); }
    std::vector<std::pair<MsgId, int>> got;

private:
    std::vector<MsgId> ids_;
};

// A fresh private storage directory with logging on.
class StorageTest : public testing::Test {
protected:
    void SetUp() override {
        std::string err;
        // A failed ASSERT here keeps the test body from running without its storage.
        ASSERT_TRUE(eng::Storage::SetDataDir(tmp_.path() / "data", &err)) << err;
        eng::Log::SetEnabled(true);
    }
    std::filesystem::path DataDir() const { return tmp_.path() / "data"; }
    std::filesystem::path JsonFile(const char* name) const { return DataDir() / "json" / name; }

    testing_support::TempDir tmp_;
};

}  // namespace data_test
