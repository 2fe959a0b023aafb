// File: answer/text_duration_forms.h
//
// Times a loaded file keeps as text: race times, lap times, track and call lengths written
// "1:56.42", "2:03:12", "0:45" or "00:03:12". TextDurationUnit tells whether the sampled values of
// a text column are surely such times, so that the column is read as a figure in seconds
// (compared, ranked, averaged and subtracted as numbers) and shown back as m:ss or h:mm:ss.
// Cells without a digit ("DNF", "—") and notes of laps ("+1 lap") are left out of the figure;
// a cell that holds a figure in any other shape ("+5.3" behind a leader, "9:03.16 (PB)",
// "7:30 pm") keeps the column text, as does a column whose name or cells say the times are
// times of day ("Kick-off", "19:30", "Time (UTC)") or scores ("Result"). A name that says the
// cells are lengths ("Length", "Duration (m:ss)") reads "01:32" or "12:40" as lengths, which
// alone would read as times of day.
//
// Stateless; safe on any thread.
//
// Example:
//   TextDurationUnit({"1:56.42", "1:57.03", "DNF", "58.91"}, "Time");  // "m:ss"
//   TextDurationUnit({"19:30", "20:45", "15:00"}, "Time");               // "": times of day
//   TextDurationUnit({"01:32", "04:49", "03:57"}, "Length (m:ss)");      // "m:ss"
//   DurationText(116.42);                                             // "1:56.42"
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::answer {

// The units a number column kept as text carries when its cells are times as above, by the form
// its times take: minutes and seconds alone, hours on every time, or both. Its figure is the
// time in seconds.
inline constexpr std::string_view kMinutesUnit = "m:ss";
inline constexpr std::string_view kHoursUnit = "h:mm:ss";
inline constexpr std::string_view kMixedTimesUnit = "[h:]m:ss";

// True for one of the three units above.
bool IsDurationUnit(std::string_view unit);

// The unit of the values of the column named `column_name` when they are surely times: at
// least three distinct times, every other value one left out as above, and fewer of those than
// a third of all values; "" otherwise.
std::string_view TextDurationUnit(const std::vector<std::string>& values,
                                  std::string_view column_name);

// True when a time written with `parts` fields (2 for "1:54", 3 for "2:03:12") is in the form
// of a column with `unit`: "3:00:00" said of times that never reach an hour, or "2:10" of times
// that all have hours, is more likely a slip of form than a bound no row meets.
bool TimeFitsUnit(int parts, std::string_view unit);

// The RE2 patterns of a time cell, as TextDurationUnit reads them: hours, minutes and seconds
// (three groups), minutes and seconds (two groups), and seconds with a fraction alone (one).
std::string_view HoursMinutesSecondsPattern();
std::string_view MinutesSecondsPattern();
std::string_view SecondsPattern();

// The seconds of a time written "m:ss" or "h:mm:ss", with or without a fraction ("1:54" is
// 114); nullopt for any other text.
std::optional<double> TimeSeconds(std::string_view text);

// Seconds written back as the files write times: "57.95" under a minute, "1:56.42" under an
// hour, "2:03:12" from an hour on, with the fraction to at most four places and its trailing
// zeros left out; a minus sign in front of a negative time (a gap).
std::string DurationText(double seconds);

}  // namespace ks::answer
