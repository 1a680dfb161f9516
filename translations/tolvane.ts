<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" sourcelanguage="en">
<context>
    <name>Reminder</name>
    <message>
        <source>Show</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <comment>due date, then due time</comment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n task(s) need your attention</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Untitled task</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (late: due %2)</source>
        <comment>title, then due moment</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (due %2)</source>
        <comment>title, then due moment</comment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>and %n more task(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>alertpage</name>
    <message numerus="yes">
        <source>%n days left</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Alerts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These tasks need your attention</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For: </source>
        <extracomment>Followed by whom the task is for; keep the blank at the end.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Due: </source>
        <extracomment>Followed by the due date; keep the blank at the end.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> at </source>
        <extracomment>Between the due date and its time.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TODAY!!!</source>
        <extracomment>Where the days left would be, for a task due today.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LATE!!!!</source>
        <extracomment>Where the days left would be, for a task past its due day.</extracomment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>caldav::SyncRound</name>
    <message>
        <source>(untitled)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was changed both here and on the server; both versions are kept.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was changed here and done or deleted on the server; it stays.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 was deleted here and changed on the server; it stays.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The calendar is not the one of the last sync; its tasks and the list&apos;s are joined.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n recurring task(s) on the server are left alone.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s) on the server cannot be read as tasks and are left alone.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n open task(s) on the server do not fit in the list; they stay on the server as they are.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Another program changed %1 meanwhile; its change is kept.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmAlerts</name>
    <message>
        <source>If project is due in, days or less</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Popup at Startup?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rule number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colors &amp; Alerts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rule #</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If project is due in:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>days or less,</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change color to:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Select...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check1</source>
        <extracomment>The box is too narrow to show its caption; the label before it asks.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;</source>
        <extracomment>Shows the rule before this one.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&gt;</source>
        <extracomment>Shows the rule after this one.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>The list of rules is full: no more than %n rules can be kept.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Previous rule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next rule</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>Tolvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The task list is full.<byte value="xd"/>
Tolvane keeps at most %1 tasks; delete one to make room.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tolvane Beta version -0.0001a<byte value="xd"/>
Written by the Tolvane authors.<byte value="xd"/>
Thank you for keeping your deadlines with Tolvane!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Due</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Tasks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;New Task...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Undo Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Colors And Alerts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;submenu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be read.<byte value="xd"/>
%2<byte value="xd"/>
The list starts empty; saving will replace the file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 does not look like a task list of Tolvane.<byte value="xd"/>
%2<byte value="xd"/>
What could be read is shown; saving will replace the file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 ends in the middle of a task or rule, as if a program had stopped writing it halfway.<byte value="xd"/>
What could be read is shown; saving will replace the file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A save of %1 was cut off before it was complete; the file was put back as it was before that save.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be read.<byte value="xd"/>
%2<byte value="xd"/>
The list starts empty; it cannot be saved until %1 is a file Tolvane may write.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds more records than Tolvane can keep (%2 tasks, %3 rules).<byte value="xd"/>
Only the first ones are shown; Tolvane asks before a save drops the rest.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> at </source>
        <extracomment>Between the due date and its time in the list&apos;s Due column.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Sync Now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Sync With Server...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sync with the server cannot be started: a part of Tolvane is missing or damaged. Your tasks are kept here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The state of the sync with the server</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmStartup</name>
    <message>
        <source>Tolvane Alert!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Show all...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmSync</name>
    <message>
        <source>Sync With Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Server address:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>https://dav.example.org/</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;User name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Co&amp;nnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ca&amp;lendar:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ends the sync; the tasks here and on the server stay as they are</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server address is no web address; it starts with https://.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A new calendar named &quot;Tolvane&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Found %n calendar(s) for tasks. Choose the one to keep your tasks in, then Ok.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>The server holds no calendar for tasks that you may write, and none can be made here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This system does not trust the certificate of %1.<byte value="xd"/>
Its SHA-256 fingerprint is<byte value="xd"/>
%2<byte value="xd"/>
Trust it only if it is your server&apos;s own fingerprint. Trust this certificate?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The certificate was not trusted; nothing was sent to the server.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server refused this user name or password.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server cannot be reached. Check the address and the network.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Without https:// the password would cross the network readable; only a server on this machine is reached over http://.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No calendar service answered at this address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Making the calendar &quot;Tolvane&quot;...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The calendar could not be made.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The account could not be saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop syncing with %1?<byte value="xd"/>
The tasks here and on the server stay as they are.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The account could not be removed: %1 cannot be deleted.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmTask</name>
    <message>
        <source>Title</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Due day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Due month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Due year</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time hour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time minute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New / Edit task</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Title:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Due:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>January</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>February</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>March</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>April</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>May</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>June</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>July</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>August</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>September</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>October</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>November</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>December</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(yyyy)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>:</source>
        <extracomment>Between the hour, the minute and the second of the due time.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>listaccessible</name>
    <message>
        <source>Tasks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>due today</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>due in 1 day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>due in %1 days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 day overdue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 days overdue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>alert rule %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no alert rule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>popup at startup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sorted by %1, descending</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sorted by %1, ascending</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>empty</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>messages</name>
    <message>
        <source>Tolvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be saved.<byte value="xd"/>
