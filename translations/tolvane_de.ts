<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>Reminder</name>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <comment>due date, then due time</comment>
        <translation>%1 um %2</translation>
    </message>
    <message numerus="yes">
        <source>%n task(s) need your attention</source>
        <translation>
            <numerusform>%n Aufgabe braucht Ihre Aufmerksamkeit</numerusform>
            <numerusform>%n Aufgaben brauchen Ihre Aufmerksamkeit</numerusform>
        </translation>
    </message>
    <message>
        <source>Untitled task</source>
        <translation>Aufgabe ohne Titel</translation>
    </message>
    <message>
        <source>%1 (late: due %2)</source>
        <comment>title, then due moment</comment>
        <translation>%1 (überfällig seit %2)</translation>
    </message>
    <message>
        <source>%1 (due %2)</source>
        <comment>title, then due moment</comment>
        <translation>%1 (fällig %2)</translation>
    </message>
    <message numerus="yes">
        <source>and %n more task(s)</source>
        <translation>
            <numerusform>und %n weitere Aufgabe</numerusform>
            <numerusform>und %n weitere Aufgaben</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>alertpage</name>
    <message numerus="yes">
        <source>%n days left</source>
        <translation>
            <numerusform>noch %n Tag</numerusform>
            <numerusform>noch %n Tage</numerusform>
        </translation>
    </message>
    <message>
        <source>Alerts</source>
        <translation>Warnungen</translation>
    </message>
    <message>
        <source>These tasks need your attention</source>
        <translation>Diese Aufgaben brauchen Ihre Aufmerksamkeit</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Titel:</translation>
    </message>
    <message>
        <source>For: </source>
        <extracomment>Followed by whom the task is for; keep the blank at the end.</extracomment>
        <translation>Für: </translation>
    </message>
    <message>
        <source>Due: </source>
        <extracomment>Followed by the due date; keep the blank at the end.</extracomment>
        <translation>Fällig: </translation>
    </message>
    <message>
        <source> at </source>
        <extracomment>Between the due date and its time.</extracomment>
        <translation> um </translation>
    </message>
    <message>
        <source>TODAY!!!</source>
        <extracomment>Where the days left would be, for a task due today.</extracomment>
        <translation>HEUTE!!!</translation>
    </message>
    <message>
        <source>LATE!!!!</source>
        <extracomment>Where the days left would be, for a task past its due day.</extracomment>
        <translation>ÜBERFÄLLIG!!!</translation>
    </message>
</context>
<context>
    <name>caldav::SyncRound</name>
    <message>
        <source>(untitled)</source>
        <translation>(ohne Titel)</translation>
    </message>
    <message>
        <source>%1 was changed both here and on the server; both versions are kept.</source>
        <translation>%1 wurde hier und auf dem Server geändert; beide Fassungen bleiben erhalten.</translation>
    </message>
    <message>
        <source>%1 was changed here and done or deleted on the server; it stays.</source>
        <translation>%1 wurde hier geändert und auf dem Server erledigt oder gelöscht; die Aufgabe bleibt.</translation>
    </message>
    <message>
        <source>%1 was deleted here and changed on the server; it stays.</source>
        <translation>%1 wurde hier gelöscht und auf dem Server geändert; die Aufgabe bleibt.</translation>
    </message>
    <message>
        <source>The calendar is not the one of the last sync; its tasks and the list&apos;s are joined.</source>
        <translation>Der Kalender ist nicht der der letzten Synchronisierung; seine Aufgaben und die der Liste werden zusammengeführt.</translation>
    </message>
    <message numerus="yes">
        <source>%n recurring task(s) on the server are left alone.</source>
        <translation>
            <numerusform>%n wiederkehrende Aufgabe auf dem Server bleibt unberührt.</numerusform>
            <numerusform>%n wiederkehrende Aufgaben auf dem Server bleiben unberührt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s) on the server cannot be read as tasks and are left alone.</source>
        <translation>
            <numerusform>%n Eintrag auf dem Server ist keine lesbare Aufgabe und bleibt unberührt.</numerusform>
            <numerusform>%n Einträge auf dem Server sind keine lesbaren Aufgaben und bleiben unberührt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n open task(s) on the server do not fit in the list; they stay on the server as they are.</source>
        <translation>
            <numerusform>%n offene Aufgabe auf dem Server passt nicht mehr in die Liste; sie bleibt unverändert auf dem Server.</numerusform>
            <numerusform>%n offene Aufgaben auf dem Server passen nicht mehr in die Liste; sie bleiben unverändert auf dem Server.</numerusform>
        </translation>
    </message>
    <message>
        <source>Another program changed %1 meanwhile; its change is kept.</source>
        <translation>Ein anderes Programm hat %1 inzwischen geändert; seine Änderung bleibt erhalten.</translation>
    </message>
