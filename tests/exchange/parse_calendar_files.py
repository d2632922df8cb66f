#!/usr/bin/python3
"""Reads a vCard file with vobject and an iCalendar file with icalendar, the parsers
calendar and address-book tools use, and prints what they understood as JSON."""
import json
import sys

import icalendar
import vobject


def cards(path):
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    out = []
    for card in vobject.readComponents(text):
        entry = {"uid": card.uid.value if hasattr(card, "uid") else None,
                 "version": card.version.value,
                 "fn": card.fn.value,
                 "n": card.n.value.family,
                 "tel": [t.value for t in card.contents.get("tel", [])],
                 "email": [e.value for e in card.contents.get("email", [])],
                 "bday": card.bday.value if hasattr(card, "bday") else None,
                 "note": card.note.value if hasattr(card, "note") else None}
        out.append(entry)
    return out


def events(path):
    with open(path, "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    out = []
    for event in calendar.walk("VEVENT"):
        alarms = [a for a in event.walk("VALARM")]
        rrule = event.get("RRULE")
        entry = {"uid": str(event.get("UID")),
                 "summary": str(event.get("SUMMARY")),
                 "description": str(event.get("DESCRIPTION")) if event.get("DESCRIPTION") else None,
                 "start": event.decoded("DTSTART").isoformat(),
                 "end": event.decoded("DTEND").isoformat(),
                 "rrule": {k: [str(v) for v in vs] for k, vs in rrule.items()} if rrule else None,
                 "alarm_days": [a.decoded("TRIGGER").days for a in alarms]}
        out.append(entry)
    return {"version": str(calendar.get("VERSION")), "events": out}


print(json.dumps({"cards": cards(sys.argv[1]), "calendar": events(sys.argv[2])}, ensure_ascii=False))
