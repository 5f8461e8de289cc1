// veltide's sun and moon, windows and pictures, run as a user runs them: the sky's events in
// every format against the sky library at the station's position, polar days said, the
// windows against a one-minute scan of veltide's own values, the graph and calendar files,
// and the bad command lines of these options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "extra/graphs/graph_test_support.h"
#include "extra/veltide/veltide_run_support.h"
#include "sky/sun_moon_events.h"
#include "stationfiles/station_file.h"
#include "support/test_support.h"

namespace {

std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (char c : line) {
      if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        fields.push_back(field);
        field.clear();
      } else {
        field += c;
      }
    }
    fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

// "2024-06-10T05:12-07:00" (or with seconds) as seconds since 1970.
double iso_utc(const std::string& text) {
  int y, mo, d, h, mi, oh, om;
  double s = 0;
  char sign;
  if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%lf%c%d:%d", &y, &mo, &d, &h, &mi, &s, &sign, &oh,
                  &om) != 9) {
    s = 0;
    std::sscanf(text.c_str(), "%d-%d-%dT%d:%d%c%d:%d", &y, &mo, &d, &h, &mi, &sign, &oh, &om);
  }
  const int days = [&] {
    const int yy = y - (mo <= 2);
    const int era = (yy >= 0 ? yy : yy - 399) / 400;
    const int yoe = yy - era * 400;
    const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
  }();
  const double offset = (sign == '-' ? -1 : 1) * (oh * 3600.0 + om * 60.0);
  return days * 86400.0 + h * 3600.0 + mi * 60.0 + s - offset;
}

const Observer seattle{47.60264, -122.33931};  // the POSITION of SEATTLE.TID's facts

TEST(VeltideSky, SunAndMoonEventsInEveryFormatAtTheStationsPosition) {
  ScratchDirectory scratch;
  copy_example_stations();
  const std::vector<std::string> args = {"--from", "2024-06-10", "--days", "2", "--sun-moon"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> a = args;
    a.insert(a.end(), more.begin(), more.end());
    a.push_back("SEATTLE");
    const ProgramRun run = veltide(a);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  };
  // 2024-06-10 00:00 PDT is 07:00 UTC.
  const double from = 1717977600.0 + 7 * 3600.0;
  std::map<std::string, std::vector<double>> want;
  const char* names[] = {"", "sunrise", "sunset", "", "moonrise", "moonset"};
  for (const auto& e : sky_events(seattle, from, from + 2 * 86400.0)) {
    const int k = static_cast<int>(e.kind);
    if (k >= 1 && k <= 5 && names[k][0]) want[names[k]].push_back(e.utc_seconds);
  }
  ASSERT_EQ(want["sunrise"].size(), 2u);
  ASSERT_GE(want["moonrise"].size(), 1u);

  const auto rows = csv_rows(with({"--format", "csv"}));
  std::map<std::string, std::vector<double>> got;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (want.count(rows[i][2])) {
      got[rows[i][2]].push_back(iso_utc(rows[i][0]));
      EXPECT_EQ(rows[i][3], "") << "a sky event has no value";
    }
  }
  for (const auto& [kind, times] : want) {
    ASSERT_EQ(got[kind].size(), times.size()) << kind;
    for (std::size_t i = 0; i < times.size(); ++i)
      EXPECT_NEAR(got[kind][i], times[i], 30.0) << kind;
  }
  const std::string text = with({});
  EXPECT_NE(text.find("  05:12 PDT     sunrise\n"), std::string::npos) << text;
  const std::string json = with({"--format", "json"});
  EXPECT_NE(json.find("\"kind\": \"sunset\", \"value\": null"), std::string::npos) << json;
  const std::string ics = with({"--format", "ics"});
  EXPECT_NE(ics.find("SUMMARY:Moonrise\r\n"), std::string::npos) << ics;
}