</context>
<context>
    <name>frmAlerts</name>
    <message>
        <source>If project is due in, days or less</source>
        <translation>Tage bis zur Fälligkeit, höchstens</translation>
    </message>
    <message>
        <source>Popup at Startup?</source>
        <translation>Beim Start melden?</translation>
    </message>
    <message>
        <source>Rule number</source>
        <translation>Regelnummer</translation>
    </message>
    <message>
        <source>Color: %1</source>
        <translation>Farbe: %1</translation>
    </message>
    <message>
        <source>Colors &amp; Alerts</source>
        <translation>Warnfarben</translation>
    </message>
    <message>
        <source>Rule #</source>
        <translation>Regel</translation>
    </message>
    <message>
        <source>If project is due in:</source>
        <translation>Fällig in bis zu:</translation>
    </message>
    <message>
        <source>days or less,</source>
        <translation>Tagen,</translation>
    </message>
    <message>
        <source>Change color to:</source>
        <translation>Farbe ändern in:</translation>
    </message>
    <message>
        <source>&amp;Select...</source>
        <translation>&amp;Wählen...</translation>
    </message>
    <message>
        <source>Check1</source>
        <extracomment>The box is too narrow to show its caption; the label before it asks.</extracomment>
        <translation>Beim Start melden?</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&lt;</source>
        <extracomment>Shows the rule before this one.</extracomment>
        <translation>&lt;</translation>
    </message>
    <message>
        <source>&gt;</source>
        <extracomment>Shows the rule after this one.</extracomment>
        <translation>&gt;</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbruch</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message numerus="yes">
        <source>The list of rules is full: no more than %n rules can be kept.</source>
        <translation>
            <numerusform>Die Regelliste ist voll: Es kann höchstens %n Regel gespeichert werden.</numerusform>
            <numerusform>Die Regelliste ist voll: Es können höchstens %n Regeln gespeichert werden.</numerusform>
        </translation>
    </message>
    <message>
        <source>Previous rule</source>
        <translation>Vorige Regel</translation>
    </message>
    <message>
        <source>Next rule</source>
        <translation>Nächste Regel</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>Tolvane</source>
        <translation>Tolvane</translation>
    </message>
    <message>
        <source>The task list is full.<byte value="xd"/>
Tolvane keeps at most %1 tasks; delete one to make room.</source>
        <translation>Die Aufgabenliste ist voll.<byte value="xd"/>
Tolvane speichert höchstens %1 Aufgaben; löschen Sie eine, um Platz zu schaffen.</translation>
    </message>
    <message>
        <source>Tolvane Beta version -0.0001a<byte value="xd"/>
Written by the Tolvane authors.<byte value="xd"/>
Thank you for keeping your deadlines with Tolvane!</source>
        <translation>Tolvane Betaversion -0.0001a<byte value="xd"/>
Geschrieben von den Tolvane-Autoren.<byte value="xd"/>
Danke, dass Sie Ihre Termine mit Tolvane einhalten!</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Über...</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>For</source>
        <translation>Für</translation>
    </message>
    <message>
        <source>Due</source>
        <translation>Fällig</translation>
    </message>
    <message>
        <source>&amp;Tasks</source>
        <translation>&amp;Aufgaben</translation>
    </message>
    <message>
        <source>&amp;New Task...</source>
        <translation>&amp;Neue Aufgabe...</translation>
    </message>
    <message>
        <source>&amp;Edit...</source>
        <translation>&amp;Bearbeiten...</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Undo Delete</source>
        <translation>Löschen &amp;rückgängig</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>B&amp;eenden</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;Colors And Alerts</source>
        <translation>&amp;Farben und Warnungen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Über</translation>
    </message>
    <message>
        <source>&amp;submenu</source>
        <translation>&amp;Untermenü</translation>
    </message>
    <message>
        <source>%1 could not be read.<byte value="xd"/>
%2<byte value="xd"/>
The list starts empty; saving will replace the file.</source>
        <translation>%1 konnte nicht gelesen werden.<byte value="xd"/>
%2<byte value="xd"/>
Die Liste beginnt leer; beim Speichern wird die Datei ersetzt.</translation>
    </message>
    <message>
        <source>%1 does not look like a task list of Tolvane.<byte value="xd"/>
%2<byte value="xd"/>
What could be read is shown; saving will replace the file.</source>
        <translation>%1 sieht nicht wie eine Aufgabenliste von Tolvane aus.<byte value="xd"/>
%2<byte value="xd"/>
Angezeigt wird, was gelesen werden konnte; beim Speichern wird die Datei ersetzt.</translation>
    </message>
    <message>
        <source>%1 ends in the middle of a task or rule, as if a program had stopped writing it halfway.<byte value="xd"/>
What could be read is shown; saving will replace the file.</source>
        <translation>%1 endet mitten in einer Aufgabe oder Regel, als hätte ein Programm mittendrin aufgehört, die Datei zu schreiben.<byte value="xd"/>
Angezeigt wird, was sich lesen ließ; beim Speichern wird die Datei ersetzt.</translation>
    </message>
    <message>
        <source>A save of %1 was cut off before it was complete; the file was put back as it was before that save.</source>
        <translation>Das Speichern von %1 wurde abgebrochen, bevor es fertig war; die Datei wurde so wiederhergestellt, wie sie vor diesem Speichern war.</translation>
    </message>
    <message>
        <source>%1 could not be read.<byte value="xd"/>
