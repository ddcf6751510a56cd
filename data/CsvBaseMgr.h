#pragma once
// A packed table read once, on first use, and kept: id → record, in file order.
#include <string>
#include <vector>

#include "data/CsvDataTools.h"

template <class T>
class CsvBaseMgr {
public:
    virtual ~CsvBaseMgr() = default;

    IdMap<T> Datas;

    // The resource path of the table.
    virtual std::string filePath() const = 0;

    // Every record in file order. The records are the callers' working copy (the song list
    // screen overwrites some fields in memory).
    std::vector<T>& GetData() {
        if (!read_) {
            read_ = true;
            Datas = CsvDataTools::ReadCsvData<T>(filePath());
            AfterRead(Datas);
        }
        return Datas.values();
    }

    // The record with that id, or nullptr.
    T* GetSingleData(int id) {
        GetData();
        return Datas.Find(id);
    }

    // Forgets the rows: the next use reads the table again (records handed out before are gone).
    void Reset() {
        read_ = false;
        Datas = {};
    }

protected:
    // Rows that do not come from the packed table are added here, after it.
    virtual void AfterRead(IdMap<T>&) {}

private:
    bool read_ = false;
};