// A station whose facts put it at 78 N: the sun neither rises nor sets at midsummer, which
// each day of the report says; one whose record still holds the template is a usage error.
TEST(VeltideSky, PolarDaysAreSaidAndATemplatePositionIsAUsageError) {
  ScratchDirectory scratch;
  copy_example_stations();
  std::string seattle_file = read_file_bytes("SEATTLE.TID");
  const std::size_t position = seattle_file.find("POSITION 47.60264 -122.33931");
  ASSERT_NE(position, std::string::npos);
  write_file_bytes("POLAR.TID", seattle_file.substr(0, position) + "POSITION 78.22 15.63" +
                                    seattle_file.substr(position + 28));
  const ProgramRun polar =
      veltide({"--from", "2024-06-20", "--days", "2", "--sun-moon", "--zone", "utc", "POLAR"});
  ASSERT_EQ(polar.status, 0) << polar.err;
  EXPECT_NE(polar.out.find("Thursday 2024-06-20\n  00:00 UTC     sun up all day\n"),
            std::string::npos)
      << polar.out;
  EXPECT_NE(polar.out.find("Friday 2024-06-21\n  00:00 UTC     sun up all day\n"),
            std::string::npos)
      << polar.out;
  EXPECT_EQ(polar.out.find("sunrise"), std::string::npos);

  // The station as velcon stores it: its 41 lines, the record's position typed over the
  // template, or not.
  StationConstants typed = parse_station_file(seattle_file, 0);
  write_file_bytes("TYPED.TID", station_file_contents(typed, StationLayout::harmonic));
  const ProgramRun from_record = veltide(
      {"--from", "2024-06-10", "--sun-moon", "--zone", "utc", "--standard-offset", "-8", "TYPED"});
  ASSERT_EQ(from_record.status, 0) << from_record.err;
  EXPECT_NE(from_record.out.find("sunrise"), std::string::npos) << from_record.out;
  std::string unfilled = station_file_contents(typed, StationLayout::harmonic);
  const std::size_t at = unfilled.find(
      "47\xF8"
      "36.2'N 122\xF8"
      "20.4'W");
  ASSERT_NE(at, std::string::npos);
  unfilled.replace(at, 20, "__\xF8__._'N ___\xF8__._'W");
  write_file_bytes("NEW.TID", unfilled);
  const ProgramRun template_run = veltide({"--sun-moon", "--standard-offset", "-8", "NEW"});
  EXPECT_EQ(template_run.status, 2);
  EXPECT_NE(template_run.err.find("the station's position is still the template"),
            std::string::npos)
      << template_run.err;
  EXPECT_EQ(template_run.out, "");
}

struct WindowCase {
  std::vector<std::string> options;
  const char* station;
  double threshold;
  int condition;  // 0 above, 1 below, 2 speed under
  bool daylight;
  int minimum_minutes;
};

// The windows veltide lists against a scan of its own values at a one-minute step, the
// daylight from its own sunrise and sunset.
// Utqiagvik (Barrow, 71.29 N) in June 2027: the midnight sun says "sun up all day" and
// nothing of twilight, even with --twilight; a day on which the moon neither rises nor sets
// says whether it stayed up or down, checked against the moon's altitude every five minutes;
// those notes are all-day iCalendar events, and no sky row carries a unit or a datum.
TEST(VeltideSky, MidnightSunAndAMoonThatNeitherRisesNorSetsAreSaidAsTheyAre) {
  ScratchDirectory scratch;
  copy_example_stations();
  std::string seattle_file = read_file_bytes("SEATTLE.TID");
  const std::size_t position = seattle_file.find("POSITION 47.60264 -122.33931");
  ASSERT_NE(position, std::string::npos);
  write_file_bytes("BARROW.TID", seattle_file.substr(0, position) + "POSITION 71.2906 -156.7886" +
                                     seattle_file.substr(position + 28));
  const Observer barrow{71.2906, -156.7886};
  const std::vector<std::string> args = {"--from",     "2027-06-01", "--days", "30",
                                         "--sun-moon", "--twilight", "--zone", "utc"};
  const auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), args.begin(), args.end());
    more.push_back("BARROW");
    const ProgramRun run = veltide(more);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  };
  const std::vector<std::vector<std::string>> rows = csv_rows(with({"--format", "csv"}));
  ASSERT_FALSE(rows.empty());
  std::map<std::string, std::vector<std::string>> notes;  // by date
  int sky_rows = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string>& row = rows[i];
    ASSERT_EQ(row.size(), 8u);
    if (!row[3].empty()) continue;  // a high or a low
    ++sky_rows;
    EXPECT_EQ(row[4], "") << "a sky row has no unit";
    EXPECT_EQ(row[5], "") << "a sky row has no datum";
    if (row[2].find("all day") != std::string::npos || row[2].find("no moon") == 0 ||
        row[2].find("twilight") != std::string::npos)
      notes[row[0].substr(0, 10)].push_back(row[2]);
  }
  EXPECT_GT(sky_rows, 30);
  int moon_up = 0, moon_down = 0, all_day_notes = 0;
  for (int d = 1; d <= 30; ++d) {
    char date[16];
    std::snprintf(date, sizeof date, "2027-06-%02d", d);
    SCOPED_TRACE(date);
    const std::vector<std::string>& said = notes[date];
    all_day_notes += static_cast<int>(said.size());
    const auto has = [&](const std::string& words) {
      return std::find(said.begin(), said.end(), words) != said.end();
    };
    EXPECT_TRUE(has("sun up all day"));
    EXPECT_FALSE(has("twilight all night"));
    EXPECT_FALSE(has("no moonrise") && has("no moonset"));
    const double start = 1811808000.0 + (d - 1) * 86400.0;  // 2027-06-01 00:00 UTC
    int above = 0, below = 0;
    for (double t = start; t <= start + 86400.0; t += 300.0)
      (altitude_above_standard_deg(moon_place(), barrow, t) > 0 ? above : below) += 1;
    EXPECT_EQ(has("moon up all day"), below == 0);
    EXPECT_EQ(has("moon down all day"), above == 0);
    moon_up += below == 0;
    moon_down += above == 0;
  }
  EXPECT_GE(moon_up + moon_down, 3) << "the month holds days of a moon up or down throughout";

  const std::string ics = with({"--format", "ics"});
  std::size_t dated = 0;
  for (std::size_t at = ics.find("DTSTART;VALUE=DATE:"); at != std::string::npos;
       at = ics.find("DTSTART;VALUE=DATE:", at + 1))
    ++dated;
  EXPECT_EQ(dated, static_cast<std::size_t>(all_day_notes));
  EXPECT_NE(ics.find("DTSTART;VALUE=DATE:20270621\r\nDTEND;VALUE=DATE:20270622\r\n"
                     "SUMMARY:Sun up all day\r\n"),
            std::string::npos)
      << ics;
  // Only the highs and lows speak of heights.
  std::size_t heights = 0;
  for (std::size_t at = ics.find("heights in"); at != std::string::npos;
       at = ics.find("heights in", at + 1))
    ++heights;
  std::size_t highs_and_lows = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) highs_and_lows += !rows[i][3].empty();
  EXPECT_EQ(heights, highs_and_lows);
}

