#pragma once
// A save record and its controller. The controller reads its file on first use, keeps the
// record in memory, and writes it back at the save triggers, only when it was changed.
#include <optional>
#include <string>

#include "core/Singleton.h"
#include "data/JsonDataTool.h"
#include "engine/log.h"

// Every save record.
class IData {
public:
    virtual ~IData() = default;
};

class IDataCtrl {
public:
    virtual ~IDataCtrl() = default;
    virtual std::string path() const = 0;
    virtual IData& data() = 0;
    virtual void set_data(const IData& record) = 0;
    virtual IData& ReadData(const std::string& path) = 0;
    virtual void WriteData() = 0;
};

template <class Ctrl, class Record>
class DataCtrl : public Singleton<Ctrl>, public IDataCtrl {
public:
    std::string nowPath;
    bool dataChange = false;

    void AfterCreate() override { nowPath = path(); }

    // The record, read from the file at the first access.
    Record& data() override {
        if (!record_) ReadData(nowPath);
        return *record_;
    }
    void set_data(const IData& record) override { record_ = dynamic_cast<const Record&>(record); }
    Record& ReadData(const std::string& file) override {
        record_ = JsonDataTool::ReadJson<Record>(file, LoadMode::None);
        return *record_;
    }

    void WriteData() override {
        eng::Log::Info(std::string(" 吊起 写数据 ") + (dataChange ? "True" : "False"));
        if (!dataChange) return;
        JsonDataTool::WriteJson(nowPath, data());
        dataChange = false;
    }

    // A new record, written at once.
    virtual void ClearData() {
        record_ = Record{};
        dataChange = true;
        WriteData();
    }

protected:
    // The save file's name under the save directory, e.g. "/userData.json".
    static std::string SavePath(const char* name) { return JsonDataTool::josnDir() + name; }
    void Mark() { dataChange = true; }

private:
    std::optional<Record> record_;
};
