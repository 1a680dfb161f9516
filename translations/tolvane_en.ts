<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Reminder</name>
    <message numerus="yes">
        <source>%n task(s) need your attention</source>
        <translation>
            <numerusform>%n task needs your attention</numerusform>
            <numerusform>%n tasks need your attention</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %n more task(s)</source>
        <translation>
            <numerusform>and %n more task</numerusform>
            <numerusform>and %n more tasks</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>alertpage</name>
    <message numerus="yes">
        <source>%n days left</source>
        <translation>
            <numerusform>%n day left</numerusform>
            <numerusform>%n days left</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>caldav::SyncRound</name>
    <message numerus="yes">
        <source>%n recurring task(s) on the server are left alone.</source>
        <translation>
            <numerusform>%n recurring task on the server is left alone.</numerusform>
            <numerusform>%n recurring tasks on the server are left alone.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s) on the server cannot be read as tasks and are left alone.</source>
        <translation>
            <numerusform>%n item on the server cannot be read as a task and is left alone.</numerusform>
            <numerusform>%n items on the server cannot be read as tasks and are left alone.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n open task(s) on the server do not fit in the list; they stay on the server as they are.</source>
        <translation>
            <numerusform>%n open task on the server does not fit in the list; it stays on the server as it is.</numerusform>
            <numerusform>%n open tasks on the server do not fit in the list; they stay on the server as they are.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>frmAlerts</name>
    <message numerus="yes">
        <source>The list of rules is full: no more than %n rules can be kept.</source>
        <translation>
            <numerusform>The list of rules is full: no more than %n rule can be kept.</numerusform>
            <numerusform>The list of rules is full: no more than %n rules can be kept.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>frmSync</name>
    <message numerus="yes">
        <source>Found %n calendar(s) for tasks. Choose the one to keep your tasks in, then Ok.</source>
        <translation>
            <numerusform>Found %n calendar for tasks. Choose the one to keep your tasks in, then Ok.</numerusform>
            <numerusform>Found %n calendars for tasks. Choose the one to keep your tasks in, then Ok.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>messages</name>
    <message numerus="yes">
        <source> %n task(s) you deleted had been changed there, and so kept.</source>
        <extracomment>Each of these follows the sentence before it, hence the leading blank.</extracomment>
        <translation>
            <numerusform> %n task you deleted had been changed there, and so kept.</numerusform>
            <numerusform> %n tasks you deleted had been changed there, and so kept.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> %n task(s) you deleted had already been deleted there.</source>
        <translation>
            <numerusform> %n task you deleted had already been deleted there.</numerusform>
            <numerusform> %n tasks you deleted had already been deleted there.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> %n task(s) you changed had been deleted there, and so kept as you changed them.</source>
        <translation>
            <numerusform> %n task you changed had been deleted there, and so kept as you changed it.</numerusform>
            <numerusform> %n tasks you changed had been deleted there, and so kept as you changed them.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Another program has emptied %1; it held %n task(s) when Tolvane last read it.<byte value="xd"/>
Write your list back, or take the file as it is now?</source>
        <translation>
            <numerusform>Another program has emptied %1; it held %n task when Tolvane last read it.<byte value="xd"/>
Write your list back, or take the file as it is now?</numerusform>
            <numerusform>Another program has emptied %1; it held %n tasks when Tolvane last read it.<byte value="xd"/>
Write your list back, or take the file as it is now?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 now holds %2 of the %n task(s) it held when Tolvane last read it.<byte value="xd"/>
Write your list back, or take the file as it is now?</source>
        <translation>
            <numerusform>%1 now holds %2 of the %n task it held when Tolvane last read it.<byte value="xd"/>
Write your list back, or take the file as it is now?</numerusform>
            <numerusform>%1 now holds %2 of the %n tasks it held when Tolvane last read it.<byte value="xd"/>
Write your list back, or take the file as it is now?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 ends in the middle of a task or rule, as if the program writing it had stopped halfway; it holds %2 of the %n task(s) it held when Tolvane last read it.<byte value="xd"/>
Write your list back, or take the file as it is now?</source>
        <translation>
            <numerusform>%1 ends in the middle of a task or rule, as if the program writing it had stopped halfway; it holds %2 of the %n task it held when Tolvane last read it.<byte value="xd"/>
Write your list back, or take the file as it is now?</numerusform>
            <numerusform>%1 ends in the middle of a task or rule, as if the program writing it had stopped halfway; it holds %2 of the %n tasks it held when Tolvane last read it.<byte value="xd"/>
Write your list back, or take the file as it is now?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 holds %n record(s) beyond what Tolvane can keep; they are shown nowhere, and saving would drop them.<byte value="xd"/>
Save all the same?</source>
        <translation>
            <numerusform>%1 holds %n record beyond what Tolvane can keep; it is shown nowhere, and saving would drop it.<byte value="xd"/>
Save all the same?</numerusform>
            <numerusform>%1 holds %n records beyond what Tolvane can keep; they are shown nowhere, and saving would drop them.<byte value="xd"/>
Save all the same?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>syncwindow::SyncWindow</name>
    <message numerus="yes">
        <source>Both the calendar on the server and your list hold tasks: %n open task(s) on the server and %1 here, %2 of them alike (the same title and due).</source>
        <translation>
            <numerusform>Both the calendar on the server and your list hold tasks: %n open task on the server and %1 here, %2 of them alike (the same title and due).</numerusform>
            <numerusform>Both the calendar on the server and your list hold tasks: %n open tasks on the server and %1 here, %2 of them alike (the same title and due).</numerusform>
        </translation>
    </message>
</context>
</TS>
