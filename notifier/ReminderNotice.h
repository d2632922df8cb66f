#pragma once

#include "notifier/ReminderLists.h"

#include <QString>

// The desktop notification that goes with an opened reminder: how many are due, and the
// first names when the page may show them.
struct ReminderNotice
{
    static constexpr int kNamesShown = 3;

    QString summary; // "今天有N人过生日" or "最近有N人过生日"
    QString body;    // the first names; empty while the page is locked

    // `lists` as built for the page (fmissed_list included); `locked` keeps every person
    // text out. Nothing to tell (all lists empty): an empty summary.
    static ReminderNotice of(const ReminderLists& lists, bool locked);
};
