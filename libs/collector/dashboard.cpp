// The dashboard: one page, every chart drawn here as inline SVG. Nothing runs in the browser
// and nothing is fetched from elsewhere; every name from the store is escaped.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <regex>
#include <sstream>

#include "libs/collector/collector.h"

namespace collector {
namespace {

// Shared by both chart kinds. BarChart takes 420 for labels and 280 for values out of it, leaving
// 480 pixels for the longest bar.
constexpr int kWidth = 1180;
// Indexed modulo 5 wherever it is used, so a change in the number of colours must change those
// places too.
const char* const kColours[] = {"#3b7dd8", "#e8743b", "#19a979", "#ed4a7b", "#945ecf"};

// The key is a count of days since 1970 in decimal: "19723" becomes 2024-01-01. Year-first dates
// sort as text in calendar order, which LineChart relies on. A key that is not a number throws,
// and Collector::Dashboard answers with its error page.
std::string Day(const std::string& dayNumber) {
    const std::time_t t = static_cast<std::time_t>(std::stoll(dayNumber)) * 86400;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

struct Bar {
    std::string label;
    std::int64_t value = 0;
    std::string note;  // printed after the value
    // An index into kColours, not a colour value.
    int colour = 0;
};

// Horizontal bars, one row each, scaled to the largest.
std::string BarChart(const std::string& id, const std::vector<Bar>& bars) {
    const int rowH = 24, labelW = 420, top = 10;
    // Counts at least one row, so an empty chart is still 44 pixels high and has room for its
    // message at y = 28.
    const int h = top * 2 + rowH * std::max<int>(1, static_cast<int>(bars.size()));
    // Starts at 1, so a chart of zeros does not divide by zero.
    std::int64_t max = 1;
    for (const auto& b : bars) max = std::max(max, b.value);
    std::ostringstream o;
    o << "<svg class=\"chart bar\" id=\"" << id << "\" width=\"" << kWidth << "\" height=\"" << h << "\" viewBox=\"0 0 "
      << kWidth << ' ' << h << "\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\">";
    if (bars.empty()) o << "<text x=\"10\" y=\"28\" class=\"empty\">no events yet</text>";
    const int span = kWidth - labelW - 280;  // room for the value and its note
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const Bar& b = bars[i];
        const int y = top + static_cast<int>(i) * rowH;
        // With a maximum of 200, a value of 50 gets 50 / 200 * 480 = 120 pixels. Zero still gets
        // one pixel, so its row has something to hover over.
        const int w = std::max(1, static_cast<int>(static_cast<double>(b.value) / static_cast<double>(max) * span));
        o << "<text x=\"" << labelW - 8 << "\" y=\"" << y + 16 << "\" text-anchor=\"end\">" << Escape(b.label)
          << "</text>"
          << "<rect x=\"" << labelW << "\" y=\"" << y + 3 << "\" width=\"" << w << "\" height=\"" << rowH - 6
          << "\" fill=\"" << kColours[b.colour % 5] << "\"><title>" << Escape(b.label) << ": " << b.value
          << "</title></rect>"
          << "<text x=\"" << labelW + w + 6 << "\" y=\"" << y + 16 << "\">" << b.value << Escape(b.note) << "</text>";
    }
    o << "</svg>";
    return o.str();
}

struct Series {
    std::string name;
    // A day without events is absent here rather than stored as 0.
    std::map<std::string, std::int64_t> points;  // day → value
};

// Lines over the union of the series' days, with a y axis from 0 to the largest value.
std::string LineChart(const std::string& id, const std::vector<Series>& series) {
    const int h = 300, left = 70, right = 30, top = 20, bottom = 50;
    std::vector<std::string> days;
    std::int64_t max = 1;
    for (const auto& s : series)
        for (const auto& [d, v] : s.points) {
            days.push_back(d);
            max = std::max(max, v);
        }
    // Rounds up to a multiple of four, since there are four steps on the axis: 10 becomes 12, with
    // ticks at 0, 3, 6, 9 and 12.
    max = (max + 3) / 4 * 4;  // whole numbers on every tick
    // The series may cover different days, so their union forms one shared axis. Days found in no
    // series are left out, and the gap between neighbours is the same however far apart their
    // dates are.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    std::ostringstream o;
    o << "<svg class=\"chart line\" id=\"" << id << "\" width=\"" << kWidth << "\" height=\"" << h
      << "\" viewBox=\"0 0 " << kWidth << ' ' << h << "\" xmlns=\"http://www.w3.org/2000/svg\" role=\"img\">";
    const int plotW = kWidth - left - right, plotH = h - top - bottom;
    o << "<line x1=\"" << left << "\" y1=\"" << top + plotH << "\" x2=\"" << left + plotW << "\" y2=\"" << top + plotH
      << "\" class=\"axis\"/><line x1=\"" << left << "\" y1=\"" << top << "\" x2=\"" << left << "\" y2=\""
      << top + plotH << "\" class=\"axis\"/>";
    for (int k = 0; k <= 4; ++k) {
        // SVG's y grows downwards, so tick 0 sits at the bottom (250) and tick 4 at the top (20).
        const int y = top + plotH - plotH * k / 4;
        o << "<text x=\"" << left - 8 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">" << max * k / 4 << "</text>"
          << "<line x1=\"" << left << "\" y1=\"" << y << "\" x2=\"" << left + plotW << "\" y2=\"" << y
          << "\" class=\"grid\"/>";
    }
    if (days.empty())
        o << "<text x=\"" << left + 10 << "\" y=\"" << top + 30 << "\" class=\"empty\">no events yet</text>";
    // A single day goes in the middle of the plot, which also avoids dividing by days.size() - 1 =
    // 0.
    auto xOf = [&](std::size_t i) {
        return days.size() == 1 ? left + plotW / 2 : left + static_cast<int>(plotW * i / (days.size() - 1));
    };
    // Thins the labels on long axes: 45 days give a step of 4 and 12 labels. The step rounds down,
    // so there can be more than ten, but never more than 19.
    const std::size_t labelStep = std::max<std::size_t>(1, days.size() / 10);
    for (std::size_t i = 0; i < days.size(); i += labelStep)
        o << "<text x=\"" << xOf(i) << "\" y=\"" << top + plotH + 20 << "\" text-anchor=\"middle\">" << Escape(days[i])
          << "</text>";
    for (std::size_t s = 0; s < series.size(); ++s) {
        std::string pts;
        for (std::size_t i = 0; i < days.size(); ++i) {
            auto it = series[s].points.find(days[i]);
            // A missing day adds no point, so the line runs straight from the day before to the
            // day after instead of dropping to zero.
            if (it == series[s].points.end()) continue;
            const int x = xOf(i);
            // With a maximum of 12, a value of 3 rises 57 of the 230 pixels and lands at y = 193.
            const int y = top + plotH - static_cast<int>(static_cast<double>(it->second) / max * plotH);
            pts += std::to_string(x) + "," + std::to_string(y) + " ";
            o << "<circle cx=\"" << x << "\" cy=\"" << y << "\" r=\"4\" fill=\"" << kColours[s % 5] << "\"><title>"
              << Escape(series[s].name) << ' ' << Escape(days[i]) << ": " << it->second << "</title></circle>";
        }
        o << "<polyline fill=\"none\" stroke-width=\"3\" stroke=\"" << kColours[s % 5] << "\" points=\"" << pts
          << "\"/>";
        // The legend gives each series 260 pixels in one row under the plot, so long names or many
        // series would run into each other or off the edge.
        o << "<rect x=\"" << left + 20 + static_cast<int>(s) * 260 << "\" y=\"" << h - 18
          << "\" width=\"14\" height=\"14\" fill=\"" << kColours[s % 5] << "\"/><text x=\""
          << left + 40 + static_cast<int>(s) * 260 << "\" y=\"" << h - 6 << "\">" << Escape(series[s].name)
          << "</text>";
    }
    o << "</svg>";
    return o.str();
}

// Turns day numbers into dates, so that LineChart can match the same day across series.
Series DaySeries(std::string name, const std::vector<Count>& counts) {
    Series s{std::move(name), {}};
    for (const auto& c : counts) s.points[Day(c.key)] = c.count;
    return s;
}

// Runs per song (each run starts with "Song_{id}PlayCount") and the share of them that
// ended with three stars (the results send "Shop_FinishEquip..." after such a run).
std::vector<Bar> SongRuns(EventStore& store) {
    // Anchored only at the end, so a prefix before "Song_" is allowed: "New_Song_12PlayCount"
    // gives song 12.
    static const std::regex kPlay("Song_(\\d+)PlayCount$");
    struct Tally {
        std::int64_t runs = 0, three = 0;
    };
    std::map<int, Tally> songs;
    std::string install;
    int current = -1;
    // The walk depends on rows sorted by install and then time, so that a result follows the run
    // it belongs to. The underscores are escaped because a bare one matches any character in LIKE.
    for (const NamedEvent& e : store.Matching({"%Song\\_%PlayCount", "%Shop\\_FinishEquip%"})) {
        // A new install clears the open run; otherwise its first result could be credited to the
        // previous player's song.
        if (e.install != install) install = e.install, current = -1;
        std::smatch m;
        if (std::regex_search(e.name, m, kPlay)) {
            // A new start replaces a run that had no result; that run still counts in `runs` but
            // not in `three`.
            current = std::stoi(m[1]);
            ++songs[current].runs;
        } else if (e.name.find("Shop_FinishEquip") != std::string::npos && current >= 0) {
            ++songs[current].three;
            current = -1;  // one result per run
        }
    }
    std::vector<Bar> bars;
    for (const auto& [id, t] : songs) {
        // Rounds down: 2 of 3 runs show as 66%.
        const int pct = t.runs ? static_cast<int>(100 * t.three / t.runs) : 0;
        bars.push_back({"song " + std::to_string(id), t.runs, " runs, " + std::to_string(pct) + "% with 3 stars", 0});
    }
    return bars;
}

}  // namespace

std::string Escape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    // Looks at each input character once, so the "&" of an entity just written is not escaped
    // again. Quotes are replaced too, which lets the result stand inside an attribute. Other
    // bytes, UTF-8 included, pass unchanged.
    for (char c : s) switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    return out;
}