// A daylight window's edge that sunrise or sunset made says so in every format: at Boston the
// water is above 6 ft from before sunrise on some mornings, so the daylight window begins at
// sunrise, not where the water rose. The windows without --daylight say which edges the sun
// cut; --sun-moon lists the sun's events among the windows.
TEST(VeltideWindows, EdgesThatSunriseOrSunsetCutAreMarkedInEveryFormat) {
  ScratchDirectory scratch;
  copy_example_stations();
  const auto run = [&](std::vector<std::string> more) {
    std::vector<std::string> a = {"--from", "2027-01-05", "--days", "10", "--above", "6"};
    a.insert(a.end(), more.begin(), more.end());
    a.push_back("BOSTON");
    const ProgramRun r = veltide(a);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  const auto all = csv_rows(run({"--format", "csv"}));
  const auto lit = csv_rows(run({"--daylight", "--sun-moon", "--format", "csv"}));
  ASSERT_GT(all.size(), 10u);
  ASSERT_EQ(lit[0],
            (std::vector<std::string>{"start", "end", "duration_minutes", "clipped", "start_cut",
                                      "end_cut", "condition", "station", "credit"}));
  std::vector<double> sunrises, sunsets;
  for (const auto& r : lit) {
    if (r[6] == "sunrise") sunrises.push_back(iso_utc(r[0]));
    if (r[6] == "sunset") sunsets.push_back(iso_utc(r[0]));
  }
  ASSERT_EQ(sunrises.size(), 10u);
  int by_sunrise = 0, by_sunset = 0;
  for (std::size_t i = 1; i < lit.size(); ++i) {
    const auto& w = lit[i];
    if (w[2] == "0") continue;  // a row of the sun or the moon
    SCOPED_TRACE(w[0]);
    const double start = iso_utc(w[0]), end = iso_utc(w[1]);
    // The whole window it lies in, without --daylight.
    double whole_start = 0, whole_end = 0;
    for (std::size_t j = 1; j < all.size(); ++j) {
      if (iso_utc(all[j][0]) <= start + 60 && iso_utc(all[j][1]) >= end - 60) {
        whole_start = iso_utc(all[j][0]);
        whole_end = iso_utc(all[j][1]);
      }
    }
    ASSERT_GT(whole_end, 0) << "a daylight window lies inside a window";
    const bool sunrise_cut = whole_start < start - 60;
    const bool sunset_cut = whole_end > end + 60;
    EXPECT_EQ(w[4], sunrise_cut ? "sunrise" : "");
    EXPECT_EQ(w[5], sunset_cut ? "sunset" : "");
    const auto near = [](const std::vector<double>& times, double t) {
      return std::any_of(times.begin(), times.end(),
                         [t](double s) { return std::fabs(s - t) <= 60; });
    };
    EXPECT_TRUE(!sunrise_cut || near(sunrises, start));
    EXPECT_TRUE(!sunset_cut || near(sunsets, end));
    by_sunrise += sunrise_cut;
    by_sunset += sunset_cut;
  }
  EXPECT_GE(by_sunrise, 1);
  EXPECT_GE(by_sunset, 1);
  const auto count = [](const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++n;
    return n;
  };
  const std::string text = run({"--daylight", "--sun-moon"});
  EXPECT_EQ(count(text, "(cut by sunrise)"), by_sunrise) << text;
  EXPECT_EQ(count(text, "(cut by sunset)"), by_sunset) << text;
  EXPECT_GE(count(text, " sunrise\n"), 10) << text;
  const std::string json = run({"--daylight", "--format", "json"});
  EXPECT_EQ(count(json, "\"start_cut\": \"sunrise\""), by_sunrise);
  EXPECT_EQ(count(json, "\"end_cut\": \"sunset\""), by_sunset);
  const std::string ics = run({"--daylight", "--format", "ics"});
  EXPECT_EQ(count(ics, "(cut by sunrise)"), by_sunrise);
  EXPECT_EQ(count(ics, "(cut by sunset)"), by_sunset);
  // With --twilight daylight is dawn to dusk, and those cut the windows.
  const std::string civil = run({"--daylight", "--twilight"});
  EXPECT_EQ(civil.find("(cut by sunrise)"), std::string::npos);
  EXPECT_NE(civil.find("(cut by civil "), std::string::npos) << civil;
}

TEST(VeltideWindows, AgreeWithAScanOfItsOwnMinuteValues) {
  ScratchDirectory scratch;
  copy_example_stations();
  const WindowCase cases[] = {
      {{"--above", "9"}, "SEATTLE", 9.0, 0, false, 0},
      {{"--below", "2.5", "--daylight", "--min", "1h"}, "SEATTLE", 2.5, 1, true, 60},
      {{"--under", "0.5", "--daylight"}, "SANDIEGO", 0.5, 2, true, 0},
      {{"--above", "1.2", "--datum", "msl", "--units", "metres"}, "BOSTON", 1.2, 0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.station + std::string(" ") + c.options[0]);
    const std::vector<std::string> interval = {"--from", "2024-06-10", "--days", "2"};
    auto run = [&](std::vector<std::string> more) {
      std::vector<std::string> a = interval;
      a.insert(a.end(), more.begin(), more.end());
      a.push_back(c.station);
      const ProgramRun r = veltide(a);
      EXPECT_EQ(r.status, 0) << r.err;
      return csv_rows(r.out);
    };
    std::vector<std::string> opts = c.options;
    const double threshold = c.threshold;  // in the datum and units of the run
    opts.insert(opts.end(), {"--format", "csv"});
    const auto windows = run(opts);
    std::vector<std::string> value_options = {"--step", "1m", "--format", "csv"};
    for (std::size_t i = 2; i < c.options.size(); ++i) {
      if (c.options[i] == "--datum" || c.options[i] == "--units") {
        value_options.push_back(c.options[i]);
        value_options.push_back(c.options[i + 1]);
      }
    }
    const auto values = run(value_options);
    std::vector<std::pair<double, double>> daylight;
    if (c.daylight) {
      double rise = 0;
      for (const auto& r : run({"--sun-moon", "--format", "csv"})) {
        if (r.size() > 2 && r[2] == "sunrise") rise = iso_utc(r[0]);
        if (r.size() > 2 && r[2] == "sunset") daylight.emplace_back(rise, iso_utc(r[0]));
      }
      ASSERT_EQ(daylight.size(), 2u);
    }
    // Runs of minutes whose value meets the condition (and lie in daylight). The values are
    // printed to 0.01, so minutes within 0.005 of the threshold could go either way: an edge
    // among such minutes may lie anywhere among them.
    std::vector<std::pair<double, double>> want;
    std::vector<double> unsure_minutes;  // times whose printed value is that close
    bool inside = false;
    for (std::size_t i = 1; i < values.size(); ++i) {
      const double t = iso_utc(values[i][0]);
      const double v = std::stod(values[i][2]);
      if (std::fabs(std::fabs(v) - threshold) <= 0.0051) unsure_minutes.push_back(t);
      bool holds = c.condition == 0   ? v > threshold
                   : c.condition == 1 ? v < threshold
                                      : std::fabs(v) < threshold;
      if (c.daylight) {
        bool lit = false;
        for (const auto& [a, b] : daylight) lit = lit || (t >= a && t < b);
        holds = holds && lit;
      }
      if (holds && !inside) want.emplace_back(t, t);
      if (holds) want.back().second = t + 60;
      inside = holds;
    }
    std::erase_if(
        want, [&](const auto& w) { return w.second - w.first < c.minimum_minutes * 60.0 - 60.0; });
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(windows.size() - 1, want.size());
    // How far an edge may be from the scan's: a minute, and every unsure minute next to it.
    const auto tolerance = [&](double edge) {
      double reach = 61.0;
      for (bool more = true; more;) {
        more = false;
        for (double u : unsure_minutes) {
          if (std::fabs(u - edge) <= reach && std::fabs(u - edge) > reach - 61.0) {
            reach += 60.0;
            more = true;
          }
        }
      }
      return reach;
    };
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(iso_utc(windows[i + 1][0]), want[i].first, tolerance(want[i].first))
          << windows[i + 1][0];
      EXPECT_NEAR(iso_utc(windows[i + 1][1]), want[i].second, tolerance(want[i].second))
          << windows[i + 1][1];
      EXPECT_EQ(std::stoi(windows[i + 1][2]),
                std::lround((iso_utc(windows[i + 1][1]) - iso_utc(windows[i + 1][0])) / 60.0));
    }
  }
}

