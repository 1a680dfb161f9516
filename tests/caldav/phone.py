#!/usr/bin/python3
"""A phone's tasks app, scripted: adds, edits, completes, deletes and shows
the tasks of one calendar through python3-caldav.

phone.py SERVER USER PASSWORD CALENDAR ACTION ARGS...
  add UID SUMMARY DUE-LINE   a task with other apps' properties and an alarm
  edit UID SUMMARY
  complete UID
  delete UID
  show UID                   its summary, categories, colour and alarms
  addmany N                  N tasks "Many <i>", due an hour apart
  empty                      every item deleted
  titles                     the summary of every task, one a line
"""
import datetime
import sys

import caldav

ZONE = """BEGIN:VTIMEZONE
TZID:America/New_York
BEGIN:STANDARD
DTSTART:19701101T020000
RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU
TZOFFSETFROM:-0400
TZOFFSETTO:-0500
END:STANDARD
BEGIN:DAYLIGHT
DTSTART:19700308T020000
RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU
TZOFFSETFROM:-0500
TZOFFSETTO:-0400
END:DAYLIGHT
END:VTIMEZONE
"""


def find(calendar, uid):
    for todo in calendar.todos(include_completed=True):
        if str(todo.vobject_instance.vtodo.uid.value) == uid:
            return todo
    sys.exit("phone: no task " + uid)


def main():
    server, user, password, url, action, *args = sys.argv[1:]
    client = caldav.DAVClient(server, username=user or None, password=password or None)
    calendar = client.calendar(url=url)
    if action == "add":
        uid, summary, due = args
        zone = ZONE if "America/New_York" in due else ""
        text = ("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Scripted Phone//Tasks 1.0//EN\n" + zone
                + "BEGIN:VTODO\nUID:" + uid + "\nDTSTAMP:20270101T090000Z\nSUMMARY:" + summary + "\n"
                + (due + "\n" if due else "")
                + "CATEGORIES:home,garden\nPRIORITY:3\nX-PHONE-COLOR:#ff8800\n"
                + "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:Reminder\nTRIGGER:-PT15M\nEND:VALARM\n"
                + "END:VTODO\nEND:VCALENDAR\n")
        calendar.save_todo(text)
    elif action == "edit":
        uid, summary = args
        todo = find(calendar, uid)
        todo.vobject_instance.vtodo.summary.value = summary
        todo.save()
    elif action == "complete":
        find(calendar, args[0]).complete()
    elif action == "delete":
        find(calendar, args[0]).delete()
    elif action == "show":
        vtodo = find(calendar, args[0]).vobject_instance.vtodo
        categories = ",".join(",".join(c.value) for c in vtodo.contents.get("categories", []))
        colour = vtodo.contents["x-phone-color"][0].value if "x-phone-color" in vtodo.contents else ""
        print("summary=" + vtodo.summary.value)
        print("categories=" + categories)
        print("colour=" + colour)
        print("priority=" + (vtodo.priority.value if "priority" in vtodo.contents else ""))
        print("alarms=" + str(len(vtodo.contents.get("valarm", []))))
    elif action == "addmany":
        for i in range(int(args[0])):
            due = datetime.datetime(2027, 3, 1) + datetime.timedelta(hours=i)
            calendar.save_todo("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Scripted Phone//Tasks 1.0//EN\n"
                               "BEGIN:VTODO\nUID:many-%d\nDTSTAMP:20270101T090000Z\nSUMMARY:Many %d\n"
                               "DUE:%s\nEND:VTODO\nEND:VCALENDAR\n" % (i, i, due.strftime("%Y%m%dT%H%M%SZ")))
    elif action == "titles":
        for todo in calendar.todos(include_completed=True):
            print(todo.vobject_instance.vtodo.summary.value)
    elif action == "empty":
        for item in calendar.objects():
            item.delete()
    else:
        sys.exit("phone: no action " + action)


main()