std::string DashboardPage(EventStore& store) {
    const std::int64_t total = store.Total();
    std::vector<Bar> names;
    const auto perName = store.PerName();
    constexpr std::size_t kNames = 30;
    // Takes the first 30 in the order the store returns them; the rest appear only as a number
    // under the chart.
    for (std::size_t i = 0; i < perName.size() && i < kNames; ++i)
        names.push_back({perName[i].key, perName[i].count, "", 0});
    const std::size_t hidden = perName.size() > kNames ? perName.size() - kNames : 0;

    // The tutorial is the first run: its start, its third miss, its results.
    std::vector<Bar> funnel{
        {"tutorial started", store.InstallsWithSuffix("Lose\\_001StartPlaying"), " players", 1},
        {"third miss in the tutorial", store.InstallsWithSuffix("Tutorial\\_ThirdMiss"), " players", 1},
        {"tutorial finished", store.InstallsWithSuffix("Lose\\_001EnterCheck"), " players", 1}};
    // Every prefix together: the death dialog opening, and a revive paid.
    std::vector<Bar> deaths{{"deaths (Revive_Trigger)", 0, "", 3}, {"revives (Revive_Success)", 0, "", 2}};
    // Goes over all names, not just the 30 shown, so a rare prefix still counts.
    for (const auto& c : perName) {
        auto ends = [&](std::string_view suffix) {
            // The size test must come first: for a shorter key the unsigned subtraction would wrap
            // round.
            return c.key.size() >= suffix.size() &&
                   c.key.compare(c.key.size() - suffix.size(), suffix.size(), suffix) == 0;
        };
        if (ends("Revive_Trigger"))
            deaths[0].value += c.count;
        else if (ends("Revive_Success"))
            deaths[1].value += c.count;
    }

    std::ostringstream o;
    // Styles stay inline because the Content-Security-Policy sent with the page allows inline
    // styles and nothing else; a script or linked file added here would be blocked.
    o << "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Laneshot analytics</title>"
         "<style>body{font-family:sans-serif;margin:20px 40px;max-width:1200px;color:#222;background:#fff}"
         "h1{font-size:26px}h2{font-size:19px;margin:28px 0 6px}svg text{font-size:13px;fill:#333}"
         ".axis{stroke:#555}.grid{stroke:#ddd}.empty{fill:#999}p.note{color:#666;font-size:13px}</style></head><body>"
      << "<h1>Laneshot analytics</h1><p id=\"total\">" << total << " events stored.</p>"
      << "<h2>Events per day</h2>" << LineChart("per-day", {DaySeries("events", store.PerDay())})
      << "<h2>Events per name</h2>" << BarChart("per-name", names);
    if (hidden) o << "<p class=\"note\">and " << hidden << " more names.</p>";
    o << "<h2>Tutorial funnel</h2>" << BarChart("funnel", funnel) << "<h2>Runs per song</h2>"
      << BarChart("songs", SongRuns(store)) << "<h2>Deaths and revives</h2>" << BarChart("deaths", deaths)
      << "<h2>First-day against later players</h2>"
      << LineChart("first-day", {DaySeries("first-day players (New_)", store.InstallsPerDayWithPrefix("New\\_")),
                                 DaySeries("later players (Old_)", store.InstallsPerDayWithPrefix("Old\\_"))})
      << "<p class=\"note\">Days are UTC. Schema version " << store.SchemaVersion() << ".</p></body></html>";
    return o.str();
}

}  // namespace collector
