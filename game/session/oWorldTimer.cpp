/*
 * Keeps game time as a day counter and a float of milliseconds since midnight. Timer moves both
 * forward once per frame and then has the daily routines checked; the other methods convert, set
 * or compare these two values. Comparisons use the time of day alone, while GetFullTime and
 * GetPassedTime include the day.
 */
#include "game/session/oWorldTimer.h"

#include "engine/base/zTimer.h"
#include "game/session/oGame.h"
#include "game/session/life/oRtnManager.h"
#include "game/session/life/oSpawnManager.h"

void oCWorldTimer::Timer() {
    timeOfDay += ztimer.GetFrameTimeF();
    if (timeOfDay > TICKS_PER_DAY) {
        timeOfDay -= TICKS_PER_DAY;
        // The day is counted up before RefreshNpcs, so the session already sees the new date.
        ++day;
        if (ogame) ogame->RefreshNpcs();
    }
    rtnMan.CheckRoutines();
}

void oCWorldTimer::GetTime(int& hour, int& min) const {
    hour = static_cast<int>(timeOfDay / TICKS_PER_HOUR);
    // Within half a millisecond of a minute's start counts as that minute: a minute is not a
    // whole number of milliseconds, and a time set to 1:10 lies just below it in float.
    min = static_cast<int>((timeOfDay - hour * TICKS_PER_HOUR + 0.5f) / TICKS_PER_MIN);
    // The added half millisecond can carry the last moment of an hour to minute 60: 249999.6 ms
    // gives hour 0 and 250000.1 / 4166.67, which is 60.
    if (min > 59) min = 59;
}

void oCWorldTimer::SetTime(int hour, int min) {
    // Surplus minutes are not carried into the hour: 25:70 becomes 1:10, not 2:10.
    timeOfDay = static_cast<float>(hour % 24) * TICKS_PER_HOUR + static_cast<float>(min % 60) * TICKS_PER_MIN;
}

float oCWorldTimer::GetFullTime() const {
    return static_cast<float>(day) * TICKS_PER_DAY + timeOfDay;
}

void oCWorldTimer::SetFullTime(float t) {
    // 13500000 ms gives day 2 and leaves 1500000 ms, which is 6:00.
    day = static_cast<int>(t / TICKS_PER_DAY);
    timeOfDay = t - static_cast<float>(day) * TICKS_PER_DAY;
}

zSTRING oCWorldTimer::GetTimeString() const {
    int hour = 0, min = 0;
    GetTime(hour, min);
    zSTRING text = zSTRING(hour) + ":";
    if (min >= 0 && min < 10) text += "0";
    return text + zSTRING(min);
}

int oCWorldTimer::IsLater(int hour, int min) const {
    return timeOfDay > hour * TICKS_PER_HOUR + min * TICKS_PER_MIN + (TICKS_PER_MIN - 1) ? 1 : 0;
}

int oCWorldTimer::IsLaterEqual(int hour, int min) const {
    return timeOfDay >= hour * TICKS_PER_HOUR + min * TICKS_PER_MIN + (TICKS_PER_MIN - 1) ? 1 : 0;
}

int oCWorldTimer::IsTimeBetween(int h1, int m1, int h2, int m2) const {
    const float start = h1 * TICKS_PER_HOUR + m1 * TICKS_PER_MIN;
    float end = h2 * TICKS_PER_HOUR + m2 * TICKS_PER_MIN;
    // Equal times stay as they are, since an end one minute before the start would count as a span
    // across midnight.
    if (end != start) end -= TICKS_PER_MIN;
    if (end >= start) return (start <= timeOfDay && timeOfDay <= end) ? 1 : 0;
    // For 22:00 to 6:00 the start is 5500000 and the end about 1495833, so either side of midnight
    // is enough.
    return (timeOfDay >= start || timeOfDay <= end) ? 1 : 0;
}

int oCWorldTimer::GetPassedTime(float since) const {
    return static_cast<int>((GetFullTime() - since) / TICKS_PER_MIN);
}

float oCWorldTimer::GetSkyTime() const {
    float f = timeOfDay / TICKS_PER_DAY + 0.5f;
    // Noon gives exactly 1.0 and is kept; 18:00 gives 1.25 and becomes 0.25.
    while (f > 1.0f)
        f -= 1.0f;
    return f;
}

int oCWorldTimer::IsDay() const {
    return IsTimeBetween(6, 30, 18, 30);
}

// 23:50 plus 1 hour 20 minutes: 70 minutes become 24:10, the added hour makes it 25:10, and the
// result is 1:10. The change of day is not reported.
void oCWorldTimer::AddTime(int& hour, int& min, int addHours, int addMinutes) {
    min += addMinutes;
    hour += min / 60;
    min %= 60;
    hour += addHours;
    if (hour > 23) hour %= 24;
}