%2<byte value="xd"/>
The list starts empty; it cannot be saved until %1 is a file Tolvane may write.</source>
        <translation>%1 konnte nicht gelesen werden.<byte value="xd"/>
%2<byte value="xd"/>
Die Liste beginnt leer; gespeichert werden kann erst, wenn %1 eine Datei ist, die Tolvane schreiben darf.</translation>
    </message>
    <message>
        <source>%1 holds more records than Tolvane can keep (%2 tasks, %3 rules).<byte value="xd"/>
Only the first ones are shown; Tolvane asks before a save drops the rest.</source>
        <translation>%1 enthält mehr Einträge, als Tolvane speichern kann (%2 Aufgaben, %3 Regeln).<byte value="xd"/>
Nur die ersten werden angezeigt; bevor beim Speichern der Rest verloren geht, fragt Tolvane nach.</translation>
    </message>
    <message>
        <source> at </source>
        <extracomment>Between the due date and its time in the list&apos;s Due column.</extracomment>
        <translation> um </translation>
    </message>
    <message>
        <source>&amp;Sync Now</source>
        <translation>Jetzt &amp;synchronisieren</translation>
    </message>
    <message>
        <source>&amp;Sync With Server...</source>
        <translation>Mit &amp;Server synchronisieren...</translation>
    </message>
    <message>
        <source>The sync with the server cannot be started: a part of Tolvane is missing or damaged. Your tasks are kept here.</source>
        <translation>Der Abgleich mit dem Server kann nicht starten: ein Teil von Tolvane fehlt oder ist beschädigt. Ihre Aufgaben bleiben hier erhalten.</translation>
    </message>
    <message>
        <source>The state of the sync with the server</source>
        <translation>Der Stand des Abgleichs mit dem Server</translation>
    </message>
</context>
<context>
    <name>frmStartup</name>
    <message>
        <source>Tolvane Alert!</source>
        <translation>Tolvane-Warnung!</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Show all...</source>
        <translation>&amp;Alle zeigen...</translation>
    </message>
</context>
<context>
    <name>frmSync</name>
    <message>
        <source>Sync With Server</source>
        <translation>Mit Server synchronisieren</translation>
    </message>
    <message>
        <source>&amp;Server address:</source>
        <translation>&amp;Serveradresse:</translation>
    </message>
    <message>
        <source>https://dav.example.org/</source>
        <translation>https://dav.example.org/</translation>
    </message>
    <message>
        <source>&amp;User name:</source>
        <translation>&amp;Benutzername:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Passwort:</translation>
    </message>
    <message>
        <source>Co&amp;nnect</source>
        <translation>&amp;Verbinden</translation>
    </message>
    <message>
        <source>Ca&amp;lendar:</source>
        <translation>&amp;Kalender:</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbruch</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Ends the sync; the tasks here and on the server stay as they are</source>
        <translation>Beendet den Abgleich; die Aufgaben hier und auf dem Server bleiben, wie sie sind</translation>
    </message>
    <message>
        <source>Server address</source>
        <translation>Serveradresse</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>Kalender</translation>
    </message>
    <message>
        <source>The server address is no web address; it starts with https://.</source>
        <translation>Die Serveradresse ist keine Webadresse; sie beginnt mit https://.</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Verbinden...</translation>
    </message>
    <message>
        <source>A new calendar named &quot;Tolvane&quot;</source>
        <translation>Ein neuer Kalender namens „Tolvane“</translation>
    </message>
    <message numerus="yes">
        <source>Found %n calendar(s) for tasks. Choose the one to keep your tasks in, then Ok.</source>
        <translation>
            <numerusform>%n Kalender für Aufgaben gefunden. Wählen Sie ihn für Ihre Aufgaben, dann OK.</numerusform>
            <numerusform>%n Kalender für Aufgaben gefunden. Wählen Sie einen für Ihre Aufgaben, dann OK.</numerusform>
        </translation>
    </message>
    <message>
        <source>The server holds no calendar for tasks that you may write, and none can be made here.</source>
        <translation>Der Server hat keinen Kalender für Aufgaben, in den Sie schreiben dürfen, und hier lässt sich keiner anlegen.</translation>
    </message>
    <message>
        <source>This system does not trust the certificate of %1.<byte value="xd"/>
Its SHA-256 fingerprint is<byte value="xd"/>
%2<byte value="xd"/>
Trust it only if it is your server&apos;s own fingerprint. Trust this certificate?</source>
        <translation>Dieses System vertraut dem Zertifikat von %1 nicht.<byte value="xd"/>