TEST(VeltidePictures, GraphAndCalendarFilesBesideTheReport) {
  ScratchDirectory scratch;
  copy_example_stations();
  const ProgramRun run =
      veltide({"--from", "2024-06-10", "--days", "3", "--svg", "g.svg", "--png", "g.png", "--size",
               "1200x500", "--html", "c.html", "--format", "csv", "SEATTLE"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto report = csv_rows(run.out);
  ParsedDocument svg(read_file_bytes("g.svg"));
  EXPECT_EQ(ParsedDocument::attribute(svg.nodes("/s:svg").at(0), "width"), "1200.00");
  EXPECT_EQ(ParsedDocument::text(svg.nodes("//s:text[@class='title']").at(0)),
            "Seattle, Puget Sound, Washington \u2014 Mean Lower Low Water");
  // Every high and low of the report is marked at its minute.
  const auto marks = svg.nodes("//s:circle[@data-kind='high' or @data-kind='low']");
  ASSERT_EQ(marks.size(), report.size() - 1);
  for (std::size_t i = 0; i < marks.size(); ++i) {
    EXPECT_EQ(ParsedDocument::attribute(marks[i], "data-kind"), report[i + 1][2]);
    EXPECT_NEAR(ParsedDocument::number(marks[i], "data-utc"), iso_utc(report[i + 1][0]), 30.0);
  }
  EXPECT_EQ(svg.nodes("//s:rect[@class='night']").size(), 4u);
  EXPECT_EQ(read_file_bytes("g.png").substr(1, 3), "PNG");
  ParsedDocument calendar(read_file_bytes("c.html"), true);
  EXPECT_EQ(calendar.nodes("//td[@class='day']").size(), 30u);

  // Bad values of these options: one line, status 2.
  const std::vector<std::vector<std::string>> bad = {
      {"--above", "high", "SEATTLE"},
      {"--under", "0", "SANDIEGO"},
      {"--daylight", "SEATTLE"},
      {"--size", "10x10", "--svg", "x.svg", "SEATTLE"},
      {"--paper", "a3", "SEATTLE"},
      {"--above", "1", "--step", "1h", "SEATTLE"},
      {"--days", "90", "--svg", "x.svg", "SEATTLE"},
      {"--above", "1", "--below", "2", "SEATTLE"},
      {"--sun-moon", "--step", "1h", "SEATTLE"},
      {"--sun-moon", "--at", "2027-01-05T10:00", "SEATTLE"},
  };
  for (const auto& args : bad) {
    const ProgramRun r = veltide(args);
    EXPECT_EQ(r.status, 2) << args[0] << " " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists("x.svg"));
}

}  // namespace
