#pragma once
// Names of the short sound effects; each is the resource "Audio/" + name.
struct ShotName {
    static constexpr const char* Btn1 = "btn1";
    static constexpr const char* Btn2 = "btn2";
    static constexpr const char* Btn3 = "btn3";
    static constexpr const char* Eroor = "error";
    static constexpr const char* Gold = "gold";
    static constexpr const char* overWin = "overWin";
    static constexpr const char* getGold = "getgold";
    static constexpr const char* cutDown1 = "4-1";
    static constexpr const char* cutDown2 = "1-0";
};