Sein SHA-256-Fingerabdruck ist<byte value="xd"/>
%2<byte value="xd"/>
Vertrauen Sie ihm nur, wenn es der Fingerabdruck Ihres eigenen Servers ist. Diesem Zertifikat vertrauen?</translation>
    </message>
    <message>
        <source>The certificate was not trusted; nothing was sent to the server.</source>
        <translation>Dem Zertifikat wurde nicht vertraut; nichts wurde an den Server gesendet.</translation>
    </message>
    <message>
        <source>The server refused this user name or password.</source>
        <translation>Der Server hat diesen Benutzernamen oder dieses Passwort abgelehnt.</translation>
    </message>
    <message>
        <source>The server cannot be reached. Check the address and the network.</source>
        <translation>Der Server ist nicht erreichbar. Prüfen Sie die Adresse und das Netzwerk.</translation>
    </message>
    <message>
        <source>Without https:// the password would cross the network readable; only a server on this machine is reached over http://.</source>
        <translation>Ohne https:// ginge das Passwort lesbar durchs Netz; nur ein Server auf diesem Rechner wird über http:// erreicht.</translation>
    </message>
    <message>
        <source>No calendar service answered at this address.</source>
        <translation>Unter dieser Adresse hat kein Kalenderdienst geantwortet.</translation>
    </message>
    <message>
        <source>Making the calendar &quot;Tolvane&quot;...</source>
        <translation>Der Kalender „Tolvane“ wird angelegt...</translation>
    </message>
    <message>
        <source>The calendar could not be made.</source>
        <translation>Der Kalender konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The account could not be saved.</source>
        <translation>Das Konto konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Stop syncing with %1?<byte value="xd"/>
The tasks here and on the server stay as they are.</source>
        <translation>Den Abgleich mit %1 beenden?<byte value="xd"/>
Die Aufgaben hier und auf dem Server bleiben, wie sie sind.</translation>
    </message>
    <message>
        <source>The account could not be removed: %1 cannot be deleted.</source>
        <translation>Das Konto konnte nicht entfernt werden: %1 lässt sich nicht löschen.</translation>
    </message>
</context>
<context>
    <name>frmTask</name>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>For</source>
        <translation>Für</translation>
    </message>
    <message>
        <source>Due day</source>
        <translation>Fälligkeitstag</translation>
    </message>
    <message>
        <source>Due month</source>
        <translation>Fälligkeitsmonat</translation>
    </message>
    <message>
        <source>Due year</source>
        <translation>Fälligkeitsjahr</translation>
    </message>
    <message>
        <source>Time hour</source>
        <translation>Uhrzeit (Stunde)</translation>
    </message>
    <message>
        <source>Time minute</source>
        <translation>Uhrzeit (Minute)</translation>
    </message>
    <message>
        <source>Time second</source>
        <translation>Uhrzeit (Sekunde)</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>New / Edit task</source>
        <translation>Aufgabe bearbeiten</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Titel:</translation>
    </message>
    <message>
        <source>For:</source>
        <translation>Für:</translation>
    </message>
    <message>
        <source>Due:</source>
        <translation>Fällig:</translation>
    </message>
    <message>
        <source>January</source>
        <translation>Januar</translation>
    </message>
    <message>
        <source>February</source>
        <translation>Februar</translation>
    </message>
    <message>
        <source>March</source>
        <translation>März</translation>
    </message>
    <message>
        <source>April</source>
        <translation>April</translation>
    </message>
    <message>
        <source>May</source>
        <translation>Mai</translation>
    </message>
    <message>
        <source>June</source>
        <translation>Juni</translation>
    </message>
    <message>
        <source>July</source>
        <translation>Juli</translation>
    </message>
    <message>
        <source>August</source>
        <translation>August</translation>
    </message>
    <message>
        <source>September</source>
        <translation>September</translation>
    </message>
    <message>
        <source>October</source>
        <translation>Oktober</translation>
    </message>
    <message>
        <source>November</source>
        <translation>November</translation>
    </message>
    <message>
        <source>December</source>
        <translation>Dezember</translation>
    </message>
    <message>
        <source>(yyyy)</source>
        <translation>(Jahr)</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Uhrzeit:</translation>
    </message>
    <message>
        <source>:</source>
        <extracomment>Between the hour, the minute and the second of the due time.</extracomment>
        <translation>:</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Details:</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbruch</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>listaccessible</name>
    <message>
        <source>Tasks</source>
        <translation>Aufgaben</translation>
    </message>
    <message>
        <source>due today</source>
        <translation>heute fällig</translation>
    </message>
    <message>
        <source>due in 1 day</source>
        <translation>fällig in 1 Tag</translation>
    </message>
    <message>
        <source>due in %1 days</source>
        <translation>fällig in %1 Tagen</translation>
    </message>
    <message>
        <source>1 day overdue</source>
        <translation>1 Tag überfällig</translation>
    </message>
    <message>
        <source>%1 days overdue</source>
        <translation>%1 Tage überfällig</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>alert rule %1</source>
        <translation>Warnregel %1</translation>
    </message>
    <message>
        <source>no alert rule</source>
        <translation>keine Warnregel</translation>
    </message>
    <message>
        <source>popup at startup</source>
        <translation>Meldung beim Start</translation>
    </message>
    <message>
        <source>empty</source>
        <translation>leer</translation>
    </message>
    <message>
        <source>sorted by %1, descending</source>
        <translation>sortiert nach Spalte „%1“, absteigend</translation>
    </message>
    <message>
        <source>sorted by %1, ascending</source>
        <translation>sortiert nach Spalte „%1“, aufsteigend</translation>
    </message>