%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It holds more records than Tolvane can keep.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be read again.<byte value="xd"/>
%2<byte value="xd"/>
The list stays as it was, and the next save writes it back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 had been changed by another program; your change was saved on top of it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another program has put a file in place of %1 that is not a task list.<byte value="xd"/>
%2<byte value="xd"/>
Replace it with your tasks?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leave It</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot; was changed or removed in %2 by another program while you edited it.<byte value="xd"/>
Keep Both keeps that version and adds yours.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep Both</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard Mine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These characters cannot be kept in %1 and would be saved as &quot;?&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Anyway</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 had been changed by another program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Another program has emptied %1; it held %n task(s) when Tolvane last read it.<byte value="xd"/>
Write your list back, or take the file as it is now?</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 now holds %2 of the %n task(s) it held when Tolvane last read it.<byte value="xd"/>
Write your list back, or take the file as it is now?</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Write My List Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Take The File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A rule you changed was changed differently in %1 by another program.<byte value="xd"/>
Keep Both keeps that version and adds yours.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source> %n task(s) you deleted had been changed there, and so kept.</source>
        <extracomment>Each of these follows the sentence before it, hence the leading blank.</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> %n task(s) you deleted had already been deleted there.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> %n task(s) you changed had been deleted there, and so kept as you changed them.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 ends in the middle of a task or rule, as if the program writing it had stopped halfway; it holds %2 of the %n task(s) it held when Tolvane last read it.<byte value="xd"/>
Write your list back, or take the file as it is now?</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>%1 could not be saved yet.<byte value="xd"/>
%2<byte value="xd"/>
The change stays in the list and is saved as soon as the file can take it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your last change is not in %1: it could not be saved.<byte value="xd"/>
%2<byte value="xd"/>
Quit all the same and lose it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Without Saving</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 could not be read again.<byte value="xd"/>
%2<byte value="xd"/>
The list stays as it was; it cannot be saved until %1 is a file Tolvane may write.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 holds %n record(s) beyond what Tolvane can keep; they are shown nowhere, and saving would drop them.<byte value="xd"/>
Save all the same?</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Don&apos;t Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Without Them</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&quot;%1&quot;</source>
        <extracomment>The file&apos;s name in quotes, as the language quotes it.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is a directory.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is not a regular file but a pipe, a device or a socket.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is larger than %1 MiB, far more than a task file can be.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another program is still writing it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It holds no task, no rule and no section of a task file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It starts with a UTF-8 byte order mark, which was skipped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It ends in the middle of a record, as if its writer had not finished.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is read-only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another program changed it while it was being saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another program has put a file there that is not a task list; it was left as it is.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The task list in the file is full.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>syncwindow::SyncWindow</name>
    <message>
        <source>Not syncing: the account cannot be read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sync account cannot be read, so Tolvane does not sync. Set it up again in Options &gt; Sync With Server...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Syncing...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not syncing: the server&apos;s password is needed (Tasks &gt; Sync Now)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The password command of the sync account gave no password, so Tolvane does not sync.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync With Server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The password of %1 on %2, for this session:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In step with the server at %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sync with the server changed tasks on both sides; what it did:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync stopped at %1: nothing was changed here or on the server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sync stopped before it changed anything: the calendar on the server lost most of its tasks since the last sync, is gone, or cannot be read. Your tasks here are as they were. Look at the calendar, then choose Tasks &gt; Sync Now.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server unreachable: your tasks are kept here and sent when it answers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not syncing: the server refused the password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server refused the password of the sync account. Your tasks are kept here. Give the password again in Options &gt; Sync With Server...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not syncing: the server&apos;s certificate is not the one trusted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server showed a certificate that is not the one trusted for it, so nothing was sent. If the server&apos;s certificate was renewed, trust the new one in Options &gt; Sync With Server...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The last sync failed at %1: your tasks are kept here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sync with the server failed; your tasks are kept here, and it is tried again later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Both the calendar on the server and your list hold tasks: %n open task(s) on the server and %1 here, %2 of them alike (the same title and due).</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Merge keeps the tasks of both, the alike ones once. Take The Server&apos;s List removes from your list the tasks that are not on the server. Send My List deletes on the server the tasks that are not in your list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Merge keeps the tasks of both, the alike ones once. Take The Server&apos;s List removes from your list the tasks that are not on the server. Send My List marks done on the server the tasks that are not in your list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tolvane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The first sync with the server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Merge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Take The Server&apos;s List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send My List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopping the sync where both sides are whole...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Syncing with the server: %1 of %2 tasks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The calendar on the server has lost most of its tasks since the last sync; your list here still holds them.<byte value="xd"/>
Send your list back to the server, or take the server&apos;s deletions?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tasks lost on the server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send My List Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Take The Deletions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leave It</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not syncing yet: both sides hold tasks. Choose how to join them with Tasks &gt; Sync Now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sync cancelled at %1: what it did is kept, and the next sync goes on with it</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
