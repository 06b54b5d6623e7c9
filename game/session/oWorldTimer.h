#pragma once
// oCWorldTimer: the game clock, the day counter and the time of day in milliseconds of game
// time. One game hour is 250000 ms, a day 6000000 ms; game time runs at the frame timer's
// motion-scaled pace. "To truncate" is a conversion towards zero. Main thread only.

#include "engine/base/zstring.h"

class oCWorldTimer {
public:
    static constexpr float TICKS_PER_HOUR = 250000.0f;
    static constexpr float TICKS_PER_MIN = TICKS_PER_HOUR / 60.0f;
    static constexpr float TICKS_PER_DAY = TICKS_PER_HOUR * 24.0f;

    oCWorldTimer() = default;

    // Advances by the frame timer's last frame; past a day's end the day changes (the
    // session's RefreshNpcs); then the daily routines are checked, in every call.
    void Timer();
    int GetDay() const { return day; }
    void SetDay(int d) { day = d; }
    void GetTime(int& hour, int& min) const;
    // Hour modulo 24, minute modulo 60 (signs of the arguments); the day stays.
    void SetTime(int hour, int min);
    float GetFullTime() const;
    void SetFullTime(float t);
    // "8:05": the hour without, the minute with a leading zero.
    zSTRING GetTimeString() const;
    // Past the last millisecond of the minute h:m / from it on; arguments taken as they are.
    int IsLater(int hour, int min) const;
    int IsLaterEqual(int hour, int min) const;
    // From h1:m1 up to the start of the minute before h2:m2, across midnight when h2:m2 is
    // earlier; a start equal to the end holds at that moment only.
    int IsTimeBetween(int h1, int m1, int h2, int m2) const;
    // Whole game minutes since a full time taken earlier.
    int GetPassedTime(float since) const;
    // The day fraction the sky keeps: midnight 0.5, 6:00 0.75, noon 1.0, 18:00 0.25.
    float GetSkyTime() const;
    // 6:30 up to the start of 18:29.
    int IsDay() const;
    int IsNight() const { return IsDay() ? 0 : 1; }
    // Adds to the given hour and minute (no clock state); negative results stay negative.
    static void AddTime(int& hour, int& min, int addHours, int addMinutes);

    float timeOfDay = 0; // ms of game time since midnight
    int day = 0;
};