</context>
<context>
    <name>messages</name>
    <message>
        <source>Tolvane</source>
        <translation>Tolvane</translation>
    </message>
    <message>
        <source>%1 could not be saved.<byte value="xd"/>
%2</source>
        <translation>%1 konnte nicht gespeichert werden.<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>It holds more records than Tolvane can keep.</source>
        <translation>Die Datei enthält mehr Einträge, als Tolvane speichern kann.</translation>
    </message>
    <message>
        <source>%1 could not be read again.<byte value="xd"/>
%2<byte value="xd"/>
The list stays as it was, and the next save writes it back.</source>
        <translation>%1 konnte nicht erneut gelesen werden.<byte value="xd"/>
%2<byte value="xd"/>
Die Liste bleibt, wie sie war, und wird beim nächsten Speichern zurückgeschrieben.</translation>
    </message>
    <message>
        <source>%1 had been changed by another program; your change was saved on top of it.</source>
        <translation>%1 war von einem anderen Programm geändert worden; Ihre Änderung wurde darüber gespeichert.</translation>
    </message>
    <message>
        <source>Another program has put a file in place of %1 that is not a task list.<byte value="xd"/>
%2<byte value="xd"/>
Replace it with your tasks?</source>
        <translation>Ein anderes Programm hat an die Stelle von %1 eine Datei gesetzt, die keine Aufgabenliste ist.<byte value="xd"/>
%2<byte value="xd"/>
Soll sie durch Ihre Aufgaben ersetzt werden?</translation>
    </message>
    <message>
        <source>Leave It</source>
        <translation>Belassen</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was changed or removed in %2 by another program while you edited it.<byte value="xd"/>
Keep Both keeps that version and adds yours.</source>
        <translation>„%1“ wurde in %2 von einem anderen Programm geändert oder entfernt, während Sie die Aufgabe bearbeitet haben.<byte value="xd"/>
„Beide behalten“ behält jene Fassung und fügt Ihre hinzu.</translation>
    </message>
    <message>
        <source>Keep Both</source>
        <translation>Beide behalten</translation>
    </message>
    <message>
        <source>Discard Mine</source>
        <translation>Meine verwerfen</translation>
    </message>
    <message>
        <source>These characters cannot be kept in %1 and would be saved as &quot;?&quot;: %2</source>
        <translation>Diese Zeichen kann %1 nicht aufnehmen; sie würden als „?“ gespeichert: %2</translation>
    </message>
    <message>
        <source>Go Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Save Anyway</source>
        <translation>Trotzdem speichern</translation>
    </message>
    <message>
        <source>%1 had been changed by another program.</source>
        <translation>%1 war von einem anderen Programm geändert worden.</translation>
    </message>
    <message numerus="yes">
        <source>Another program has emptied %1; it held %n task(s) when Tolvane last read it.<byte value="xd"/>
Write your list back, or take the file as it is now?</source>
        <translation>
            <numerusform>Ein anderes Programm hat %1 geleert; beim letzten Lesen durch Tolvane enthielt die Datei %n Aufgabe.<byte value="xd"/>
Ihre Liste zurückschreiben oder die Datei so übernehmen, wie sie jetzt ist?</numerusform>
            <numerusform>Ein anderes Programm hat %1 geleert; beim letzten Lesen durch Tolvane enthielt die Datei %n Aufgaben.<byte value="xd"/>
Ihre Liste zurückschreiben oder die Datei so übernehmen, wie sie jetzt ist?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 now holds %2 of the %n task(s) it held when Tolvane last read it.<byte value="xd"/>
Write your list back, or take the file as it is now?</source>
        <translation>
            <numerusform>%1 enthielt beim letzten Lesen durch Tolvane %n Aufgabe, jetzt nur noch %2.<byte value="xd"/>
Ihre Liste zurückschreiben oder die Datei so übernehmen, wie sie jetzt ist?</numerusform>
            <numerusform>%1 enthielt beim letzten Lesen durch Tolvane %n Aufgaben, jetzt nur noch %2.<byte value="xd"/>
Ihre Liste zurückschreiben oder die Datei so übernehmen, wie sie jetzt ist?</numerusform>
        </translation>
    </message>
    <message>
        <source>Write My List Back</source>
        <translation>Meine Liste zurückschreiben</translation>
    </message>
    <message>
        <source>Take The File</source>
        <translation>Datei übernehmen</translation>
    </message>
    <message>
        <source>A rule you changed was changed differently in %1 by another program.<byte value="xd"/>
Keep Both keeps that version and adds yours.</source>
        <translation>Eine Regel, die Sie geändert haben, wurde in %1 von einem anderen Programm anders geändert.<byte value="xd"/>
„Beide behalten“ behält jene Fassung und fügt Ihre hinzu.</translation>
    </message>
    <message numerus="yes">
        <source> %n task(s) you deleted had been changed there, and so kept.</source>
        <extracomment>Each of these follows the sentence before it, hence the leading blank.</extracomment>
        <translation>
            <numerusform> %n Aufgabe, die Sie gelöscht haben, war dort geändert worden und bleibt daher erhalten.</numerusform>
            <numerusform> %n Aufgaben, die Sie gelöscht haben, waren dort geändert worden und bleiben daher erhalten.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> %n task(s) you deleted had already been deleted there.</source>
        <translation>
            <numerusform> %n Aufgabe, die Sie gelöscht haben, war dort bereits gelöscht.</numerusform>
            <numerusform> %n Aufgaben, die Sie gelöscht haben, waren dort bereits gelöscht.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> %n task(s) you changed had been deleted there, and so kept as you changed them.</source>
        <translation>
            <numerusform> %n Aufgabe, die Sie geändert haben, war dort gelöscht worden und bleibt daher so erhalten, wie Sie sie geändert haben.</numerusform>
            <numerusform> %n Aufgaben, die Sie geändert haben, waren dort gelöscht worden und bleiben daher so erhalten, wie Sie sie geändert haben.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 ends in the middle of a task or rule, as if the program writing it had stopped halfway; it holds %2 of the %n task(s) it held when Tolvane last read it.<byte value="xd"/>
Write your list back, or take the file as it is now?</source>
        <translation>
            <numerusform>%1 endet mitten in einer Aufgabe oder Regel, als hätte das schreibende Programm mittendrin aufgehört; beim letzten Lesen durch Tolvane enthielt die Datei %n Aufgabe, jetzt sind es %2.<byte value="xd"/>
Ihre Liste zurückschreiben oder die Datei so übernehmen, wie sie jetzt ist?</numerusform>
            <numerusform>%1 endet mitten in einer Aufgabe oder Regel, als hätte das schreibende Programm mittendrin aufgehört; beim letzten Lesen durch Tolvane enthielt die Datei %n Aufgaben, jetzt sind es %2.<byte value="xd"/>
Ihre Liste zurückschreiben oder die Datei so übernehmen, wie sie jetzt ist?</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 could not be saved yet.<byte value="xd"/>
%2<byte value="xd"/>
The change stays in the list and is saved as soon as the file can take it.</source>
        <translation>%1 konnte noch nicht gespeichert werden.<byte value="xd"/>
%2<byte value="xd"/>
Die Änderung bleibt in der Liste und wird gespeichert, sobald die Datei es zulässt.</translation>
    </message>
    <message>
        <source>Your last change is not in %1: it could not be saved.<byte value="xd"/>
%2<byte value="xd"/>
Quit all the same and lose it?</source>
        <translation>Ihre letzte Änderung steht nicht in %1: Sie konnte nicht gespeichert werden.<byte value="xd"/>
%2<byte value="xd"/>
Trotzdem beenden und die Änderung verwerfen?</translation>
    </message>
    <message>
        <source>Stay</source>
        <translation>Nicht beenden</translation>
    </message>
    <message>
        <source>Quit Without Saving</source>
        <translation>Ohne Speichern beenden</translation>
    </message>
    <message>
        <source>%1 could not be read again.<byte value="xd"/>
%2<byte value="xd"/>
The list stays as it was; it cannot be saved until %1 is a file Tolvane may write.</source>
        <translation>%1 konnte nicht erneut gelesen werden.<byte value="xd"/>
%2<byte value="xd"/>
Die Liste bleibt, wie sie war; gespeichert werden kann erst, wenn %1 eine Datei ist, die Tolvane schreiben darf.</translation>
    </message>
    <message numerus="yes">
        <source>%1 holds %n record(s) beyond what Tolvane can keep; they are shown nowhere, and saving would drop them.<byte value="xd"/>
Save all the same?</source>
        <translation>
            <numerusform>%1 enthält %n Eintrag mehr, als Tolvane speichern kann; er wird nirgends angezeigt und ginge beim Speichern verloren.<byte value="xd"/>
Trotzdem speichern?</numerusform>
            <numerusform>%1 enthält %n Einträge mehr, als Tolvane speichern kann; sie werden nirgends angezeigt und gingen beim Speichern verloren.<byte value="xd"/>
Trotzdem speichern?</numerusform>
        </translation>
    </message>
    <message>
        <source>Don&apos;t Save</source>
        <translation>Nicht speichern</translation>
    </message>
    <message>
        <source>Save Without Them</source>
        <translation>Ohne sie speichern</translation>
    </message>
    <message>
        <source>&quot;%1&quot;</source>
        <extracomment>The file&apos;s name in quotes, as the language quotes it.</extracomment>
        <translation>„%1“</translation>
    </message>
    <message>
        <source>It is a directory.</source>
        <translation>An ihrer Stelle steht ein Ordner.</translation>
    </message>
    <message>
        <source>It is not a regular file but a pipe, a device or a socket.</source>
        <translation>Sie ist keine gewöhnliche Datei, sondern eine Pipe, ein Gerät oder ein Socket.</translation>
    </message>
    <message>
        <source>It is larger than %1 MiB, far more than a task file can be.</source>
        <translation>Sie ist größer als %1 MiB, weit mehr, als eine Aufgabendatei sein kann.</translation>
    </message>
    <message>
        <source>Another program is still writing it.</source>
        <translation>Ein anderes Programm schreibt sie noch.</translation>
    </message>
    <message>
        <source>It holds no task, no rule and no section of a task file.</source>
        <translation>Sie enthält keine Aufgabe, keine Regel und keinen Abschnitt einer Aufgabendatei.</translation>
    </message>
    <message>
        <source>It starts with a UTF-8 byte order mark, which was skipped.</source>
        <translation>Sie beginnt mit einer UTF-8-Bytereihenfolgemarke, die übersprungen wurde.</translation>
    </message>
    <message>
        <source>It ends in the middle of a record, as if its writer had not finished.</source>
        <translation>Sie endet mitten in einem Eintrag, als wäre ihr Schreiber nicht fertig geworden.</translation>
    </message>
    <message>
        <source>The file is read-only.</source>
        <translation>Die Datei ist schreibgeschützt.</translation>
    </message>
    <message>
        <source>Another program changed it while it was being saved.</source>
        <translation>Ein anderes Programm hat sie während des Speicherns geändert.</translation>
    </message>
    <message>
        <source>Another program has put a file there that is not a task list; it was left as it is.</source>
        <translation>Ein anderes Programm hat dort eine Datei abgelegt, die keine Aufgabenliste ist; sie blieb, wie sie ist.</translation>
    </message>
    <message>
        <source>The task list in the file is full.</source>
        <translation>Die Aufgabenliste in der Datei ist voll.</translation>
    </message>
</context>
<context>
    <name>syncwindow::SyncWindow</name>
    <message>
        <source>Not syncing: the account cannot be read</source>
        <translation>Kein Abgleich: das Konto kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>The sync account cannot be read, so Tolvane does not sync. Set it up again in Options &gt; Sync With Server...</source>
        <translation>Das Konto für den Abgleich kann nicht gelesen werden, daher gleicht Tolvane nicht ab. Richten Sie es unter Optionen &gt; Mit Server synchronisieren... neu ein.</translation>
    </message>
    <message>
        <source>Syncing...</source>
        <translation>Abgleich läuft...</translation>
    </message>
    <message>
        <source>Not syncing: the server&apos;s password is needed (Tasks &gt; Sync Now)</source>
        <translation>Kein Abgleich: das Passwort für den Server fehlt (Aufgaben &gt; Jetzt synchronisieren)</translation>
    </message>
    <message>
        <source>The password command of the sync account gave no password, so Tolvane does not sync.</source>
        <translation>Der Passwortbefehl des Kontos hat kein Passwort geliefert, daher gleicht Tolvane nicht ab.</translation>
    </message>
    <message>
        <source>Sync With Server</source>
        <translation>Mit Server synchronisieren</translation>
    </message>
    <message>
        <source>The password of %1 on %2, for this session:</source>
        <translation>Das Passwort von %1 auf %2, für diese Sitzung:</translation>
    </message>
    <message>
        <source>In step with the server at %1</source>
        <translation>Abgeglichen mit dem Server um %1</translation>
    </message>
    <message>
        <source>The sync with the server changed tasks on both sides; what it did:</source>
        <translation>Der Abgleich mit dem Server hat Aufgaben auf beiden Seiten geändert; was er getan hat:</translation>
    </message>
    <message>
        <source>Sync stopped at %1: nothing was changed here or on the server</source>
        <translation>Abgleich um %1 angehalten: weder hier noch auf dem Server wurde etwas geändert</translation>
    </message>
    <message>
        <source>The sync stopped before it changed anything: the calendar on the server lost most of its tasks since the last sync, is gone, or cannot be read. Your tasks here are as they were. Look at the calendar, then choose Tasks &gt; Sync Now.</source>
        <translation>Der Abgleich hat angehalten, bevor er etwas geändert hat: der Kalender auf dem Server hat seit dem letzten Abgleich die meisten Aufgaben verloren, ist verschwunden oder nicht lesbar. Ihre Aufgaben hier sind, wie sie waren. Sehen Sie sich den Kalender an und wählen Sie dann Aufgaben &gt; Jetzt synchronisieren.</translation>
    </message>
    <message>
        <source>Server unreachable: your tasks are kept here and sent when it answers</source>
        <translation>Server nicht erreichbar: Ihre Aufgaben bleiben hier und werden gesendet, sobald er antwortet</translation>
    </message>
    <message>
        <source>Not syncing: the server refused the password</source>
        <translation>Kein Abgleich: der Server hat das Passwort abgelehnt</translation>
    </message>
    <message>
        <source>The server refused the password of the sync account. Your tasks are kept here. Give the password again in Options &gt; Sync With Server...</source>
        <translation>Der Server hat das Passwort des Kontos abgelehnt. Ihre Aufgaben bleiben hier. Geben Sie das Passwort unter Optionen &gt; Mit Server synchronisieren... neu ein.</translation>
    </message>
    <message>
        <source>Not syncing: the server&apos;s certificate is not the one trusted</source>
        <translation>Kein Abgleich: das Zertifikat des Servers ist nicht das vertraute</translation>
    </message>
    <message>
        <source>The server showed a certificate that is not the one trusted for it, so nothing was sent. If the server&apos;s certificate was renewed, trust the new one in Options &gt; Sync With Server...</source>
        <translation>Der Server zeigte ein Zertifikat, das nicht das für ihn vertraute ist, daher wurde nichts gesendet. Wurde sein Zertifikat erneuert, vertrauen Sie dem neuen unter Optionen &gt; Mit Server synchronisieren...</translation>
    </message>
    <message>
        <source>The last sync failed at %1: your tasks are kept here</source>
        <translation>Der letzte Abgleich um %1 ist fehlgeschlagen: Ihre Aufgaben bleiben hier</translation>
    </message>
    <message>
        <source>The sync with the server failed; your tasks are kept here, and it is tried again later.</source>
        <translation>Der Abgleich mit dem Server ist fehlgeschlagen; Ihre Aufgaben bleiben hier, und er wird später erneut versucht.</translation>
    </message>
    <message numerus="yes">
        <source>Both the calendar on the server and your list hold tasks: %n open task(s) on the server and %1 here, %2 of them alike (the same title and due).</source>
        <translation>
            <numerusform>Sowohl der Kalender auf dem Server als auch Ihre Liste enthalten Aufgaben: %n offene Aufgabe auf dem Server und %1 hier, davon %2 gleich (derselbe Titel und dieselbe Fälligkeit).</numerusform>
            <numerusform>Sowohl der Kalender auf dem Server als auch Ihre Liste enthalten Aufgaben: %n offene Aufgaben auf dem Server und %1 hier, davon %2 gleich (derselbe Titel und dieselbe Fälligkeit).</numerusform>
        </translation>
    </message>
    <message>
        <source>Merge keeps the tasks of both, the alike ones once. Take The Server&apos;s List removes from your list the tasks that are not on the server. Send My List deletes on the server the tasks that are not in your list.</source>
        <translation>Zusammenführen behält die Aufgaben beider Seiten, die gleichen einmal. Liste des Servers übernehmen entfernt aus Ihrer Liste die Aufgaben, die nicht auf dem Server sind. Meine Liste senden löscht auf dem Server die Aufgaben, die nicht in Ihrer Liste sind.</translation>
    </message>
    <message>
        <source>Merge keeps the tasks of both, the alike ones once. Take The Server&apos;s List removes from your list the tasks that are not on the server. Send My List marks done on the server the tasks that are not in your list.</source>
        <translation>Zusammenführen behält die Aufgaben beider Seiten, die gleichen einmal. Liste des Servers übernehmen entfernt aus Ihrer Liste die Aufgaben, die nicht auf dem Server sind. Meine Liste senden markiert auf dem Server die Aufgaben als erledigt, die nicht in Ihrer Liste sind.</translation>
    </message>
    <message>
        <source>Tolvane</source>
        <translation>Tolvane</translation>
    </message>
    <message>
        <source>The first sync with the server</source>
        <translation>Der erste Abgleich mit dem Server</translation>
    </message>
    <message>
        <source>Merge</source>
        <translation>Zusammenführen</translation>
    </message>
    <message>
        <source>Take The Server&apos;s List</source>
        <translation>Liste des Servers übernehmen</translation>
    </message>
    <message>
        <source>Send My List</source>
        <translation>Meine Liste senden</translation>
    </message>
    <message>
        <source>Sync progress</source>
        <translation>Fortschritt des Abgleichs</translation>
    </message>
    <message>
        <source>Stopping the sync where both sides are whole...</source>
        <translation>Der Abgleich wird angehalten, wo beide Seiten vollständig sind...</translation>
    </message>
    <message>
        <source>Syncing with the server: %1 of %2 tasks</source>
        <translation>Abgleich mit dem Server: %1 von %2 Aufgaben</translation>
    </message>
    <message>
        <source>The calendar on the server has lost most of its tasks since the last sync; your list here still holds them.<byte value="xd"/>
Send your list back to the server, or take the server&apos;s deletions?</source>
        <translation>Der Kalender auf dem Server hat seit dem letzten Abgleich die meisten seiner Aufgaben verloren; Ihre Liste hier enthält sie noch.<byte value="xd"/>
Ihre Liste an den Server zurücksenden oder die Löschungen des Servers übernehmen?</translation>
    </message>
    <message>
        <source>Tasks lost on the server</source>
        <translation>Auf dem Server verlorene Aufgaben</translation>
    </message>
    <message>
        <source>Send My List Back</source>
        <translation>Meine Liste zurücksenden</translation>
    </message>
    <message>
        <source>Take The Deletions</source>
        <translation>Löschungen übernehmen</translation>
    </message>
    <message>
        <source>Leave It</source>
        <translation>Belassen</translation>
    </message>
    <message>
        <source>Not syncing yet: both sides hold tasks. Choose how to join them with Tasks &gt; Sync Now</source>
        <translation>Noch kein Abgleich: beide Seiten enthalten Aufgaben. Wählen Sie mit Aufgaben &gt; Jetzt synchronisieren, wie sie zusammenkommen</translation>
    </message>
    <message>
        <source>Sync cancelled at %1: what it did is kept, and the next sync goes on with it</source>
        <translation>Abgleich um %1 abgebrochen: was er getan hat, bleibt erhalten, und der nächste Abgleich setzt ihn fort</translation>
    </message>
</context>
</TS>
